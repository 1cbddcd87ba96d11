// The program-wide data of Pellwin.
//
// There is exactly one ModGlobal for a run of the program; the desktop program
// creates it in main() and hands it to the windows, the command-line tool does
// the same. Operations receive it by reference and read and write its items
// directly, under the names below.
#pragma once

#include "Channels.h"
#include "DateConversion.h"
#include "LimitsTable.h"
#include "RecordStore.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pellwin {

inline constexpr int kMaxChannels = 100; // positions 1..100 of ChanList
inline constexpr int kMaxRecords = 10001;// Records(0..10000)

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
    LimitsTable limits;                   // empty without a limits file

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
    std::string selectedPayload;          // "A", "B", or empty before start-up (PayloadText)
    std::string lineBuffer;               // the export's line under construction
    std::string helpFilePath;
    FileDialogSettings cdDataFile;

    // The selected payload as a type; none before start-up has chosen one.
    std::optional<Payload> payload() const { return ParsePayload(selectedPayload); }

    // Coefficient record of channel n in the given payload's table, or
    // nullptr when the table has no such entry (the invalid-channel marker,
    // or a channel above 41 for payload B) or no payload is given.
    const CoeffRec* coefficient(std::optional<Payload> payload, int n) const;
};

// Time of record k of the loaded file.
inline double RecordTime(const ModGlobal& g, int k) {
    return RecordTime(g.startTime, g.collInterval, k);
}

} // namespace pellwin
