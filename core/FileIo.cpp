/*
 * Sets up file access for the rest of the program: UTF-8 path conversion, opening files, refusing
 * inputs that are not regular files, bounded whole-file reads, open-file limits, file identities,
 * and keeping read-once inputs in temporary copies. The process-wide spool list is the shared
 * state. SpoolInput copies a pipe, FIFO, socket, terminal or standard input into a temporary file
 * and records the name. After that, OpenFile, OpenRegularFile, NotAFileKind and IdentityOf treat
 * the name as its copy, so SpoolInput must run before any of them is given such a name. ReadBytes
 * passes each read through an optional fault hook that SetReadFaultHook installs.
 */
#include "FileIo.h"
#include "NativePath.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <set>
#include <utility>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace pellwin {

// On Windows the bytes go through std::u8string, so they are taken as UTF-8 rather than in the
// narrow code page that a plain std::string path would use; elsewhere the bytes are used as they
// are.
std::filesystem::path PathFromUtf8(const std::string& path) {
#ifdef _WIN32
    return std::filesystem::path(std::u8string(path.begin(), path.end()));
#else
    return std::filesystem::path(path);
#endif
}

// The inverse of PathFromUtf8: UTF-8 bytes on Windows, the native narrow string elsewhere.
std::string Utf8FromPath(const std::filesystem::path& path) {
#ifdef _WIN32
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
#else
    return path.string();
#endif
}

#ifdef _WIN32
std::filesystem::path NativeFullPath(const std::string& path) {
    const std::wstring given = PathFromUtf8(path).wstring();
    if (given.empty() || given.rfind(L"\\\\?\\", 0) == 0)
        return given; // already as the system takes it
    // The first call, with no buffer, returns the size needed including the terminating null. The
    // second call returns the length without it, so a result at least as large as the buffer means
    // the answer grew in between, and the given path is used instead.
    DWORD size = ::GetFullPathNameW(given.c_str(), 0, nullptr, nullptr);
    if (size == 0)
        return given;
    std::wstring full(size, L'\0');
    size = ::GetFullPathNameW(given.c_str(), size, full.data(), nullptr);
    if (size == 0 || size >= full.size())
        return given;
    full.resize(size);
    // Below MAX_PATH less the room Windows keeps for a name in a folder.
    if (full.size() < MAX_PATH - 12)
        return full;
    if (full.rfind(L"\\\\.\\", 0) == 0) // a device path takes no prefix
        return full;
    if (full.rfind(L"\\\\", 0) == 0)
        return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}
#endif

// On Windows, stops the C runtime from translating line ends and the end-of-file byte on this
// stream. Elsewhere streams are already binary.
void SetBinaryMode(std::FILE* stream) {
#ifdef _WIN32
    ::_setmode(::_fileno(stream), _O_BINARY);
#else
    (void)stream;
#endif
}

namespace {
// The inputs read into temporary copies: the name given, the identity of
// what it named, and the copy. The copies are removed when the program ends.
struct Spooled {
    std::string name;
    // Compared in byIdentity, so the same input reached under a second name shares one copy.
    FileIdentity identity;
    std::filesystem::path copy;
};

class SpoolList {
public:
    // Several entries can share one copy (see SpoolInput), so each distinct copy is removed once.
    // Errors are ignored, since nothing can report them at exit.
    ~SpoolList() {
        std::set<std::filesystem::path> removed;
        for (const Spooled& s : items)
            if (removed.insert(s.copy).second) {
                std::error_code ec;
                std::filesystem::remove(s.copy, ec);
            }
    }
    // Linear search. The first entry with this exact name wins; names are not normalised.
    const Spooled* byName(const std::string& name) const {
        const auto it = std::find_if(items.begin(), items.end(), [&](const Spooled& s) { return s.name == name; });
        return it == items.end() ? nullptr : &*it;
    }
    const Spooled* byIdentity(const FileIdentity& id) const {
        const auto it = std::find_if(items.begin(), items.end(), [&](const Spooled& s) { return s.identity == id; });
        return it == items.end() ? nullptr : &*it;
    }
    std::vector<Spooled> items;
};

// A function-local static: built on first use and destroyed at normal program exit, which is when
// the copies are removed. Ending by signal is handled separately by RemoveOnSignal.
SpoolList& Spool() {
    static SpoolList list;
    return list;
}

} // namespace

