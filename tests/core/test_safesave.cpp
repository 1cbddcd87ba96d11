// The safe save behind every file the program writes: modes and links of the
// file it replaces, folders it cannot write, a temporary name that is taken,
// and a failure at each of its steps, through the export and directly.
#include "BadInputFixtures.h"

#include "Export.h"
#include "SafeSave.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <memory>

#ifndef _WIN32
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#else
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#endif

namespace pellwin::badinput {
namespace {

// The permission bits of POSIX systems; on Windows, where files have none,
// every file counts as 0640.
unsigned ModeOf(const std::string& path) {
#ifdef _WIN32
    return fs::exists(Native(path)) ? 0640u : 0u;
#else
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<unsigned>(st.st_mode & 07777) : 0u;
#endif
}

void SetMode(const std::string& path, unsigned mode) {
#ifdef _WIN32
    (void)path, (void)mode;
#else
    ASSERT_EQ(::chmod(path.c_str(), static_cast<mode_t>(mode)), 0) << std::strerror(errno);
#endif
}

// Makes the `nth` time that `step` comes fail with `error`, for the rest of
// the scope.
class FaultAt {
public:
    FaultAt(SaveStep step, int error, int nth = 1) {
        auto seen = std::make_shared<int>(0);
        SetSaveFaultHook([=](SaveStep s) { return s == step && ++*seen == nth ? error : 0; });
    }
    ~FaultAt() { SetSaveFaultHook({}); }
    FaultAt(const FaultAt&) = delete;
    FaultAt& operator=(const FaultAt&) = delete;
};

// Shared data of a 2000-record file in a scratch folder, exported in several
// writes, and an earlier export of 0640 in its place.
struct ExportScene {
    TempDir dir;
    ModGlobal g;
    TestHost host;
    std::string output = dir.file("pass_ss.txt");
    const std::string earlier = "an earlier export, which must survive\r\n";

