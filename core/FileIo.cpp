#include "FileIo.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace pellwin {

namespace {
std::filesystem::path PathFromUtf8(const std::string& path) {
#ifdef _WIN32
    return std::filesystem::path(std::u8string(path.begin(), path.end()));
#else
    return std::filesystem::path(path);
#endif
}
} // namespace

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

std::string LastErrorText() {
    return std::strerror(errno);
}

} // namespace pellwin