// A spooled name opens its temporary copy instead of the name given. A folder is refused before
// fopen with errno set to EISDIR, so callers get one consistent error whatever fopen would do on a
// folder.
std::FILE* OpenFile(const std::string& path, const char* mode) {
    std::error_code ec;
    const Spooled* spooled = Spool().byName(path);
    const auto p = spooled ? spooled->copy : PathFromUtf8(path);
    if (std::filesystem::is_directory(p, ec)) {
        errno = EISDIR;
        return nullptr;
    }
#ifdef _WIN32
    std::wstring wmode(mode, mode + std::strlen(mode));
    // The mode letters are ASCII, so widening them one char at a time is enough. Only names that
    // were not spooled go through NativeFullPath, since the copy's path is already native.
    return _wfopen((spooled ? p : NativeFullPath(path)).c_str(), wmode.c_str());
#else
    return std::fopen(p.c_str(), mode);
#endif
}

namespace {

#ifdef _WIN32
// An empty result means the kind is left to the normal open to report (regular file, folder,
// missing). Any other type gets a phrase for the "is not a WOD file" messages.
std::string KindOf(std::filesystem::file_type type) {
    switch (type) {
    case std::filesystem::file_type::regular:
    case std::filesystem::file_type::directory:
    case std::filesystem::file_type::not_found:
    case std::filesystem::file_type::none: return {};
    case std::filesystem::file_type::fifo: return "a FIFO (named pipe)";
    case std::filesystem::file_type::character: return "a character device";
    case std::filesystem::file_type::block: return "a block device";
    case std::filesystem::file_type::socket: return "a socket";
    default: return "not a regular file";
    }
}
#else
std::string KindOf(mode_t mode) {
    if (S_ISREG(mode) || S_ISDIR(mode))
        return {};
    if (S_ISFIFO(mode))
        return "a FIFO (named pipe)";
    if (S_ISCHR(mode))
        return "a character device";
    if (S_ISBLK(mode))
        return "a block device";
    if (S_ISSOCK(mode))
        return "a socket";
    return "not a regular file";
}
#endif

} // namespace

// A spooled name stands for its regular copy, so it has no kind. A path that cannot be stat'ed
// also gives an empty result, leaving the open to report the error.
std::string NotAFileKind(const std::string& path) {
    if (Spool().byName(path))
        return {};
#ifdef _WIN32
    std::error_code ec;
    return KindOf(std::filesystem::status(PathFromUtf8(path), ec).type());
#else
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? KindOf(st.st_mode) : std::string();
#endif
}

// Opens a path for binary reading only if it is a regular file. Otherwise it returns nullptr with
// errno set and, where known, `kind` naming what the path is. On Windows the check and the open
// are two separate steps.
std::FILE* OpenRegularFile(const std::string& path, std::string& kind) {
    kind.clear();
#ifdef _WIN32
    kind = NotAFileKind(path);
    return kind.empty() ? OpenFile(path, "rb") : nullptr;
#else
    if (Spool().byName(path))
        return OpenFile(path, "rb");
    // Opened without waiting for a FIFO's writer; what it is is then seen
    // on the open file itself, so that nothing can be put in its place in
    // between.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        kind = NotAFileKind(path); // a socket cannot be opened at all
        errno = error;
        return nullptr;
    }
    struct stat st;
    const bool known = ::fstat(fd, &st) == 0;
    if (!known || !S_ISREG(st.st_mode)) {
        // A folder reports EISDIR, any other non-regular type EINVAL, and a failed fstat keeps its
        // own errno. The error is saved before close can change errno.
        const int error = !known ? errno : S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        if (known)
            kind = KindOf(st.st_mode);
        ::close(fd);
        errno = error;
        return nullptr;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // By here O_NONBLOCK has been cleared again, so reads through the stream block normally. If
    // fdopen fails the descriptor is closed and fdopen's errno is put back.
    std::FILE* f = ::fdopen(fd, "rb");
    if (!f) {
        const int error = errno;
        ::close(fd);
        errno = error;
    }
    return f;
#endif
}

