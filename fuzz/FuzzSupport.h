// Shared pieces of the fuzz targets: a scratch folder in memory, a Host whose
// answers come from the input, synthetic coefficient tables and a check that
// stops the run with a message when an invariant breaks.
#pragma once

#include "Export.h"
#include "Host.h"
#include "WodReader.h"
#include "modGlobal.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace pellwin::fuzz {

#define FUZZ_CHECK(cond)                                                                   \
    do {                                                                                   \
        if (!(cond)) {                                                                     \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
            std::abort();                                                                  \
        }                                                                                  \
    } while (0)

// A folder of this process in /dev/shm (or /tmp), made once and removed
// when the process ends normally.
inline std::string& ScratchDirPath() {
    static std::string dir;
    return dir;
}
inline const std::string& ScratchDir() {
    std::string& dir = ScratchDirPath();
    if (dir.empty()) {
        const std::string base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        dir = base + "/pellwin-fuzz-" + std::to_string(getpid());
        mkdir(dir.c_str(), 0700);
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(ScratchDirPath(), ec);
        });
    }
    return dir;
}

inline bool WriteWholeFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = (size == 0 || std::fwrite(data, 1, size, f) == size);
    return std::fclose(f) == 0 && ok;
}

inline std::string ReadWholeFile(const std::string& path) {
    std::string out;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return out;
    char buf[65536];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        out.append(buf, n);
    std::fclose(f);
    return out;
}

// Takes bytes from the front of the input; zero once it runs out.
class Bytes {
public:
    Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::uint8_t next() { return pos_ < size_ ? data_[pos_++] : 0; }
    template <std::size_t N>
    std::array<std::uint8_t, N> take() {
        std::array<std::uint8_t, N> bytes{};
        for (std::uint8_t& b : bytes)
            b = next();
        return bytes;
    }
    const std::uint8_t* rest() const { return data_ + pos_; }
    std::size_t restSize() const { return size_ - pos_; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

// Writes the rest of the input as the file `name` of the scratch folder; its
// path, or an empty text when it could not be written.
inline std::string WriteRest(const Bytes& in, const std::string& name) {
    const std::string path = ScratchDir() + "/" + name;
    return WriteWholeFile(path, in.rest(), in.restSize()) ? path : std::string();
}

// Answers every question from a pattern of bits: bit i of `pattern` answers
// the i-th question (1 = Yes/OK), the pattern repeating every 8 questions.
// It checks the running counts and may change the WOD file once the reader
// has read the header, as a file that changes on disk would.
class FuzzHost : public Host, public ReadProgress {
public:
    std::uint8_t pattern = 0xFF;
    int questions = 0;
    int notices = 0;
    int lastReadCount = 0;
    int lastWriteCount = 0;
    std::string path;          // file to change, when `change` is set
    int change = 0;            // 0 none, 1 cut to `changeTo` bytes, 2 append `changeTo` bytes
    std::size_t changeTo = 0;
    bool changed = false;

    void notify(const Message& m) override {
        FUZZ_CHECK(!m.text.empty());
        FUZZ_CHECK(!m.title.empty());
        ++notices;
    }
    bool acceptChannelMismatch(const ChannelMismatch& q) override {
        FUZZ_CHECK(q.position >= 1 && q.position <= kMaxChannels);
        FUZZ_CHECK(q.channel >= 0 && q.channel <= 255);
        FUZZ_CHECK(q.payload == Payload::A || q.payload == Payload::B);
        return nextAnswer();
    }
    bool acceptRecordCount(const RecordCountMismatch& q) override {
        FUZZ_CHECK(!q.expected || *q.expected != q.actual);
        return nextAnswer();
    }
    bool nextAnswer() { return (pattern >> (questions++ % 8)) & 1; }
    // Running counts go up by one, from 1.
    static void Count(int& last, int count) {
        FUZZ_CHECK(count == last + 1);
        FUZZ_CHECK(count <= kMaxRecords);
        last = count;
    }
    void recordsRead(int count) override { Count(lastReadCount, count); }
    RecordCounter writeCounter() {
        return [this](int count) { Count(lastWriteCount, count); };
    }
    // The moment between reading the channel table and reading the records.
    void headerRead(const WodFileInfo&) override {
        if (change == 0 || changed || path.empty())
            return;
        changed = true;
        if (change == 1) {
            FUZZ_CHECK(truncate(path.c_str(), static_cast<off_t>(changeTo)) == 0);
        } else {
            std::FILE* f = std::fopen(path.c_str(), "ab");
            FUZZ_CHECK(f != nullptr);
            for (std::size_t i = 0; i < changeTo; ++i)
                std::fputc(static_cast<int>(i * 37 & 0xFF), f);
            std::fclose(f);
        }
    }
};

// Coefficient tables with real-looking descriptions and units. `scale`
// spreads the coefficients from tiny to beyond single precision, so the
// conversion meets overflow, NaN and rounding edges.
inline void FillCoefficients(ModGlobal& g, std::uint8_t scale) {
    const double k = std::pow(10.0, static_cast<int>(scale % 64) - 24);
    auto fill = [&](CoeffRec& r, int n, bool canLan) {
        r.Chan = ChannelText(n);
        r.Desc = "Chan " + std::to_string(n);
        r.Units = canLan ? "V" : "degC";
        r.a = k * ((n % 7) - 3);
        r.b = k * 0.5;
        r.c = (scale & 0x80) ? -k : 1.25;
        if (canLan) {
            r.d = k * 2;
            r.e = -k;
            r.f = (scale & 0x40) ? 1e300 : 0.5;
        }
    };
    for (int n = 0; n < kCoefACount; ++n)
        fill(g.CoefA[static_cast<std::size_t>(n)], n, n >= kFirstCanLanA);
    for (int n = 0; n < kCoefBCount; ++n)
        fill(g.CoefB[static_cast<std::size_t>(n)], n, n >= kFirstCanLanB);
    g.coeffLoaded = true;
}

// The invariants of a completed read.
inline void CheckLoaded(const ModGlobal& g) {
    FUZZ_CHECK(g.dataLoaded);
    FUZZ_CHECK(g.numChannels >= 0 && g.numChannels <= kMaxChannels);
    FUZZ_CHECK(g.collInterval >= 1);
    FUZZ_CHECK(g.recordCount >= 0 && g.recordCount <= kMaxRecords);
    FUZZ_CHECK(g.Records.size() == g.recordCount);
    FUZZ_CHECK(g.Records.recordBytes() == 2 * g.numChannels);
    FUZZ_CHECK(g.headerBytes.size() == 11);
    for (int j = 1; j <= g.numChannels; ++j) {
        const std::string& t = g.ChanList[static_cast<std::size_t>(j)];
        FUZZ_CHECK(!t.empty() && t.size() <= 2);
        const int n = ChannelNumber(t);
        FUZZ_CHECK(n == kInvalidChannel || (n >= 0 && n < kCoefACount));
        if (g.selectedPayload == "B")
            FUZZ_CHECK(n == kInvalidChannel || n < kCoefBCount);
    }
}

// Reads the WOD file `path` into `g`, with the coefficient tables of `scale`
// and payload B or A, every question answered Yes. True when the read
// completed, its invariants then checked.
inline bool LoadWod(ModGlobal& g, const std::string& path, std::uint8_t scale, bool payloadB) {
    FillCoefficients(g, scale);
    g.selectedPayload = payloadB ? "B" : "A";
    FuzzHost reader;
    if (ReadWodFile(g, path, reader, reader).outcome != ReadOutcome::Completed)
        return false;
    CheckLoaded(g);
    return true;
}

} // namespace pellwin::fuzz
