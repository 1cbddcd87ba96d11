// The UTF-8 byte order mark (EF BB BF) that some editors, old Windows ones
// above all, put at the start of a text file. Every text file the program
// reads (coefficients, limits, views) starts after it.
#pragma once

#include <istream>
#include <string_view>

namespace pellwin {

inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// `text` without a byte order mark at its start.
inline std::string_view WithoutByteOrderMark(std::string_view text) {
    if (text.substr(0, kUtf8ByteOrderMark.size()) == kUtf8ByteOrderMark)
        text.remove_prefix(kUtf8ByteOrderMark.size());
    return text;
}

// Moves `in`, at the start of a text, past a byte order mark; a text without
// one is left where it was.
inline void SkipByteOrderMark(std::istream& in) {
    const std::istream::pos_type start = in.tellg();
    char head[3] = {};
    in.read(head, sizeof head);
    if (in.gcount() == sizeof head && std::string_view(head, sizeof head) == kUtf8ByteOrderMark)
        return;
    in.clear();
    in.seekg(start);
}

} // namespace pellwin
