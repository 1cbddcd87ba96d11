/*
 * Converts channel numbers to and from hexadecimal channel-list text. Reading stops at the first
 * character that is not a hex digit, so "3E" and "3Ex" both give 62.
 */
#include "Channels.h"

#include <charconv>

namespace pellwin {

int ChannelNumber(std::string_view chanText) {
    int value = 0;
    for (char ch : chanText) {
        int digit;
        if (ch >= '0' && ch <= '9') digit = ch - '0';
        else if (ch >= 'A' && ch <= 'F') digit = ch - 'A' + 10;
        else if (ch >= 'a' && ch <= 'f') digit = ch - 'a' + 10;
        else break;
        value = value * 16 + digit;
        // The check runs after each digit, so "10000" (65536) returns -1 before int can overflow.
        if (value > 0xFFFF)
            return -1; // no channel has such a number
    }
    return value;
}

std::string ChannelText(int channel) {
    char buf[16];
    auto res = std::to_chars(buf, buf + sizeof buf, channel, 16);
    std::string s(buf, res.ptr);
    for (char& ch : s)
        if (ch >= 'a' && ch <= 'f') ch = static_cast<char>(ch - 'a' + 'A');
    return s;
}

} // namespace pellwin
