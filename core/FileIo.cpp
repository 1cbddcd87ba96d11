#include "FileIo.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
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

void SetBinaryMode(std::FILE* stream) {
#ifdef _WIN32
    ::_setmode(::_fileno(stream), _O_BINARY);
#else
    (void)stream;
#endif
}

std::FILE* OpenFile(const std::string& path, const char* mode) {
    std::error_code ec;
    const auto p = PathFromUtf8(path);
    if (std::filesystem::is_directory(p, ec)) {
        errno = EISDIR;
        return nullptr;
    }
#ifdef _WIN32
    std::wstring wmode(mode, mode + std::strlen(mode));
    return _wfopen(p.c_str(), wmode.c_str());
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

} // namespace pellwin
