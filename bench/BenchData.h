// The full-capacity input of the benchmarks: a coefficient file with
// calibrations of realistic size for both payloads, and a WOD file of 100
// channels and 10001 records (about 2 MB) with samples from a fixed seed.
#pragma once

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>

namespace benchdata {

inline constexpr int kChannels = 100;
inline constexpr int kRecords = 10001;
inline constexpr std::int32_t kStart = 990662400; // 24 May 2001 00:00:00
inline constexpr std::uint16_t kInterval = 60;

namespace detail {

inline void Place(std::string& line, int column, int length, const std::string& text) {
    const auto start = static_cast<std::size_t>(column - 1);
    if (line.size() < start + static_cast<std::size_t>(length))
        line.resize(start + static_cast<std::size_t>(length), ' ');
    line.replace(start, text.size() < static_cast<std::size_t>(length) ? text.size() : static_cast<std::size_t>(length),
                 text.substr(0, static_cast<std::size_t>(length)));
}

inline std::string Number(const char* format, double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, v);
    return buf;
}

inline std::string ChanField(int channel) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%2X", channel);
    return buf;
}

inline std::string MainLine(int channel, const char* prefix) {
    std::string line;
    Place(line, 1, 2, ChanField(channel));
    Place(line, 7, 14, std::string(prefix) + " main " + std::to_string(channel));
    Place(line, 22, 12, Number("%.8f", -0.02678961 + 0.37 * channel));   // c
    Place(line, 35, 11, Number("%.9f", 0.001451748 * (channel + 1)));    // b
    Place(line, 47, 11, Number("%.4E", 1.2809E-09 * (channel % 7 + 1))); // a
    Place(line, 59, 10, "V");
    return line;
}

inline std::string CanLanLine(int channel, const char* prefix) {
    std::string line;
    Place(line, 1, 2, ChanField(channel));
    Place(line, 7, 14, std::string(prefix) + " canlan " + std::to_string(channel));
    Place(line, 22, 16, Number("%.6E", 1.5E-22));                   // a
    Place(line, 39, 14, Number("%.6E", -2.25E-17));                 // b
    Place(line, 54, 14, Number("%.6E", 3.125E-13));                 // c
    Place(line, 69, 11, Number("%.4E", -1.75E-09));                 // d
    Place(line, 81, 11, Number("%.6f", 0.0125));                    // e
    Place(line, 93, 9, Number("%.3f", 20.0 + channel));             // f
    Place(line, 103, 6, "degC");
    return line;
}

} // namespace detail

// Appends `v` as two little-endian bytes, as a WOD file holds its samples.
inline void AppendLe16(std::string& b, std::uint16_t v) {
    b.push_back(static_cast<char>(v & 0xFF));
    b.push_back(static_cast<char>(v >> 8));
}

// Appends the 11-byte header of a WOD file: start and stop time in seconds
// since 1970 (signed 32-bit, little-endian), the collection interval and
// the channel count. The channel table follows it.
inline void AppendWodHeader(std::string& b, std::int32_t start, std::int32_t stop, int interval, int channels) {
    for (const std::int32_t time : {start, stop})
        for (int i = 0; i < 4; ++i)
            b.push_back(static_cast<char>(static_cast<std::uint32_t>(time) >> (8 * i) & 0xFF));
    AppendLe16(b, static_cast<std::uint16_t>(interval));
    b.push_back(static_cast<char>(channels));
}

// 109 lines: a title, payload A main and Can/Lan, payload B main and Can/Lan.
inline std::string CoefficientText() {
    std::string text = "Rudak coefficients\r\n";
    for (int n = 0; n <= 46; ++n)
        text += detail::MainLine(n, "A") + "\r\n";
    text += "Rudak A Can/Lan\r\n";
    for (int n = 47; n <= 62; ++n)
        text += detail::CanLanLine(n, "A") + "\r\n";
    text += "Rudak B\r\n";
    for (int n = 0; n <= 25; ++n)
        text += detail::MainLine(n, "B") + "\r\n";
    text += "Rudak B Can/Lan\r\n";
    for (int n = 26; n <= 41; ++n)
        text += detail::CanLanLine(n, "B") + "\r\n";
    return text;
}

// Header, channel table (position i measures channel (i - 1) mod 63, all
// valid for payload A) and 10001 records. The stop time lies half an interval
// after the last record's slot, so the expected count is 10001 and the export
// asks no question.
inline std::string WodBytes() {
    std::string b;
    AppendWodHeader(b, kStart, kStart + kRecords * kInterval + kInterval / 2, kInterval, kChannels);
    for (int i = 0; i < kChannels; ++i)
        b.push_back(static_cast<char>(i % 63));
    std::uint32_t state = 12345;
    b.reserve(b.size() + static_cast<std::size_t>(kRecords) * kChannels * 2);
    for (int k = 0; k < kRecords; ++k)
        for (int i = 0; i < kChannels; ++i) {
            state = state * 1664525u + 1013904223u;
            // A slow wave per channel plus noise, as telemetry looks.
            const int sample = static_cast<int>((k * (i + 3)) % 4096) * 8 - 16384 + static_cast<int>(state >> 22);
            AppendLe16(b, static_cast<std::uint16_t>(static_cast<std::int16_t>(sample)));
        }
    return b;
}

// File `index` of a generated archive: the full-capacity file with its start
// and stop times moved so that each file begins where the one before ended,
// with a day without files after every thirtieth (gaps to draw).
inline void MoveToArchiveSlot(std::string& wod, int index) {
    const std::int64_t length = static_cast<std::int64_t>(kRecords) * kInterval;
    const auto start = static_cast<std::uint32_t>(kStart + index * length + (index / 30) * 86400);
    const auto stop = static_cast<std::uint32_t>(start + static_cast<std::uint32_t>(length) + kInterval / 2);
    for (int b = 0; b < 4; ++b) {
        wod[static_cast<std::size_t>(b)] = static_cast<char>(start >> (8 * b) & 0xFF);
        wod[static_cast<std::size_t>(4 + b)] = static_cast<char>(stop >> (8 * b) & 0xFF);
    }
}

inline bool WriteFile(const std::string& path, const std::string& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

} // namespace benchdata