// Reads a whole file into `text`, never more than maxBytes. TooLarge leaves `text` empty.
// ReadFailed keeps the bytes read before the error, with the error number in `error`. OpenFailed
// reports the open's errno.
WholeFile ReadWholeFile(const std::string& path, std::size_t maxBytes, std::string& text, int& error) {
    text.clear();
    error = 0;
    const File f(OpenFile(path, "rb"));
    if (!f) {
        error = errno;
        return WholeFile::OpenFailed;
    }
    // A regular file whose size is known is refused up front. For example, with maxBytes 100000 a
    // 100001-byte file is refused without reading. Pipes have no size, and a file can grow while
    // read, so the loop still checks the running total.
    if (const auto size = OpenFileSize(f.get()); size && *size > maxBytes)
        return WholeFile::TooLarge;
    char buffer[65536];
    for (;;) {
        const std::size_t got = ReadBytes(f.get(), buffer, sizeof buffer, error);
        if (text.size() + got > maxBytes) {
            text.clear();
            return WholeFile::TooLarge;
        }
        text.append(buffer, got);
        if (error != 0)
            return WholeFile::ReadFailed;
        // ReadBytes returns short only at end of file or on error, and errors were handled above,
        // so a short block means the end was reached.
        if (got < sizeof buffer)
            return WholeFile::Read;
    }
}

// On Windows, raises the C runtime's limit on open streams to 8192. On POSIX, raises the soft
// limit on descriptors to the hard limit. Failures are ignored, leaving the limit as it was.
void RaiseOpenFileLimit() {
#ifdef _WIN32
    ::_setmaxstdio(8192);
#else
    struct rlimit limit;
    // Nothing to do when the limits cannot be read or the soft limit already equals the hard one.
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == limit.rlim_max)
        return;
    struct rlimit raised = limit;
    raised.rlim_cur = limit.rlim_max;
    if (::setrlimit(RLIMIT_NOFILE, &raised) != 0) {
#ifdef OPEN_MAX
        // macOS allows no more than OPEN_MAX however high the hard limit.
        raised.rlim_cur = std::min<rlim_t>(limit.rlim_max, OPEN_MAX);
        ::setrlimit(RLIMIT_NOFILE, &raised);
#endif
    }
#endif
}

// Estimates how many more files may be opened, between 1 and `most`; Windows uses a fixed ceiling
// of 400. For example, a soft limit of 256 with 20 descriptors open keeps 16 spare and gives 220.
// A limit of 20 with 10 open keeps min(16, 5) = 5 and gives 5.
std::size_t FilesLeftToOpen(std::size_t most) {
#ifdef _WIN32
    return std::max<std::size_t>(1, std::min<std::size_t>(most, 400));
#else
    struct rlimit limit;
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return std::max<std::size_t>(1, most);
    // The files open now: those listed in /dev/fd (the listing itself is
    // one of them), else a guess.
    std::size_t open = 0;
    std::error_code ec;
    for (std::filesystem::directory_iterator it("/dev/fd", ec), end; !ec && it != end; it.increment(ec))
        ++open;
    if (ec || open == 0)
        open = 16;
    // The limit is capped at 2^20, so a very large soft limit still makes sensible arithmetic.
    const auto allowed = static_cast<std::size_t>(std::min<rlim_t>(limit.rlim_cur, 1u << 20));
    // Some are kept for the outputs, temporary files and the libraries.
    const std::size_t spare = std::min<std::size_t>(16, allowed / 4);
    const std::size_t left = allowed > open + spare ? allowed - open - spare : 1;
    return std::clamp<std::size_t>(left, 1, std::max<std::size_t>(1, most));
#endif
}

