// Paths as Windows' own file calls take them. Windows only.
#pragma once

#ifdef _WIN32
#include <filesystem>
#include <string>

namespace pellwin {

// The path as Windows' own file calls take it: made whole against the
// current drive and its folder (a path rooted at the drive, "\data\a.wod" or
// "/data/a.wod", and a drive-relative one, "C:a.wod"), with backslashes, and
// with "\\?\" ("\\?\UNC\" for a share) before it when it is too long for
// the calls without that prefix. A path the system cannot make whole is
// returned as given.
std::filesystem::path NativeFullPath(const std::string& path);

} // namespace pellwin
#endif
