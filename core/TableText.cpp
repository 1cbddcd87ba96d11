/*
 * Turns coefficient texts into UTF-8 CSV fields, builds channel column titles, and writes float
 * values, statistics and row times into caller buffers. Utf8Text scans the whole text as UTF-8
 * first and converts only when that scan fails, mapping each byte as Latin-1. AppendCsvField is
 * the one quoting step that TableTextField and TableColumnName both go through. WriteRowTime
 * builds on WriteIsoTime's text ending in "Z" and on the offset cache in LocalOffsets, which is
 * hit only when consecutive calls fall in the same quarter hour.
 */
#include "TableText.h"

#include "modGlobal.h"

#include <charconv>

namespace pellwin {

namespace {

// The text as UTF-8: valid UTF-8 stays as it is; a text that is not (a
// coefficient file saved in a Windows code page) is read as Latin-1.
std::string Utf8Text(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        // Continuation bytes the lead byte calls for: 110xxxxx gives 1 (0xC3 >> 5 is 6), 1110xxxx
        // gives 2, 11110xxx gives 3; 9 marks a byte that cannot start a character.
        const std::size_t more = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : 9;
        // A sequence cut off by the end of the text fails the check as well.
        if (more == 9 || i + more >= text.size())
            break;
        bool ok = true;
        for (std::size_t k = 1; k <= more; ++k)
            ok = ok && (static_cast<unsigned char>(text[i + k]) >> 6) == 2;
        if (!ok)
            break;
        i += more + 1;
    }
    // Only a scan that reached the end returns the text unchanged.
    if (i == text.size())
        return std::string(text);
    std::string out;
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            out += ch;
        } else {
            // A Latin-1 byte is its own code point, so it becomes two UTF-8 bytes: 0xE9 becomes
            // 0xC3 0xA9.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

} // namespace

void AppendCsvField(std::string& out, std::string_view field) {
    // A field without a comma, quote, CR or LF goes in bare.
    if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
        out += field;
        return;
    }
    out += '"';
    for (const char ch : field) {
        // Each quote is doubled inside the quotes: a"b becomes "a""b".
        if (ch == '"')
            out += '"';
        out += ch;
    }
    out += '"';
}

std::string TableUtf8Text(std::string_view text) {
    return Utf8Text(text);
}

std::string TableTextField(std::string_view text) {
    std::string field;
    AppendCsvField(field, Utf8Text(text));
    return field;
}

std::string ChannelColumnTitle(const ModGlobal& g, std::optional<Payload> payload, int channel) {
    std::string name = ChannelText(channel);
    const CoeffRec* rec = g.coefficient(payload, channel);
    if (!rec) {
        // With no coefficient record, the whole title is replaced, dropping the channel text.
        name = std::string(kInvalidChannelText) + " Error []";
    } else {
        if (!rec->Desc.empty())
            name += " " + Utf8Text(rec->Desc);
        // The units are always bracketed, giving "[]" when they are empty.
        name += " [" + Utf8Text(rec->Units) + "]";
    }
    return name;
}

std::string TableColumnName(const ModGlobal& g, Payload payload, int channel) {
    std::string field;
    AppendCsvField(field, ChannelColumnTitle(g, payload, channel));
    return field;
}

char* WriteTableFloat(char* p, float v) {
    // -0.0f compares equal to 0.0f; storing +0 makes to_chars write "0" and not "-0".
    if (v == 0.0f)
        v = 0.0f;
    // The caller's buffer needs room for 24 characters from p.
    return std::to_chars(p, p + 24, v).ptr;
}

char* WriteRowTime(char* p, std::int64_t seconds, LocalOffsets* local) {
    if (!local)
        return WriteIsoTime(p, seconds);
    const std::int64_t offset = local->at(seconds);
    // The shifted seconds give the local clock time; stepping back one character overwrites
    // WriteIsoTime's "Z" with the offset.
    p = WriteIsoTime(p, seconds + offset) - 1; // over the "Z"
    // Seconds of the offset are dropped. For -19800 seconds, minutes is 330, written as '-', 0, 5,
    // ':', 3, 0, giving "-05:30".
    const std::int64_t minutes = (offset < 0 ? -offset : offset) / 60;
    *p++ = offset < 0 ? '-' : '+';
    *p++ = static_cast<char>('0' + minutes / 600 % 10);
    *p++ = static_cast<char>('0' + minutes / 60 % 10);
    *p++ = ':';
    *p++ = static_cast<char>('0' + minutes % 60 / 10);
    *p++ = static_cast<char>('0' + minutes % 10);
    return p;
}

std::string TableValueText(float value) {
    char text[32];
    return std::string(text, WriteTableFloat(text, value));
}

std::string TableStatisticText(double value) {
    char text[40];
    // Eight decimals in scientific form round to 9 significant digits; 0.30000000000000004 becomes
    // "3.00000000e-01", reads back as 0.3 and is written "0.3".
    const auto rounded = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, 8);
    double r = 0.0;
    std::from_chars(text, rounded.ptr, r, std::chars_format::scientific);
    if (r == 0.0)
        r = 0.0;
    return std::string(text, std::to_chars(text, text + sizeof text, r).ptr);
}

} // namespace pellwin