// Skips `bytes` forward without reading them. It returns false where the stream cannot seek: on
// Windows anything that is not a disk file, and on POSIX any skip that does not fit in the long
// that fseek takes, which can be 32 bits.
bool SeekForward(std::FILE* file, std::int64_t bytes) {
#ifdef _WIN32
    if (::GetFileType(reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(file)))) != FILE_TYPE_DISK)
        return false;
    return ::_fseeki64(file, bytes, SEEK_CUR) == 0;
#else
    return bytes <= 0x7FFFFFFF && std::fseek(file, static_cast<long>(bytes), SEEK_CUR) == 0;
#endif
}

namespace {
// A function-local static, so the hook exists before any read. SetReadFaultHook replaces it for
// every later ReadBytes call.
ReadFaultHook& ReadHook() {
    static ReadFaultHook hook;
    return hook;
}
} // namespace

void SetReadFaultHook(ReadFaultHook hook) {
    ReadHook() = std::move(hook);
}

// Reads until n bytes, end of file or an error, and returns how many bytes arrived even when an
// error stops it. Before each fread the hook, if set, gets the stream position and the byte count.
// A non-zero answer is taken as the error number and ends the read.
std::size_t ReadBytes(std::FILE* file, void* into, std::size_t n, int& error) {
    auto* p = static_cast<unsigned char*>(into);
    const ReadFaultHook& hook = ReadHook();
    std::size_t got = 0;
    error = 0;
    while (got < n) {
        std::size_t want = n - got;
        if (hook) {
            if ((error = hook(std::ftell(file), want)) != 0)
                break;
        }
        const std::size_t r = std::fread(p + got, 1, want, file);
        got += r;
        if (r == want)
            continue;
        if (!std::ferror(file))
            break; // the end of the file
        // An interrupted read (EINTR) clears the stream's error flag and tries again for the rest.
        // Any other failure is reported, with EIO standing in when errno was left at 0.
        if (errno != EINTR) {
            error = errno != 0 ? errno : EIO;
            break;
        }
        std::clearerr(file);
    }
    return got;
}

// Reads errno as it is now, so it must be called before any other call can change it.
std::string LastErrorText() {
    return std::strerror(errno);
}

