// Many WOD files on one time axis: the files' headers, the raw samples of the
// channels chosen for drawing, and for each of those channels a
// multi-resolution summary of its engineering values, so that any stretch of
// time can be drawn as one minimum/maximum pair per pixel column without
// looking at every record. The archive keeps the files and lines; the loader
// (TrendLoader) reads them, the summary (TrendSummary) condenses them and
// the queries (TrendQuery) answer the drawing.
#pragma once

#include "TrendLines.h"
#include "TrendQuery.h"
#include "TrendSummary.h"
#include "modGlobal.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pellwin {

class TrendLoader;

class TrendArchive {
public:
    // The coefficient tables of `g` are used for every conversion; `g` must
    // outlive the archive.
    TrendArchive(const ModGlobal& g, Payload payload);

    // Adds WOD files. A file that cannot be read, whose header the reader
    // refuses or whose channel table holds a channel the payload does not
    // have is reported and left out; the others are added. A file already in
    // the archive, under whatever path, is not added twice; but when it has
    // changed since it was added (header, channel table, size, or another
    // file now at its path) it is read again as a new file, and a problem
    // marked `changed` says so. The samples of the chosen channels are read
    // at once.
    std::vector<TrendProblem> addFiles(const std::vector<std::string>& paths);
    // The same, where a held file is read again also when it has been
    // written since it was read, with the same header and size (written
    // over in place): File > Reload.
    std::vector<TrendProblem> reloadFiles(const std::vector<std::string>& paths);
    void clear();
    // Files in time order (start time, then path). Records of one moment in
    // several files count once, from the earliest of them in this order
    // (SameMoment.h): the lines, statistics and readouts leave the others out.
    const std::vector<TrendFile>& files() const { return files_; }
    // Where files hold different values for one moment in a channel drawn,
    // as of the last change of files or channels.
    const std::vector<Disagreement>& disagreements() const { return disagreements_; }

    // Channel numbers that the files hold and the payload's table describes,
    // in ascending order.
    std::vector<int> availableChannels() const;

    // The channels to draw, in drawing order. Samples of channels chosen
    // before are kept; those of new ones are read from the files. A file that
    // can no longer be read gives a problem, and the new lines have no data
    // there. A file that has changed since it was added is read again as a
    // new file, for every line, and a problem marked `changed` says so.
    std::vector<TrendProblem> setChannels(const std::vector<int>& channels);
    const std::vector<int>& channels() const { return channels_; }

    // Another payload's coefficient table: the summaries are built anew.
    void setPayload(Payload payload);
    Payload payload() const { return payload_; }

    // Time of the first and the last record of all files; nullopt without
    // records.
    std::optional<std::pair<std::int64_t, std::int64_t>> timeSpan() const { return TimeSpanOf(files_); }

    // Minimum and maximum of each column of the view for line `line` (an
    // index into channels()); of the files whose `onlyFiles` entry is true
    // where it is given.
    TrendEnvelope envelope(std::size_t line, const TrendView& view, const std::vector<bool>* onlyFiles = nullptr) const;

    // Of each file holding line `line`, the record nearest to `seconds` when
    // one lies within half the file's interval of it; in file order.
    std::vector<TrendSample> samplesNear(std::size_t line, double seconds) const;

    // The statistics of line `line` over the records at times t with
    // from <= t <= to; without `spread` only the samples and the extremes
    // with their times.
    TrendStatistics statistics(std::size_t line, double from, double to, bool spread = true) const;

    // Whether the lines keep the means and spreads of their blocks of
    // samples, which make statistics() quick over any range: worked out now
    // for the samples held, and as files and channels are read. Without them
    // statistics() goes through every sample of the range; the samples, the
    // extremes and everything drawn are as quick either way. Kept unless
    // told otherwise.
    void keepStatistics(bool keep);
    bool statisticsKept() const { return keepStatistics_; }

    // The record of line `line` nearest to `seconds`, when one lies within
    // half an interval of it (the earlier file on a tie).
    std::optional<TrendSample> valueAt(std::size_t line, double seconds) const;

    // Bytes held for samples and summaries.
    std::size_t memoryBytes() const;

private:
    std::vector<TrendProblem> addFiles(const std::vector<std::string>& paths, bool byWriteTime);
    void readBatch(TrendLoader& loader, std::vector<TrendProblem>& problems);
    std::vector<TrendLine*> allLines();
    TrendLoader newLoader(std::vector<TrendLine*> lines);
    std::optional<std::size_t> heldFile(const std::string& path, const std::optional<FileIdentity>& identity) const;
    void removeFiles(const std::vector<std::size_t>& indexes);
    void readAgain(std::vector<std::size_t> indexes, std::vector<TrendProblem>& problems);
    std::vector<TrendProblem> readSamples(const std::vector<TrendLine*>& lines);
    void sortFiles();
    void markSameMoments();
    void noteDisagreements(std::size_t later, const std::vector<std::pair<std::size_t, IndexSpan>>& shared);
    void rebuildSummaries(TrendLine& line) const;
    LineConversion conversionOf(int channel) const;

    const ModGlobal* g_;
    Payload payload_;
    std::vector<TrendFile> files_;
    std::vector<int> channels_;
    std::vector<TrendLine> lines_;          // parallel to channels_
    std::vector<Disagreement> disagreements_;
    bool keepStatistics_ = true;
    std::array<std::vector<std::uint8_t>, 2> readRooms_; // records are read through them
    std::shared_ptr<TableRoom> tableRoom_ = std::make_shared<TableRoom>(); // the lines' conversion tables
};

} // namespace pellwin
