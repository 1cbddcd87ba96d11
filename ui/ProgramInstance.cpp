#include "ProgramInstance.h"

#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QTimer>

#ifdef PELLWIN_HAVE_LOCAL_SOCKETS
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#endif

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

QString UserId() {
#ifdef Q_OS_UNIX
    return QString::number(::getuid());
#else
    QString user = qEnvironmentVariable("USERNAME");
    return user.isEmpty() ? QStringLiteral("user") : user;
#endif
}

#ifdef PELLWIN_HAVE_LOCAL_SOCKETS
// The answer of the running program once it holds a start's files.
constexpr char kTaken = 'T';
#endif

// The desktop session's display, as a part of a socket name: programs on
// two displays of one user are two programs.
QString DisplayPart() {
    QString display = qEnvironmentVariable("WAYLAND_DISPLAY");
    if (display.isEmpty())
        display = qEnvironmentVariable("DISPLAY");
    if (display.isEmpty())
        return {};
    for (QChar& c : display)
        if (!c.isLetterOrNumber() && c != QLatin1Char('.'))
            c = QLatin1Char('_');
    return QLatin1Char('-') + display;
}

} // namespace

ProgramInstance::ProgramInstance(const QString& name, QObject* parent)
    : QObject(parent), socketName_(name + QLatin1Char('-') + UserId() + DisplayPart()) {
    // The user's own runtime folder, where the desktop gives one, keeps
    // other users from the socket; else the system's folder for it.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && QFileInfo(runtime).isDir())
        socketName_ = QDir(runtime).filePath(socketName_);
}

ProgramInstance::~ProgramInstance() = default;

#ifdef PELLWIN_HAVE_LOCAL_SOCKETS

bool ProgramInstance::handOver(const QStringList& files, int waitMs) const {
    QLocalSocket socket;
    socket.connectToServer(socketName_);
    if (!socket.waitForConnected(waitMs))
        return false;
    QByteArray message;
    QDataStream out(&message, QIODevice::WriteOnly);
    out << files;
    socket.write(message);
    if (!socket.waitForBytesWritten(waitMs))
        return false;
    // Only the running program's word that it has the files ends this start.
    while (socket.bytesAvailable() < 1)
        if (!socket.waitForReadyRead(waitMs))
            return false;
    char answer = 0;
    return socket.getChar(&answer) && answer == kTaken;
}

bool ProgramInstance::serve(std::function<void(const QStringList&)> open) {
    // A name that a program answers on stays its own.
    {
        QLocalSocket probe;
        probe.connectToServer(socketName_);
        if (probe.waitForConnected(1000))
            return false;
    }
    auto* server = new QLocalServer(this);
    // A name left by a program that ended without closing it is taken over.
    if (!server->listen(socketName_) &&
        (!QLocalServer::removeServer(socketName_) || !server->listen(socketName_))) {
        delete server;
        return false;
    }
    server_ = server;
    connect(server, &QLocalServer::newConnection, this, [this, server, open] {
        while (QLocalSocket* socket = server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [socket, open] {
                QDataStream in(socket);
                in.startTransaction();
                QStringList files;
                in >> files;
                if (!in.commitTransaction())
                    return; // more to come
                socket->putChar(kTaken);
                socket->flush();
                socket->disconnectFromServer();
                // The files are read once the start that sent them has its
                // answer, from the event loop.
                QTimer::singleShot(0, socket->parent(), [open, files] { open(files); });
            });
        }
    });
    return true;
}

#else

bool ProgramInstance::handOver(const QStringList&, int) const { return false; }

bool ProgramInstance::serve(std::function<void(const QStringList&)>) { return false; }

#endif

bool ProgramInstance::handOverOrServe(const QStringList& files, std::function<void(const QStringList&)> open) {
    if (!files.isEmpty() && handOver(files))
        return true;
    if (serve(open))
        return false;
    // Another program began serving in the meantime (two starts at once):
    // the files go to it.
    return !files.isEmpty() && handOver(files);
}