// Only a regular file has a size here. Pipes, devices and failed fstat calls give no value, which
// callers treat as unknown.
std::optional<std::uintmax_t> OpenFileSize(std::FILE* file) {
#ifdef _WIN32
    struct _stat64 st;
    if (_fstat64(_fileno(file), &st) != 0 || (st.st_mode & _S_IFMT) != _S_IFREG)
        return std::nullopt;
#else
    struct stat st;
    if (::fstat(::fileno(file), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
#endif
    return static_cast<std::uintmax_t>(st.st_size);
}

// The last-write time in nanoseconds. Windows counts from the FILETIME epoch (1601, in 100-ns
// ticks, hence the factor 100), POSIX from 1970. Values are only comparable with others taken on
// the same platform.
std::optional<std::int64_t> OpenFileModified(std::FILE* file) {
#ifdef _WIN32
    FILETIME written;
    const auto h = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
    if (h == INVALID_HANDLE_VALUE || !GetFileTime(h, nullptr, nullptr, &written))
        return std::nullopt;
    const auto ticks = (static_cast<std::uint64_t>(written.dwHighDateTime) << 32) | written.dwLowDateTime;
    return static_cast<std::int64_t>(ticks) * 100;
#else
    struct stat st;
    if (::fstat(::fileno(file), &st) != 0)
        return std::nullopt;
#ifdef __APPLE__
    const struct timespec& t = st.st_mtimespec;
#else
    const struct timespec& t = st.st_mtim;
#endif
    return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + static_cast<std::int64_t>(t.tv_nsec);
#endif
}

namespace {

// The identity of the file a path names (after links), or of standard input
// for "-". The Windows and the POSIX way side by side.
std::optional<FileIdentity> SystemIdentity(const std::string& path) {
#ifdef _WIN32
    HANDLE h = INVALID_HANDLE_VALUE;
    if (path == "-") {
        h = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stdin)));
    } else {
        // FILE_FLAG_BACKUP_SEMANTICS opens folders as well; no access is
        // asked, only the file's information.
        h = CreateFileW(PathFromUtf8(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (h == INVALID_HANDLE_VALUE)
            return std::nullopt;
    }
    BY_HANDLE_FILE_INFORMATION info;
    const bool known = h != INVALID_HANDLE_VALUE && GetFileInformationByHandle(h, &info);
    // Standard input's handle belongs to the C runtime, so only a handle opened here is closed.
    if (path != "-")
        CloseHandle(h);
    if (!known)
        return std::nullopt;
    // Volume serial number plus file index on Windows, device plus inode on POSIX. Either pair is
    // equal for two names of the same file.
    return FileIdentity{info.dwVolumeSerialNumber,
                        (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
#else
    struct stat st;
    if ((path == "-" ? ::fstat(STDIN_FILENO, &st) : ::stat(path.c_str(), &st)) != 0)
        return std::nullopt;
    return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
#endif
}

// Whether `name` is input that can be read only once: standard input,
// a pipe, a FIFO, a socket or a terminal. False for what is left to its
// reader (a regular file, a folder, a missing file), and for any other
// device, which `kind` then names.
bool ReadOnlyOnce(const std::string& name, std::string& kind) {
#ifdef _WIN32
    (void)kind;
    if (name == "-")
        return true;
    std::error_code ec;
    const auto type = std::filesystem::status(PathFromUtf8(name), ec).type();
    return !ec && type != std::filesystem::file_type::regular && type != std::filesystem::file_type::directory &&
           type != std::filesystem::file_type::not_found;
#else
    struct stat st;
    // For "-" both an fstat failure and a regular file count as read-once: standard input is
    // always copied, even when redirected from a file.
    if (name == "-" ? ::fstat(STDIN_FILENO, &st) != 0 : ::stat(name.c_str(), &st) != 0)
        return name == "-"; // the copy says why standard input cannot be read
    if (S_ISREG(st.st_mode))
        return name == "-";
    if (S_ISDIR(st.st_mode))
        return false;
    if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode))
        return true;
    if (S_ISCHR(st.st_mode)) {
        bool terminal = false;
        if (name == "-") {
            terminal = ::isatty(STDIN_FILENO) != 0;
        } else {
            // Opened without blocking and without becoming the controlling terminal, only to ask
            // isatty. Other character devices, such as /dev/null, fall through and are named by
            // `kind`.
            const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
            terminal = fd >= 0 && ::isatty(fd) != 0;
            if (fd >= 0)
                ::close(fd);
        }
        if (terminal)
            return true;
    }
    kind = KindOf(st.st_mode);
    return false;
#endif
}

#ifndef _WIN32
// The copies' names where a signal handler can reach them: when the program
// is ended by SIGINT, SIGTERM or SIGHUP the handler removes them and ends
// the program by the same signal.
constexpr std::size_t kSignalledCopies = 16;
// Fixed storage, because the handler must not allocate. At most 16 copies, each with a path under
// 4096 bytes, are recorded; later or longer ones are removed only at normal exit.
char signalledCopies[kSignalledCopies][4096];
volatile std::sig_atomic_t signalledCopyCount = 0;

// Only unlink, signal and raise are used, which may be called from a handler. Restoring the
// default action and raising again ends the process with the same signal status it would have had.
extern "C" void RemoveCopiesAndEnd(int signal) {
    for (std::sig_atomic_t i = 0; i < signalledCopyCount; ++i)
        ::unlink(signalledCopies[i]);
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

void RemoveOnSignal(const std::filesystem::path& copy) {
    static bool handled = false;
    // The handlers are installed once, and only for signals still at their default action, so
    // handlers that were already set, or signals being ignored, are left alone.
    if (!handled) {
        handled = true;
        for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
            struct sigaction now;
            if (::sigaction(signal, nullptr, &now) != 0 || now.sa_handler != SIG_DFL)
                continue; // ignored, or handled by someone else
            struct sigaction remove {};
            remove.sa_handler = RemoveCopiesAndEnd;
            sigemptyset(&remove.sa_mask);
            ::sigaction(signal, &remove, nullptr);
        }
    }
    const std::string& name = copy.native();
    // The name is copied in fully before the count is raised, so a signal arriving in between
    // never sees a half-written entry.
    const std::sig_atomic_t n = signalledCopyCount;
    if (static_cast<std::size_t>(n) < kSignalledCopies && name.size() < sizeof signalledCopies[0]) {
        std::memcpy(signalledCopies[n], name.c_str(), name.size() + 1);
        signalledCopyCount = n + 1;
    }
}
#endif

// Whether `bytes` more can be written into `folder` and still leave its
// file system a twentieth of its size free, and at least 16 MiB; true where
// the system cannot say (a failed write then tells).
bool RoomLeft(const std::filesystem::path& folder, std::uintmax_t bytes) {
    // Requires the free space left after writing `bytes` to be at least a twentieth of the
    // capacity and at least 16 MiB. With 100 GiB capacity it must keep 5 GiB free; with 100 MiB it
    // must keep 16 MiB. An unknown answer (an error or all-ones values) gives true.
    std::error_code ec;
    const std::filesystem::space_info space = std::filesystem::space(folder, ec);
    if (ec || space.capacity == static_cast<std::uintmax_t>(-1) || space.available == static_cast<std::uintmax_t>(-1))
        return true;
    const std::uintmax_t keep = std::max<std::uintmax_t>(space.capacity / 20, std::uintmax_t{16} << 20);
    return space.available >= bytes && space.available - bytes >= keep;
}

// A new, empty file of this program's own in the temporary folder, open for
// writing; nullptr when none can be made.
std::FILE* NewTemporaryFile(std::filesystem::path& made) {
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(ec);
    if (ec)
        return nullptr;
#ifdef _WIN32
    // Exclusive "x" mode fails when the name exists. Names built from the process ID and a counter
    // are tried up to 1000 times, and any error other than EEXIST stops the search.
    for (unsigned n = 0; n < 1000; ++n) {
        made = folder / ("pellwin-input-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(n));
        if (std::FILE* f = _wfopen(made.c_str(), L"wbx"))
            return f;
        if (errno != EEXIST)
            return nullptr;
    }
    return nullptr;
#else
    std::string pattern = (folder / "pellwin-input-XXXXXX").string();
    // mkstemp replaces the XXXXXX with a unique name, then creates and opens the file in one step.
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        return nullptr;
    made = pattern;
    return ::fdopen(fd, "wb");
#endif
}

} // namespace

// A spooled name keeps the identity of what it named when it was spooled, not the identity of its
// temporary copy.
std::optional<FileIdentity> IdentityOf(const std::string& path) {
    if (const Spooled* s = Spool().byName(path))
        return s->identity;
    return SystemIdentity(path);
}

// Keeps the first path for each file identity, in the given order. With "a", "./a" and "b", where
// the first two are the same file, it returns "a" and "b". A path with no identity is always kept.
std::vector<std::string> DistinctFiles(const std::vector<std::string>& paths) {
    std::vector<std::string> out;
    std::set<FileIdentity> seen;
    for (const std::string& path : paths) {
        const auto id = IdentityOf(path);
        if (!id || seen.insert(*id).second)
            out.push_back(path);
    }
    return out;
}

namespace {

// Copies `from` to its end into `out`, the new file `copy`; false, the
// reason in `error`, when it cannot be read, written, or would leave the
// temporary folder's file system nearly full.
bool CopyInput(std::FILE* from, std::FILE* out, const std::filesystem::path& copy, const std::string& shown,
               std::string& error) {
    std::vector<unsigned char> buffer(std::size_t{1} << 20);
    int readError = 0;
    bool written = true;
    bool full = false;
    for (;;) {
        const std::size_t got = ReadBytes(from, buffer.data(), buffer.size(), readError);
        // Room is checked before each block is written, so the copy stops short of filling the
        // temporary folder's file system rather than running until a write fails.
        if (got > 0 && !RoomLeft(copy.parent_path(), got)) {
            full = true;
            break;
        }
        if (got > 0 && std::fwrite(buffer.data(), 1, got, out) != got)
            written = false;
        // A short block means end of file or a read error, and either ends the loop, as does a
        // failed write.
        if (got < buffer.size() || readError != 0 || !written)
            break;
    }
    if (!written || std::fflush(out) != 0)
        written = false;
    // errno here comes from the failed fwrite or fflush; it is used only when a write failed.
    const int writeError = errno;
    if (full)
        error = "Unable to keep " + shown + " while it is read: the temporary folder " +
                Utf8FromPath(copy.parent_path()) + " would be nearly full. Nothing of it was used; " +
                "give a file, or set TMPDIR to a folder with more room.";
    else if (readError != 0)
        error = "Unable to read " + shown + ": " + std::strerror(readError) + ".";
    else if (!written)
        error = "Unable to keep " + shown + " while it is read: " + std::strerror(writeError) + ".";
    // True only when no message was set: a full disk is reported first, then a read error, then a
    // write error.
    return error.empty();
}

} // namespace

// Returns the first input naming the same file as `output`, spooled inputs by their original
// identity. An output that does not exist yet gives no value.
std::optional<std::string> InputThatIs(const std::string& output, const std::vector<std::string>& inputs) {
    const auto target = SystemIdentity(output);
    if (!target)
        return std::nullopt;
    for (const std::string& input : inputs)
        if (IdentityOf(input) == target)
            return input;
    return std::nullopt;
}

bool SpoolInput(const std::string& name, std::string& error) {
    SpoolList& spool = Spool();
    if (spool.byName(name))
        return true;
    const std::string shown = name == "-" ? std::string("standard input") : name;
    std::string kind;
    // Regular files, folders and missing names are left to be opened directly later, and nothing
    // is copied. Any other non-read-once device is refused here with its kind.
    if (!ReadOnlyOnce(name, kind)) {
        if (kind.empty())
            return true;
        error = (name == "-" ? std::string("Standard input") : "The file " + name) + " is not a WOD file: it is " +
                kind + ".";
        return false;
    }
    // The identity is taken before copying, so a later alias such as /dev/stdin for "-" matches
    // it.
    const auto id = SystemIdentity(name);
    if (!id) {
        error = "Unable to open " + shown + " for reading: " + LastErrorText() + ".";
        return false;
    }
    // The same input under another name ("-" and /dev/stdin) is read once.
    if (const Spooled* same = spool.byIdentity(*id)) {
        spool.items.push_back({name, *id, same->copy});
        return true;
    }
    File in;
    std::FILE* from = stdin;
    if (name == "-") {
#ifdef _WIN32
        _setmode(_fileno(stdin), _O_BINARY);
#endif
    } else {
        in.reset(OpenFile(name, "rb"));
        if (!in) {
            error = "Unable to open " + shown + " for reading: " + LastErrorText() + ".";
            return false;
        }
        from = in.get();
    }
    std::filesystem::path copy;
    File out(NewTemporaryFile(copy));
    if (!out) {
        error = "Unable to keep " + shown + " while it is read: no temporary file could be made (" + LastErrorText() +
                ").";
        return false;
    }
#ifndef _WIN32
    // The copy is registered for removal on signal before the copy starts, so an interrupted copy
    // is removed too.
    RemoveOnSignal(copy);
#endif
    const bool copied = CopyInput(from, out.get(), copy, shown, error);
    // The copy is closed, flushing it, before it is kept or removed. Later opens then see every
    // byte, and no descriptor stays held.
    out.reset();
    if (!copied) {
        std::error_code ec;
        std::filesystem::remove(copy, ec);
        return false;
    }
    spool.items.push_back({name, *id, copy});
    return true;
}

} // namespace pellwin
