// The program-wide data of Pellwin and the one conversion that every window
// and the export share.
//
// There is exactly one ModGlobal for a run of the program; the desktop program
// creates it in main() and hands it to the windows, the command-line tool does
// the same. Operations receive it by reference and read and write its items
// directly, under the names below.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pellwin {

// One channel's calibration, as read from the coefficient file.
struct CoeffRec {
    std::string Chan;   // channel number text, two characters, never interpreted
    std::string Desc;   // description, trailing blanks removed
    double a = 0.0;
    double b = 0.0;
    double c = 0.0;
    double d = 0.0;     // fifth-degree (Can/Lan) channels only
    double e = 0.0;
    double f = 0.0;
    std::string Units;
};

inline constexpr int kCoefACount = 63;   // payload A: channels 0..62
inline constexpr int kCoefBCount = 42;   // payload B: channels 0..41
inline constexpr int kFirstCanLanA = 47; // A: 0..46 main, 47..62 Can/Lan
inline constexpr int kFirstCanLanB = 26; // B: 0..25 main, 26..41 Can/Lan
inline constexpr int kMaxChannels = 100; // positions 1..100 of ChanList
inline constexpr int kMaxRecords = 10001;// Records(0..10000)
inline constexpr int kInvalidChannel = 99;        // the marker's number
inline constexpr std::string_view kInvalidChannelText = "63"; // its hex text

// The raw records of one WOD file: recordCount records of recordBytes bytes,
// kept back to back in one buffer and converted only when shown, drawn or
// exported.
class RecordStore {
public:
    int recordBytes() const { return recordBytes_; }
    int size() const { return count_; }
    std::span<const std::uint8_t> record(int k) const {
        return {bytes_.data() + static_cast<std::size_t>(k) * recordBytes_,
                static_cast<std::size_t>(recordBytes_)};
    }
    // Raw sample bytes of channel position j (counted from 1) in record k.
    std::uint8_t low(int k, int j) const { return bytes_[offset(k, j)]; }
    std::uint8_t high(int k, int j) const { return bytes_[offset(k, j) + 1]; }

    // Takes `count` records of `recordBytes` bytes, back to back at the start
    // of `bytes` (which may be longer). The buffer it held before is kept as
    // the spare for the next read, so that reading file after file reuses the
    // same two buffers instead of allocating and clearing new memory.
    void adopt(int recordBytes, std::vector<std::uint8_t>&& bytes, int count) {
        recordBytes_ = recordBytes;
        count_ = count;
        spare_ = std::move(bytes_);
        bytes_ = std::move(bytes);
    }
    // A buffer to read the next file into; give it back with returnSpare()
    // when that read does not complete.
    std::vector<std::uint8_t> takeSpare() { return std::move(spare_); }
    void returnSpare(std::vector<std::uint8_t>&& bytes) { spare_ = std::move(bytes); }

private:
    std::size_t offset(int k, int j) const {
        return static_cast<std::size_t>(k) * recordBytes_ + 2u * static_cast<std::size_t>(j - 1);
    }
    int recordBytes_ = 0;
    int count_ = 0;
    std::vector<std::uint8_t> bytes_;
    std::vector<std::uint8_t> spare_;
};

// Settings of the program's one file dialog. They persist from one use to the
// next: each user sets what it needs and keeps the rest.
struct FileDialogSettings {
    std::string filter;
    std::string initDir;
    std::string fileName;
    bool cancelError = false;
};

struct ModGlobal {
    bool coeffLoaded = false;
    std::array<CoeffRec, kCoefACount> CoefA{};
    std::array<CoeffRec, kCoefBCount> CoefB{};

    bool dataLoaded = false;
    std::string inputFileName;
    std::string headerBytes;              // the 11 header bytes as read
    std::int16_t numChannels = 0;
    std::int16_t collInterval = 0;
    double startTime = 0.0;               // days since 30 Dec 1899
    double stopTime = 0.0;
    std::array<std::string, kMaxChannels + 1> ChanList{}; // 1..numChannels used
    RecordStore Records;                  // 0..recordCount-1 valid
    std::int16_t recordCount = 0;
    std::int16_t currentRecord = 0;
    std::string selectedPayload;          // "A", "B", or empty before start-up
    std::string lineBuffer;               // the export's line under construction
    std::string helpFilePath;
    FileDialogSettings cdDataFile;

    // Coefficient record of channel n in the given payload's table, or
    // nullptr when the table has no such entry (the invalid-channel marker,
    // or a channel above 41 for payload B).
    const CoeffRec* coefficient(std::string_view payload, int n) const;
};

// Channel number named by a channel-list text, read as hexadecimal digits.
// Text that holds no hex digits reads as 0; the marker "63" reads as 99.
int ChannelNumber(std::string_view chanText);

// Channel number as channel-list text: upper-case hex, no leading zeros.
std::string ChannelText(int channel);

// Raw sample of a channel: signed 16-bit, first byte low.
inline int RawSample(std::uint8_t first, std::uint8_t second) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(first | (second << 8)));
}

// Engineering value of one raw sample. Uses the quadratic form for main
// channels and the fifth-degree form for Can/Lan channels of the payload's
// table; the marker "63", and any channel the payload's table does not hold,
// give 0. The result is single precision, rounded to three decimals.
void ConvertChannel(const ModGlobal& g, std::string_view payload, std::string_view chanText,
                    std::uint8_t firstByte, std::uint8_t secondByte, float& result);

// The same conversion with the channel already looked up, for the loops that
// convert a whole file: Resolve once per position, then Convert per sample.
struct ResolvedChannel {
    const CoeffRec* coef = nullptr; // nullptr: converts to 0
    bool fifthDegree = false;
};
ResolvedChannel ResolveChannel(const ModGlobal& g, std::string_view payload, std::string_view chanText);
float ConvertSample(const ResolvedChannel& ch, int x);

// The calibration polynomial of a sample before any rounding, evaluated in
// double precision from the highest power down. Each power of x is computed
// with one rounding at most (x, x^2 and x^3 are exact for 16-bit samples),
// so every term is the coefficient times the real power of x.
inline double EvaluateSample(const ResolvedChannel& ch, int x) {
    const CoeffRec& k = *ch.coef;
    const double dx = x;
    const double x2 = dx * dx;
    if (ch.fifthDegree) {
        const double x3 = x2 * dx;
        return k.a * (x3 * x2) + k.b * (x2 * x2) + k.c * x3 + k.d * x2 + k.e * dx + k.f;
    }
    return k.a * x2 + k.b * dx + k.c;
}

// Rounds a polynomial value as the conversion does: narrowed to single
// precision, rounded to three decimals (half away from zero), narrowed again.
float RoundEngineeringValue(double value);

// Days since 30 December 1899 for a count of seconds since 1 January 1970.
inline double DateFromUnixSeconds(std::int64_t seconds) {
    return 25569.0 + static_cast<double>(seconds) / 86400.0;
}

// Time of record k: startTime + k * (collInterval / 86400), division first.
inline double RecordTime(const ModGlobal& g, int k) {
    return g.startTime + k * (g.collInterval / 86400.0);
}

} // namespace pellwin
