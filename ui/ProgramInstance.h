// One running program per user and desktop session: a start that names WOD
// files while the program runs hands the files to the running program,
// which reads them as if they had been named at its own start, and ends.
// The programs meet on a local socket whose name carries the user's id and
// the display, in a folder only the user can enter (the desktop's runtime
// folder, else one made for it in the temporary folder); each end checks
// that the other runs as the same user.
//
// Where Qt has no local sockets (builds without Qt Network) every start is
// a program of its own.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QLocalServer;

class ProgramInstance : public QObject {
    Q_OBJECT
public:
    // `name` tells programs apart (tests use names of their own); the
    // user's id and the desktop's display are added to it.
    explicit ProgramInstance(const QString& name = QStringLiteral("pellwin"), QObject* parent = nullptr);
    ~ProgramInstance() override;

    // Hands `files` (absolute paths) to the running program. True when one
    // took them: this start has nothing more to do.
    bool handOver(const QStringList& files, int waitMs = 3000) const;

    // Takes the files of later starts from here on, each start's files to
    // `open` once they have all arrived. False when another program
    // already takes them (or no socket could be made): this one then runs
    // on its own.
    bool serve(std::function<void(const QStringList&)> open);

    // What a start does: hands its files over when a program runs (true: this
    // start ends here), else serves the later starts. A start without files
    // never ends here; it serves when no other program does.
    bool handOverOrServe(const QStringList& files, std::function<void(const QStringList&)> open);

    // The socket's name (on Unix its whole path); empty where no folder
    // only the user can enter could be had, and then every start is a
    // program of its own.
    QString socketName() const { return socketName_; }

private:
    QString socketName_;
    QLocalServer* server_ = nullptr;
};
