// Reads WOD files into the lines of a trend: the headers first, so that each
// line's samples of all the files read together go into one block, then the
// records, on two threads when there is enough to read, each summarised as
// it arrives.
#pragma once

#include "Channels.h"
#include "TrendLines.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pellwin {

class TrendLoader {
public:
    // The lines whose samples are read; they must outlive the loader and
    // keep the memory of what it reads. New files must fit `payload`. The
    // summaries hold the means and spreads of their blocks with `statistics`.
    // The two reading threads read through `readRooms`, which outlive the
    // loader: kept from one loader to the next, a tick of one more channel
    // does not take a megabyte of fresh memory from the system each time.
    TrendLoader(std::vector<TrendLine*> lines, Payload payload, bool statistics,
                std::array<std::vector<std::uint8_t>, 2>& readRooms);
    ~TrendLoader();
    TrendLoader(const TrendLoader&) = delete;
    TrendLoader& operator=(const TrendLoader&) = delete;

    // Opens a file new to the trend and reads its header. False, the reason
    // added to `problems`, when it cannot be opened, its header is refused or
    // its channel table does not fit the payload.
    bool addNew(const std::string& path, std::vector<TrendProblem>& problems);
    // A file of the trend (`index` in its files) to read for the lines; it
    // is opened and its header read again when read, and when that differs
    // from `file` nothing is read and the result says it changed.
    void addKnown(const TrendFile& file, std::size_t index);

    // The file at `path` as its header describes it now, its records
    // counted from its size; nullopt when it cannot be opened or its header
    // is refused.
    static std::optional<TrendFile> describe(const std::string& path);
    std::size_t size() const;

    struct Result {
        TrendFile file;               // as its header describes it, with the records read
        std::size_t index = 0;        // for a file of the trend
        bool known = false;
        bool changed = false;         // a file of the trend whose header or size changed
        std::string error;            // why nothing was read, or why the reading stopped
        // For the lines that hold its channels (indexes into the loader's
        // lines), the samples read; empty for a new file left out.
        std::vector<std::pair<std::size_t, TrendRun>> runs;
    };
    // Reads every file given, in the order given. The lines take the blocks
    // that hold the samples and summaries; the runs in the results point
    // into them.
    std::vector<Result> read();

private:
    struct Job;
    std::vector<TrendLine*> lines_;
    Payload payload_;
    bool statistics_;
    std::array<std::vector<std::uint8_t>, 2>* readRooms_;
    std::vector<Job> jobs_;
};

} // namespace pellwin
