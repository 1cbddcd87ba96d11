// Small helpers for opening files by their UTF-8 path names.
#pragma once

#include <cstdio>
#include <string>

namespace pellwin {

// fopen for a UTF-8 path; nullptr and errno set on failure. A folder does
// not count as a file.
std::FILE* OpenFile(const std::string& path, const char* mode);

// Text of the last system error (errno), for messages.
std::string LastErrorText();

} // namespace pellwin
