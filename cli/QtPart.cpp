/*
 * Finds the folder of the running executable and gives access to the tool's Qt part. When
 * PELLWIN_CLI_QT_MODULE is defined, the part is a shared module in that folder, opened once with
 * dlopen and found through its entry point. Otherwise the part is linked in and its entry is
 * called directly. In both cases the entry receives sizeof(QtPart) and may return null.
 */
#include "QtPart.h"

#include "FileIo.h"

#include <filesystem>

#ifdef _WIN32
#include <windows.h>
#endif
#ifdef PELLWIN_CLI_QT_MODULE
#include <dlfcn.h>
#endif

namespace pellwin::cli {

// On Windows the path comes from GetModuleFileNameW, with a buffer of 32768 wide characters;
// elsewhere it comes from the /proc/self/exe link. When that fails, argv0 is made absolute
// instead. The folder is the parent of the resulting path.
std::string ProgramFolder(const char* argv0) {
    std::error_code ec;
#ifdef _WIN32
    std::wstring name(32768, L'\0');
    const DWORD n = ::GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
    name.resize(n);
    std::filesystem::path exe(name);
    if (n == 0)
        exe = std::filesystem::absolute(PathFromUtf8(argv0 ? argv0 : ""), ec);
#else
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty())
        exe = std::filesystem::absolute(argv0 ? argv0 : "", ec);
#endif
    return Utf8FromPath(exe.parent_path());
}

#ifdef PELLWIN_CLI_QT_MODULE

namespace {

const QtPart* Load(std::string& error) {
    const std::string path = ProgramFolder(nullptr) + "/" PELLWIN_CLI_QT_MODULE;
    // RTLD_NOW resolves every symbol at open, so a module with a missing symbol fails here rather
    // than at draw time.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        const char* text = dlerror();
        const std::string reason = text ? text : "";
        // A module that does not fit into the memory left is no broken
        // installation: say that memory ran out.
        const bool memory = reason.find("allocate memory") != std::string::npos ||
                            reason.find("map segment") != std::string::npos;
        error = (memory ? "Out of memory: unable to load " : "Unable to load ") + path +
                ", the part of pellwin-cli that uses Qt: " + (reason.empty() ? "unknown reason" : reason) + ".";
        return nullptr;
    }
    using Entry = const QtPart* (*)(std::size_t);
    const auto entry = reinterpret_cast<Entry>(dlsym(module, "pellwin_cli_qt_part"));
    // A missing entry point and a null result from the entry both give the same error.
    const QtPart* part = entry ? entry(sizeof(QtPart)) : nullptr;
    if (!part)
        error = path + " is not the Qt part of this build of pellwin-cli.";
    return part; // the module stays loaded until the tool ends
}

} // namespace

// Function-local statics: Load runs only on the first call. Later calls return the same part and
// repeat the same error text without trying again.
const QtPart* LoadQtPart(std::string& error) {
    static std::string loadError;
    static const QtPart* const part = Load(loadError);
    error = loadError;
    return part;
}

#else // the Qt part is linked into the executable

// error is cleared, so a caller sees an empty reason whenever the entry returns a part.
const QtPart* LoadQtPart(std::string& error) {
    error.clear();
    return pellwin_cli_qt_part(sizeof(QtPart));
}

#endif

} // namespace pellwin::cli
