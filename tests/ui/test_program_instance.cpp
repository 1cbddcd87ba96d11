// The socket through which a later start hands its files to the running
// program: without a runtime folder of the desktop it lies in a folder only
// the user can enter, and a folder or socket someone else could have made is
// never trusted: the start then runs on its own and hands nothing over.
#include "ProgramInstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

namespace {

// A temporary folder of its own as the system's, and no runtime folder or
// Wayland display: the socket's place then depends on nothing else.
struct NoRuntimeFolder {
    QTemporaryDir tmp;
    QByteArray savedTmp = qgetenv("TMPDIR"), savedRuntime = qgetenv("XDG_RUNTIME_DIR"),
               savedDisplay = qgetenv("DISPLAY"), savedWayland = qgetenv("WAYLAND_DISPLAY");
    NoRuntimeFolder() {
        qputenv("TMPDIR", QFile::encodeName(tmp.path()));
        qunsetenv("XDG_RUNTIME_DIR");
        qunsetenv("WAYLAND_DISPLAY");
        qputenv("DISPLAY", ":7");
    }
    ~NoRuntimeFolder() {
        const auto restore = [](const char* name, const QByteArray& value) {
            if (value.isNull())
                qunsetenv(name);
            else
                qputenv(name, value);
        };
        restore("TMPDIR", savedTmp);
        restore("XDG_RUNTIME_DIR", savedRuntime);
        restore("DISPLAY", savedDisplay);
        restore("WAYLAND_DISPLAY", savedWayland);
    }
    QString path(const QString& name) const { return QDir(tmp.path()).filePath(name); }
};

const QString kName = QStringLiteral("pellwin-test-instance");

QString UserFolderName() { return QStringLiteral("pellwin-%1").arg(::getuid()); }
QString SocketFileName() { return QStringLiteral("%1-%2-_7").arg(kName).arg(::getuid()); }

} // namespace

class TestProgramInstance : public QObject {
    Q_OBJECT
private slots:
    void withoutARuntimeFolderTheSocketLiesInAFolderOnlyTheUserCanEnter();
    void aFolderOthersCouldHaveMadeIsNotTrusted();
    void aSocketOfAnotherUserIsNotTrusted();
};

void TestProgramInstance::withoutARuntimeFolderTheSocketLiesInAFolderOnlyTheUserCanEnter() {
    NoRuntimeFolder env;
    ProgramInstance running(kName);
    const QFileInfo socket(running.socketName());
    QCOMPARE(socket.absolutePath(), env.path(UserFolderName()));
    struct stat st {};
    QCOMPARE(::lstat(QFile::encodeName(socket.absolutePath()).constData(), &st), 0);
    QVERIFY(S_ISDIR(st.st_mode));
    QCOMPARE(st.st_uid, ::geteuid());
    QCOMPARE(st.st_mode & 0777, 0700u);

    // The two starts still meet there.
    QStringList received;
    QVERIFY(running.serve([&](const QStringList& files) { received = files; }));
    QVERIFY(!QFileInfo::exists(env.path(SocketFileName())));
}

// Someone else made the folder first (here: a folder open to everyone, and
// as the superuser one owned by another user) and listens in it and where
// the socket used to lie. A start hands nothing over and serves nothing.
void TestProgramInstance::aFolderOthersCouldHaveMadeIsNotTrusted() {
    NoRuntimeFolder env;
    const QString folder = env.path(UserFolderName());
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0777) == 0);
    for (const bool anotherOwner : {false, true}) {
        if (anotherOwner) {
            if (::geteuid() != 0)
                continue; // only the superuser can give a folder away
            QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0700) == 0);
            QVERIFY(::chown(QFile::encodeName(folder).constData(), 65534, 65534) == 0);
        }
        QLocalServer inFolder, inTemp;
        QVERIFY(inFolder.listen(QDir(folder).filePath(SocketFileName())));
        QVERIFY(inTemp.listen(env.path(SocketFileName())));
        ProgramInstance start(kName);
        QVERIFY(!start.handOver({QStringLiteral("/data/secret pass.wod")}, 500));
        QVERIFY(!inFolder.waitForNewConnection(100));
        QVERIFY(!inTemp.waitForNewConnection(100));
        QVERIFY(!start.serve([](const QStringList&) {}));
    }
}

// A socket in the user's own folder whose listener runs as another user (the
// superuser made it and handed it over): a start hands it nothing. The
// listener answers as the program would; its exit status tells whether
// anything reached it (1) or not (0).
void TestProgramInstance::aSocketOfAnotherUserIsNotTrusted() {
    if (::geteuid() != 0)
        QSKIP("only the superuser can make a listener of another user");
    NoRuntimeFolder env;
    ProgramInstance start(kName);
    const QByteArray path = QFile::encodeName(start.socketName());
    QVERIFY(!path.isEmpty() && path.size() < int(sizeof(sockaddr_un::sun_path)));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
    QVERIFY(fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0);
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        // The listener's user is the one in effect when it starts listening.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0 || ::listen(fd, 4) != 0)
            ::_exit(2);
        const int peer = ::accept(fd, nullptr, nullptr);
        char byte = 0;
        const bool received = peer >= 0 && ::read(peer, &byte, 1) == 1;
        if (received && ::write(peer, "T", 1) != 1)
            ::_exit(3);
        ::_exit(received ? 1 : 0);
    }
    // The listener ends with the test, whatever its outcome: it may still
    // be waiting for a start that never came.
    int status = 0;
    bool reaped = false;
    const auto endListener = qScopeGuard([&] {
        if (!reaped) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
        }
        ::close(fd);
        ::unlink(path.constData());
    });
    QTest::qWait(300); // the listener is up
    const bool handed = start.handOver({QStringLiteral("/data/secret pass.wod")}, 1000);
    const bool served = start.serve([](const QStringList&) {});
    QTest::qWait(300);
    ::kill(child, SIGKILL);
    reaped = ::waitpid(child, &status, 0) == child;
    QVERIFY(reaped);
    QVERIFY(!handed);
    QVERIFY(!served);
    QVERIFY2(!WIFEXITED(status) || WEXITSTATUS(status) == 0, "the files reached the other user's listener");
}

QTEST_MAIN(TestProgramInstance)
#include "test_program_instance.moc"
