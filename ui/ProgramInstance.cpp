#include "ProgramInstance.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#ifdef PELLWIN_HAVE_LOCAL_SOCKETS
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#endif

#ifdef Q_OS_UNIX
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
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

#ifdef Q_OS_UNIX
// True for a folder (not a link to one) of this user that no one else may
// enter or change.
bool IsPrivateFolder(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
           st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

// The folder of the socket, which only this user can enter: the desktop's
// runtime folder where it is such a folder, else "pellwin-UID" in the
// temporary folder, made here. Empty when that name is taken by something
// else (another user's folder, a folder open to others, a link): then no
// socket is trusted and every start is a program of its own.
QString SocketFolder() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && IsPrivateFolder(runtime))
        return runtime;
    const QString own = QDir(QDir::tempPath()).filePath(QStringLiteral("pellwin-") + UserId());
    ::mkdir(QFile::encodeName(own).constData(), 0700); // an existing one is checked as it is
    return IsPrivateFolder(own) ? own : QString();
}
#endif

#ifdef PELLWIN_HAVE_LOCAL_SOCKETS
// True when the program at the other end of `socket` runs as this user. A
// socket of someone else is never trusted, whichever end it is.
bool PeerIsThisUser(const QLocalSocket& socket) {
#if defined(Q_OS_LINUX)
    struct ucred peer {};
    socklen_t size = sizeof peer;
    return ::getsockopt(static_cast<int>(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 &&
           peer.uid == ::geteuid();
#elif defined(Q_OS_UNIX)
    uid_t uid = 0;
    gid_t gid = 0;
    return ::getpeereid(static_cast<int>(socket.socketDescriptor()), &uid, &gid) == 0 && uid == ::geteuid();
#else
    (void)socket; // a named pipe, which Qt makes for its user alone
    return true;
#endif
}
#endif

} // namespace

ProgramInstance::ProgramInstance(const QString& name, QObject* parent)
    : QObject(parent), socketName_(name + QLatin1Char('-') + UserId() + DisplayPart()) {
#ifdef Q_OS_UNIX
    const QString folder = SocketFolder();
    socketName_ = folder.isEmpty() ? QString() : QDir(folder).filePath(socketName_);
#endif
}

ProgramInstance::~ProgramInstance() = default;

#ifdef PELLWIN_HAVE_LOCAL_SOCKETS

bool ProgramInstance::handOver(const QStringList& files, int waitMs) const {
    if (socketName_.isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(socketName_);
    if (!socket.waitForConnected(waitMs) || !PeerIsThisUser(socket))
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
    if (socketName_.isEmpty())
        return false;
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
            if (!PeerIsThisUser(*socket)) {
                socket->abort();
                socket->deleteLater();
                continue;
            }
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