    explicit ExportScene(bool withEarlier = true) {
        LoadForExport(g, dir.file("pass.wod"), 2000, 4);
        if (withEarlier) {
            WriteFile(output, earlier);
            SetMode(output, 0640);
        }
    }
    ExportReport run() {
        host.asked.clear();
        return WriteCommaDelimitedFile(g, true, false, host);
    }
};

TEST(SafeSave, FailureAtEachStepKeepsTheEarlierExportAndLeavesNoTemporaryFile) {
    const std::string keep = ".\r\n\r\nAny earlier file of that name was left as it was.";
    const struct {
        SaveStep step;
        int nth;
        int error;
        std::string reason; // empty: the message for a file that cannot be opened
    } cases[] = {
        {SaveStep::Create, 1, EACCES, ""},
        {SaveStep::Create, 1, EMFILE, ""},
        {SaveStep::Write, 1, ENOSPC, std::strerror(ENOSPC)},
        {SaveStep::Write, 3, EIO, std::strerror(EIO)},
        {SaveStep::Sync, 1, EIO, std::strerror(EIO)},
#ifdef EDQUOT
        {SaveStep::Sync, 1, EDQUOT, std::strerror(EDQUOT)},
#endif
        {SaveStep::Close, 1, EIO, std::strerror(EIO)},
        {SaveStep::Rename, 1, EXDEV,
         "the file cannot be replaced in one step where it lies (" + std::string(std::strerror(EXDEV)) + ")"},
        {SaveStep::Rename, 1, EBUSY,
         "the file cannot be replaced in one step where it lies (" + std::string(std::strerror(EBUSY)) + ")"},
        {SaveStep::Rename, 1, EACCES, std::strerror(EACCES)},
    };
    for (const auto& c : cases) {
        for (const bool withEarlier : {true, false}) {
            SCOPED_TRACE(std::string(SaveStepName(c.step)) + " #" + std::to_string(c.nth) + ": " +
                         std::strerror(c.error) + (withEarlier ? ", earlier export" : ", no earlier export"));
            ExportScene x(withEarlier);
            ExportReport report;
            {
                FaultAt fault(c.step, c.error, c.nth);
                report = x.run();
            }
            EXPECT_EQ(report.outcome, ExportOutcome::Failed);
            ASSERT_EQ(x.host.asked.size(), 1u);
            EXPECT_EQ(x.host.asked[0].message.text, c.reason.empty() ? std::string("Unable to Open file for Output.")
                                                             : "Unable to write the file " + x.output + ": " +
                                                                   c.reason + keep);
            EXPECT_EQ(x.host.asked[0].message.title, "WOD Data Write Error");
            EXPECT_TRUE(x.g.lineBuffer.empty());
            if (withEarlier) {
                EXPECT_EQ(ReadFile(x.output), x.earlier);
                EXPECT_EQ(ModeOf(x.output), 0640u);
                EXPECT_EQ(FolderContents(x.dir.path()), std::vector<std::string>{"pass_ss.txt"});
            } else {
                EXPECT_TRUE(fs::is_empty(x.dir.path()));
            }
            // Nothing is left in the way of the next export.
            ASSERT_EQ(x.run().outcome, ExportOutcome::Written);
            EXPECT_EQ(ReadFile(x.output), BuildExportText(x.g));
            EXPECT_EQ(FolderContents(x.dir.path()), std::vector<std::string>{"pass_ss.txt"});
        }
    }
}

TEST(SafeSave, FailedFolderSyncSaysTheNewFileIsInPlace) {
    ExportScene x;
    ExportReport report;
    {
        FaultAt fault(SaveStep::DirSync, EIO);
        report = x.run();
    }
    EXPECT_EQ(report.outcome, ExportOutcome::Failed);
    ASSERT_EQ(x.host.asked.size(), 1u);
    EXPECT_EQ(x.host.asked[0].message.text, "Unable to write the file " + x.output +
                                        ": its folder could not be flushed to the disk (" + std::strerror(EIO) +
                                        "); the new file is in place, but a power cut could still undo the save.");
    EXPECT_EQ(ReadFile(x.output), BuildExportText(x.g));
    EXPECT_EQ(ModeOf(x.output), 0640u);
    EXPECT_EQ(FolderContents(x.dir.path()), std::vector<std::string>{"pass_ss.txt"});
}

#ifndef _WIN32
TEST(SafeSave, ReplacedFileKeepsItsModeAndANewFileGetsTheUmasksDefault) {
    TempDir dir;
    const std::string path = dir.file("picture.png");
    // A read-only file is replaced only by the superuser, who may write any
    // file; an ordinary user's save refuses it (below).
    for (const unsigned mode : {0600u, 0640u, 0604u, 0444u, 0751u}) {
        SCOPED_TRACE(mode);
        if (mode == 0444u && ::geteuid() != 0)
            continue;
        WriteFile(path, "old");
        SetMode(path, mode);
        ASSERT_TRUE(SaveFile(path, "new bytes").ok);
        EXPECT_EQ(ReadFile(path), "new bytes");
        EXPECT_EQ(ModeOf(path), mode);
    }
    for (const unsigned mask : {022u, 077u, 002u}) {
        SCOPED_TRACE(mask);
        fs::remove(path);
        const mode_t saved = ::umask(static_cast<mode_t>(mask));
        const SaveResult result = SaveFile(path, "fresh");
        ::umask(saved);
        ASSERT_TRUE(result.ok) << result.reason;
        EXPECT_EQ(ModeOf(path), 0666u & ~mask);
    }

    // The export: a private export stays private.
    ExportScene x;
    SetMode(x.output, 0600);
    ASSERT_EQ(x.run().outcome, ExportOutcome::Written);
    EXPECT_EQ(ModeOf(x.output), 0600u);
    EXPECT_EQ(ReadFile(x.output), BuildExportText(x.g));
}
#else
TEST(SafeSave, ReplacedFileKeepsItsModeAndANewFileGetsTheUmasksDefault) {
    GTEST_SKIP() << "POSIX permission bits and the umask; on Windows ReplaceFileW keeps the attributes and security, which only a real Windows machine shows";
}
#endif

#ifndef _WIN32
TEST(SafeSave, LinkIsFollowedToItsTargetAndStaysALink) {
    // The export's file is a relative link into another folder.
    ExportScene x(false);
    fs::create_directory(x.dir.file("real"));
    const std::string real = x.dir.file("real/data.txt");
    WriteFile(real, "earlier");
    SetMode(real, 0640);
    fs::create_symlink("real/data.txt", x.output);
    ASSERT_EQ(x.run().outcome, ExportOutcome::Written);
    EXPECT_TRUE(fs::is_symlink(x.output));
    EXPECT_EQ(fs::read_symlink(x.output), "real/data.txt");
    EXPECT_EQ(ReadFile(real), BuildExportText(x.g));
    EXPECT_EQ(ModeOf(real), 0640u);
    EXPECT_EQ(FolderContents(x.dir.file("real")), std::vector<std::string>{"data.txt"});

    // A chain of links, one of them absolute; a link whose target is missing
    // gets its target created; a loop of links is refused.
    TempDir dir;
    fs::create_directory(dir.file("a"));
    WriteFile(dir.file("a/end.txt"), "old");
    fs::create_symlink(dir.file("a/end.txt"), dir.file("a/middle"));
    fs::create_symlink("a/middle", dir.file("first"));
    ASSERT_TRUE(SaveFile(dir.file("first"), "through two links").ok);
    EXPECT_EQ(ReadFile(dir.file("a/end.txt")), "through two links");
    EXPECT_TRUE(fs::is_symlink(dir.file("first")) && fs::is_symlink(dir.file("a/middle")));

    fs::create_symlink("a/new.txt", dir.file("dangling"));
    ASSERT_TRUE(SaveFile(dir.file("dangling"), "created").ok);
    EXPECT_EQ(ReadFile(dir.file("a/new.txt")), "created");
    EXPECT_TRUE(fs::is_symlink(dir.file("dangling")));

    fs::create_symlink("loop2", dir.file("loop1"));
    fs::create_symlink("loop1", dir.file("loop2"));
    const SaveResult loop = SaveFile(dir.file("loop1"), "never");
    EXPECT_FALSE(loop.ok);
    EXPECT_EQ(loop.reason, std::strerror(ELOOP));
    EXPECT_EQ(FolderContents(dir.path()),
              (std::vector<std::string>{"a", "dangling", "first", "loop1", "loop2"}));
    EXPECT_EQ(FolderContents(dir.file("a")), (std::vector<std::string>{"end.txt", "middle", "new.txt"}));
}
#else
TEST(SafeSave, LinkIsFollowedToItsTargetAndStaysALink) {
    GTEST_SKIP() << "symbolic links need a privilege on Windows and are not made under Wine";
}
#endif

#ifndef _WIN32
// Exports into a folder that cannot be written: return codes 0 passed, 10
// and up a failed check.
int ExportIntoReadOnlyFolder(ExportScene& x) {
    const ExportReport report = x.run();
    if (report.outcome != ExportOutcome::Failed)
        return 10;
    if (x.host.asked.size() != 1 || x.host.asked[0].message.text != "Unable to Open file for Output.")
        return 11;
    if (ReadFile(x.output) != x.earlier)
        return 12;
    if (FolderContents(x.dir.path()) != std::vector<std::string>{"pass_ss.txt"})
        return 13;
    return 0;
}
#endif

#ifndef _WIN32
// A file its user may not write is refused, with the reason, although its
// folder would let a rename replace it; the file stays, no temporary file
// is left. The superuser may write any file, so a run as root saves as an
// ordinary user in a child process.
TEST(SafeSave, FileTheUserMayNotWriteIsRefused) {
    TempDir dir;
    const std::string locked = dir.file("locked.csv"), open = dir.file("open.csv");
    WriteFile(locked, "old");
    WriteFile(open, "old");
    SetMode(locked, 0444);
    const bool root = ::geteuid() == 0;
    if (root) {
        SetMode(dir.path().string(), 0777);
        ASSERT_EQ(::chown(locked.c_str(), 65534, 65534), 0);
        ASSERT_EQ(::chown(open.c_str(), 65534, 65534), 0);
    }
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (root && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(10);
        const SaveResult refused = SaveFile(locked, "new");
        if (refused.ok || refused.reason != std::strerror(EACCES) || refused.failedStep != SaveStep::Create)
            ::_exit(11);
        ::_exit(SaveFile(open, "new").ok ? 0 : 12);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10: could not become an ordinary user, 11: the read-only file was not "
                                         "refused with its reason, 12: a writable file was not saved";
    EXPECT_EQ(ReadFile(locked), "old");
    EXPECT_EQ(ReadFile(open), "new");
    EXPECT_EQ(FolderContents(dir.path()), (std::vector<std::string>{"locked.csv", "open.csv"}));
}

TEST(SafeSave, ReadOnlyFolderGivesTheOpenMessageAndKeepsTheEarlierExport) {
    ExportScene x;
    int result = 0;
    if (::geteuid() != 0) {
        SetMode(x.dir.path().string(), 0555);
        result = ExportIntoReadOnlyFolder(x);
        SetMode(x.dir.path().string(), 0755);
    } else {
        // The superuser writes into any folder whatever its mode: a read-only
        // mount of the folder instead, in a mount table of its own.
        const std::string folder = x.dir.path().string();
        result = InPrivateMountNamespace([&]() -> int {
            if (::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
                ::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
                return 100;
            return ExportIntoReadOnlyFolder(x);
        });
        if (result == -1)
            GTEST_SKIP() << "this system allows no private mount namespace (needs root)";
    }
    EXPECT_EQ(result, 0) << "10: export did not fail, 11: wrong message, 12: earlier file changed, "
                            "13: files left behind";
    EXPECT_EQ(ReadFile(x.output), x.earlier);
}
#else
TEST(SafeSave, ReadOnlyFolderGivesTheOpenMessageAndKeepsTheEarlierExport) {
    GTEST_SKIP() << "a folder's read-only attribute does not stop files being created in it on Windows";
}
#endif

TEST(SafeSave, TakenTemporaryName) {
    TempDir dir;
    const std::string path = dir.file("pass_ss.txt");
    const std::string temp = SafeSave::TemporaryNameFor(path);
    EXPECT_EQ(temp, dir.file(".pass_ss.txt.pellwin-tmp"));

    // Left by a save that was killed: removed, and the save goes on.
    WriteFile(path, "earlier");
    WriteFile(temp, std::string(100000, 'x'));
    ASSERT_TRUE(SaveFile(path, "new").ok);
    EXPECT_EQ(ReadFile(path), "new");
    EXPECT_EQ(FolderContents(dir.path()), std::vector<std::string>{"pass_ss.txt"});

    // Taken by something the program did not leave: a folder, or a link that
    // could lead the save elsewhere. Both stay, and so does the file.
    WriteFile(dir.file("elsewhere"), "not to be touched");
#ifdef _WIN32
    for (const bool folder : {true}) { // symbolic links need a privilege on Windows
#else
    for (const bool folder : {true, false}) {
#endif
        SCOPED_TRACE(folder ? "folder" : "link");
        if (folder)
            fs::create_directory(temp);
        else
            fs::create_symlink(dir.file("elsewhere"), temp);
        const SaveResult result = SaveFile(path, "never");
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.reason, "the temporary name " + temp + " is taken by a file that is not Pellwin's");
        EXPECT_EQ(ReadFile(path), "new");
        EXPECT_EQ(ReadFile(dir.file("elsewhere")), "not to be touched");
        EXPECT_EQ(folder, fs::is_directory(fs::symlink_status(temp)));
        fs::remove(temp);
    }

    // Held by a save in progress: the second save fails and the first one
    // completes; a save never committed leaves everything as it was.
    {
        SafeSave first(path);
        ASSERT_TRUE(first.open());
        ASSERT_TRUE(first.write("first "));
        const SaveResult second = SaveFile(path, "second");
        EXPECT_FALSE(second.ok);
        EXPECT_EQ(second.reason, "another save of this file is in progress");
        ASSERT_TRUE(first.write("save"));
        ASSERT_TRUE(first.commit());
    }
    EXPECT_EQ(ReadFile(path), "first save");
    {
        SafeSave abandoned(path);
        ASSERT_TRUE(abandoned.open());
        ASSERT_TRUE(abandoned.write("half"));
    }
    EXPECT_EQ(ReadFile(path), "first save");
    EXPECT_EQ(FolderContents(dir.path()), (std::vector<std::string>{"elsewhere", "pass_ss.txt"}));

    // A name too long to take the temporary name's additions.
    const std::string longName = dir.file(std::string(250, 'n'));
    EXPECT_LE(fs::path(SafeSave::TemporaryNameFor(longName)).filename().string().size(), 255u);
    const SaveResult result = SaveFile(longName, "long");
    ASSERT_TRUE(result.ok) << result.reason;
    EXPECT_EQ(ReadFile(longName), "long");
}

#ifdef _WIN32
// The bytes of the file at a whole path as the system takes it.
std::string ReadWhole(const std::wstring& whole) {
    std::ifstream in{fs::path(whole), std::ios::binary};
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every form of path that Windows takes names the file that a save writes
// and then replaces (the replacement is where a path rooted at the drive with
// forward slashes failed): rooted at the current drive with either slash,
// drive-relative, longer than MAX_PATH, and this machine's administrative
// share where the system offers it. The files lie in a folder made in the
// current one, on the current drive: Wine takes a path that starts with "/"
// for a path of its host system, which names the same file as on Windows
// only on the drive that maps the host's root, where the tests run.
TEST(SafeSave, EveryWindowsPathFormWritesAndReplaces) {
    const fs::path before = fs::current_path();
    const fs::path folder = before / ("pellwin-paths-" + std::to_string(::GetCurrentProcessId()));
    ASSERT_TRUE(fs::create_directory(folder));
    const std::wstring full = fs::absolute(folder).make_preferred().wstring(); // X:\...\pellwin-paths-N
    ASSERT_TRUE(full.size() > 3 && full[1] == L':' && full[2] == L'\\') << Utf8FromPath(fs::path(full));
    const std::string drive = Utf8FromPath(fs::path(full.substr(0, 2)));
    const std::string rooted = Utf8FromPath(fs::path(full.substr(2)));
    std::string rootedSlashes = rooted;
    std::replace(rootedSlashes.begin(), rootedSlashes.end(), '\\', '/');
    std::wstring deep = full; // a folder whose files' paths pass MAX_PATH
    std::vector<std::wstring> levels;
    while (deep.size() < MAX_PATH + 20) {
        deep += L"\\" + std::wstring(40, L'd');
        levels.push_back(L"\\\\?\\" + deep);
        ASSERT_TRUE(::CreateDirectoryW(levels.back().c_str(), nullptr)) << ::GetLastError();
    }
    const std::string deepRooted = Utf8FromPath(fs::path(deep.substr(2)));
    struct Form {
        const char* name;
        std::string path;
        std::wstring whole;
    };
    std::vector<Form> forms = {
        {"rooted, backslashes", rooted + "\\a_ss.txt", full + L"\\a_ss.txt"},
        {"rooted, forward slashes", rootedSlashes + "/b_ss.txt", full + L"\\b_ss.txt"},
        {"drive-relative", drive + "c_ss.txt", full + L"\\c_ss.txt"},
        {"long", Utf8FromPath(fs::path(deep)) + "\\d_ss.txt", L"\\\\?\\" + deep + L"\\d_ss.txt"},
        {"long, rooted, forward slashes", deepRooted + "/e_ss.txt", L"\\\\?\\" + deep + L"\\e_ss.txt"},
    };
    const std::wstring share = L"\\\\localhost\\" + full.substr(0, 1) + L"$" + full.substr(2);
    if (::GetFileAttributesW(share.c_str()) != INVALID_FILE_ATTRIBUTES)
        forms.push_back({"administrative share", Utf8FromPath(fs::path(share)) + "\\f_ss.txt", full + L"\\f_ss.txt"});
    else
        std::printf("(this system offers no administrative share: that form is not tried)\n");
    fs::current_path(folder); // the drive-relative form names a file here
    for (const Form& form : forms) {
        SCOPED_TRACE(form.name);
        for (const std::string text : {"written", "replaced"}) {
            const SaveResult result = SaveFile(form.path, text);
            EXPECT_TRUE(result.ok) << form.path << ": " << result.reason;
            EXPECT_EQ(ReadWhole(form.whole), text);
        }
    }
    fs::current_path(before);
    std::vector<std::string> expected{"a_ss.txt", "b_ss.txt", "c_ss.txt", Utf8FromPath(fs::path(std::wstring(40, L'd')))};
    if (forms.size() > 5)
        expected.push_back("f_ss.txt");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(FolderContents(folder), expected); // no temporary file left
    for (const wchar_t* name : {L"\\d_ss.txt", L"\\e_ss.txt"})
        ::DeleteFileW((levels.back() + name).c_str());
    for (auto level = levels.rbegin(); level != levels.rend(); ++level)
        ::RemoveDirectoryW(level->c_str());
    fs::remove_all(folder);
}
#endif

} // namespace
} // namespace pellwin::badinput
