#include "FileIo.h"
#include "NativePath.h"

#include <algorithm>
#include <cerrno>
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
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace pellwin {

std::filesystem::path PathFromUtf8(const std::string& path) {
#ifdef _WIN32
    return std::filesystem::path(std::u8string(path.begin(), path.end()));
#else
    return std::filesystem::path(path);
#endif
}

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
    FileIdentity identity;
    std::filesystem::path copy;
};

class SpoolList {
public:
    ~SpoolList() {
        std::set<std::filesystem::path> removed;
        for (const Spooled& s : items)
            if (removed.insert(s.copy).second) {
                std::error_code ec;
                std::filesystem::remove(s.copy, ec);
            }
    }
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

SpoolList& Spool() {
    static SpoolList list;
    return list;
}

} // namespace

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
    return _wfopen((spooled ? p : NativeFullPath(path)).c_str(), wmode.c_str());
#else
    return std::fopen(p.c_str(), mode);
#endif
}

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
ReadFaultHook& ReadHook() {
    static ReadFaultHook hook;
    return hook;
}
} // namespace

void SetReadFaultHook(ReadFaultHook hook) {
    ReadHook() = std::move(hook);
}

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
        if (errno != EINTR) {
            error = errno != 0 ? errno : EIO;
            break;
        }
        std::clearerr(file);
    }
    return got;
}

std::string LastErrorText() {
    return std::strerror(errno);
}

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
    if (path != "-")
        CloseHandle(h);
    if (!known)
        return std::nullopt;
    return FileIdentity{info.dwVolumeSerialNumber,
                        (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
#else
    struct stat st;
    if ((path == "-" ? ::fstat(STDIN_FILENO, &st) : ::stat(path.c_str(), &st)) != 0)
        return std::nullopt;
    return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
#endif
}

// Whether `name` is input that can be read only once.
bool ReadOnlyOnce(const std::string& name) {
    if (name == "-")
        return true;
    std::error_code ec;
    const auto type = std::filesystem::status(PathFromUtf8(name), ec).type();
    return !ec && type != std::filesystem::file_type::regular && type != std::filesystem::file_type::directory &&
           type != std::filesystem::file_type::not_found;
}

// A new, empty file of this program's own in the temporary folder, open for
// writing; nullptr when none can be made.
std::FILE* NewTemporaryFile(std::filesystem::path& made) {
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(ec);
    if (ec)
        return nullptr;
#ifdef _WIN32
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
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        return nullptr;
    made = pattern;
    return ::fdopen(fd, "wb");
#endif
}

} // namespace

std::optional<FileIdentity> IdentityOf(const std::string& path) {
    if (const Spooled* s = Spool().byName(path))
        return s->identity;
    return SystemIdentity(path);
}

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

bool SpoolInput(const std::string& name, std::string& error) {
    SpoolList& spool = Spool();
    if (spool.byName(name) || !ReadOnlyOnce(name))
        return true;
    const std::string shown = name == "-" ? std::string("standard input") : name;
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
    std::vector<unsigned char> buffer(std::size_t{1} << 20);
    int readError = 0;
    bool written = true;
    for (;;) {
        const std::size_t got = ReadBytes(from, buffer.data(), buffer.size(), readError);
        if (got > 0 && std::fwrite(buffer.data(), 1, got, out.get()) != got)
            written = false;
        if (got < buffer.size() || readError != 0 || !written)
            break;
    }
    if (!written || std::fflush(out.get()) != 0)
        written = false;
    const int writeError = errno;
    out.reset();
    if (readError != 0 || !written) {
        std::error_code ec;
        std::filesystem::remove(copy, ec);
        error = readError != 0 ? "Unable to read " + shown + ": " + std::strerror(readError) + "."
                               : "Unable to keep " + shown + " while it is read: " + std::strerror(writeError) + ".";
        return false;
    }
    spool.items.push_back({name, *id, copy});
    return true;
}

} // namespace pellwin
