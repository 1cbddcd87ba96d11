/*
 * Keeps WOD files on one time axis together with, for each chosen channel, a line of runs: each
 * run holds one file's raw samples and their summary. Each run points to its file by index into
 * files_. So every step that drops or reorders files (removeFiles, sortFiles) must renumber
 * run.file, and every change of files or channels ends with markSameMoments. File loading goes
 * through a TrendLoader: files are queued, then read() yields per-file results that readBatch or
 * readSamples fold into files_ and the lines. Queries on the drawn lines are passed on to the
 * TrendQuery functions with files_ and the line.
 */
#include "Trend.h"

#include "Conversion.h"
#include "FileIo.h"
#include "SideBySide.h"
#include "TrendLoader.h"

#include <algorithm>
#include <numeric>
#include <set>
#include <unordered_set>

namespace pellwin {

TrendArchive::TrendArchive(const ModGlobal& g, Payload payload) : g_(&g), payload_(payload) {}

LineConversion TrendArchive::conversionOf(int channel) const {
    // The table is built from the channel's coefficients for the current payload; tableRoom_ is
    // shared by all lines' tables.
    return LineConversion(ResolveChannel(*g_, payload_, ChannelText(channel)), tableRoom_);
}

std::vector<TrendLine*> TrendArchive::allLines() {
    std::vector<TrendLine*> lines;
    for (TrendLine& line : lines_)
        lines.push_back(&line);
    return lines;
}

TrendLoader TrendArchive::newLoader(std::vector<TrendLine*> lines) {
    return TrendLoader(std::move(lines), payload_, keepStatistics_, readRooms_);
}

namespace {

// Room in `items` for `count`, growing at least twice over, so that files
// added a few at a time still cost one copy each on average.
template <class T>
void ReserveFor(std::vector<T>& items, std::size_t count) {
    // Growth never below double: with capacity 100, asking for 101 reserves 200, and asking for
    // 250 reserves 250.
    if (count > items.capacity())
        items.reserve(std::max(count, 2 * items.capacity()));
}

std::string ChangedText(const std::string& path) {
    return "The file " + path + " has changed since it was added; it was read again as it is now.";
}

} // namespace

std::optional<std::size_t> TrendArchive::heldFile(const std::string& path,
                                                  const std::optional<FileIdentity>& identity) const {
    // Returns the first file that matches by path or by identity; the identity is compared only
    // when the new path has one.
    for (std::size_t i = 0; i < files_.size(); ++i)
        if (files_[i].path == path || (identity && files_[i].identity == identity))
            return i;
    return std::nullopt;
}

std::vector<TrendProblem> TrendArchive::addFiles(const std::vector<std::string>& paths) {
    return addFiles(paths, false);
}

std::vector<TrendProblem> TrendArchive::reloadFiles(const std::vector<std::string>& paths) {
    return addFiles(paths, true);
}

// Reads one batch whenever the loader holds `batch` queued files, and a last batch at the end.
// Files that are already held and have changed are collected and then replaced by readAgain.
// readAgain sorts the files itself, so sortFiles runs here only when nothing changed and files
// were added.
std::vector<TrendProblem> TrendArchive::addFiles(const std::vector<std::string>& paths, bool byWriteTime) {
    // Files are read in batches: the headers first, so that each line's
    // samples of the whole batch go into one block, then the records.
    // At most 256 files open at once, fewer when the system allows this
    // process fewer.
    const std::size_t batch = FilesLeftToOpen(256);
    std::vector<TrendProblem> problems;
    TrendLoader loader = newLoader(allLines());
    // These sets grow as paths are queued, so a path or identity repeated within `paths` is
    // skipped like a held one.
    const std::size_t before = files_.size();
    // The files held or taken, by path and by identity.
    std::unordered_set<std::string> names;
    std::set<FileIdentity> identities;
    for (const TrendFile& f : files_) {
        names.insert(f.path);
        if (f.identity)
            identities.insert(*f.identity);
    }
    std::vector<std::size_t> changed;
    for (const std::string& path : paths) {
        const std::optional<FileIdentity> identity = IdentityOf(path);
        if (names.count(path) || (identity && identities.count(*identity))) {
            // Held already, or taken earlier in this list; a held file that
            // is no longer what it was is read again.
            const auto held = heldFile(path, identity);
            // A queued-but-not-yet-held duplicate has no index and is just skipped; `changed`
            // stays free of repeats so readAgain never removes one file twice.
            if (held && std::find(changed.begin(), changed.end(), *held) == changed.end()) {
                const auto now = TrendLoader::describe(path);
                // Changed when it can no longer be described, when the header, channel table or
                // size no longer match (sameAs), or, for a reload only, when its write time
                // differs.
                if (!now || !files_[*held].sameAs(*now) || (byWriteTime && files_[*held].modified != now->modified))
                    changed.push_back(*held);
            }
            continue;
        }
        // Only files the loader accepts are recorded, so a file refused now may be tried again
        // later in the list under another path.
        if (loader.addNew(path, problems)) {
            names.insert(path);
            if (identity)
                identities.insert(*identity);
        }
        if (loader.size() >= batch)
            readBatch(loader, problems);
    }
    readBatch(loader, problems);
    if (!changed.empty())
        readAgain(std::move(changed), problems);
    else if (files_.size() != before)
        sortFiles();
    markSameMoments();
    return problems;
}

void TrendArchive::removeFiles(const std::vector<std::size_t>& indexes) {
    // Repeated indexes are harmless: they just set the same flag again.
    std::vector<bool> gone(files_.size(), false);
    for (std::size_t i : indexes)
        gone[i] = true;
    std::vector<std::size_t> newIndex(files_.size());
    std::vector<TrendFile> kept;
    for (std::size_t i = 0; i < files_.size(); ++i)
        if (!gone[i]) {
            newIndex[i] = kept.size();
            kept.push_back(std::move(files_[i]));
        }
    files_ = std::move(kept);
    for (TrendLine& line : lines_) {
        // Runs of removed files go first, so the newIndex entries of removed files, which are
        // never set, are never read.
        std::erase_if(line.runs, [&](const TrendRun& run) { return gone[run.file]; });
        for (TrendRun& run : line.runs)
            run.file = newIndex[run.file];
    }
}

void TrendArchive::readAgain(std::vector<std::size_t> indexes, std::vector<TrendProblem>& problems) {
    // The files are taken out, samples and all, and added again as they are
    // now: for every line, with the header they have now.
    std::vector<std::string> paths;
    // The paths are copied before removeFiles, because the indexes no longer name these files
    // afterwards.
    for (std::size_t i : indexes)
        paths.push_back(files_[i].path);
    removeFiles(indexes);
    TrendLoader loader = newLoader(allLines());
    for (const std::string& path : paths) {
        // The `changed` problem is recorded before reading, so it stays even when the file now
        // fails and the loader adds its own problem.
        problems.push_back({path, ChangedText(path), true});
        loader.addNew(path, problems);
    }
    readBatch(loader, problems);
    sortFiles();
}

void TrendArchive::readBatch(TrendLoader& loader, std::vector<TrendProblem>& problems) {
    std::vector<TrendLoader::Result> results = loader.read();
    // Each line's runs grow once, not by doubling: with many lines and files
    // the copies took fresh memory a page at a time.
    std::vector<std::size_t> added(lines_.size(), 0);
    for (const TrendLoader::Result& result : results)
        for (const auto& run : result.runs)
            ++added[run.first];
    for (std::size_t i = 0; i < lines_.size(); ++i)
        ReserveFor(lines_[i].runs, lines_[i].runs.size() + added[i]);
    ReserveFor(files_, files_.size() + results.size());
    for (TrendLoader::Result& result : results) {
        if (!result.error.empty()) {
            // A failed file is not added; its runs are dropped with it.
            problems.push_back({result.file.path, std::move(result.error)});
            continue;
        }
        // The file's index is its place at the end of files_, taken before the push, so its runs
        // point to it.
        const std::size_t index = files_.size();
        files_.push_back(std::move(result.file));
        for (auto& [line, run] : result.runs) {
            run.file = index;
            lines_[line].runs.push_back(std::move(run));
        }
    }
}

void TrendArchive::sortFiles() {
    // Time order: start time, then path; the runs follow their files.
    std::vector<std::size_t> order(files_.size());
    std::iota(order.begin(), order.end(), 0);
    // A stable sort on start time, then path; equal keys keep their current order.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const TrendFile& fa = files_[a];
        const TrendFile& fb = files_[b];
        return fa.startSeconds != fb.startSeconds ? fa.startSeconds < fb.startSeconds : fa.path < fb.path;
    });
    std::vector<std::size_t> newIndex(files_.size());
    std::vector<TrendFile> sorted;
    sorted.reserve(files_.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        // newIndex maps an old file index to its new place; for example order {2,0,1} gives
        // newIndex[2]=0, newIndex[0]=1, newIndex[1]=2.
        newIndex[order[i]] = i;
        sorted.push_back(std::move(files_[order[i]]));
    }
    files_ = std::move(sorted);
    for (TrendLine& line : lines_) {
        for (TrendRun& run : line.runs)
            run.file = newIndex[run.file];
        // Each line holds at most one run per file (runOf in noteDisagreements relies on this), so
        // sorting by file index puts the runs in file order.
        std::sort(line.runs.begin(), line.runs.end(), [](const TrendRun& a, const TrendRun& b) { return a.file < b.file; });
    }
}

namespace {

RecordTimes TimesOf(const TrendFile& f) {
    return {f.startSeconds, f.interval, f.recordCount};
}

} // namespace

void TrendArchive::markSameMoments() {
    // For each file, the records of moments that an earlier file holds, and
    // which earlier file shares each stretch. Files that begin after every
    // earlier file has ended (nearly always) are passed with one comparison.
    disagreements_.clear();
    std::vector<std::vector<IndexSpan>> shadows(files_.size());
    // `reach` is the latest last-record time of the earlier files that have records. If A holds
    // 0..3600 and B starts at 7200, then 3600 < 7200, so B needs no comparison with earlier files.
    std::int64_t reach = INT64_MIN;
    for (std::size_t b = 0; b < files_.size(); ++b) {
        // A file without records shadows nothing and does not move `reach`.
        if (files_[b].recordCount <= 0)
            continue;
        if (reach >= files_[b].startSeconds) {
            std::vector<std::pair<std::size_t, IndexSpan>> shared;
            for (std::size_t a = 0; a < b; ++a) {
                std::vector<IndexSpan> spans;
                SharedMoments(TimesOf(files_[a]), TimesOf(files_[b]), spans);
                for (const IndexSpan& span : spans)
                    shared.push_back({a, span});
                shadows[b].insert(shadows[b].end(), spans.begin(), spans.end());
            }
            // Spans from several earlier files may overlap; they are joined into one set of record
            // ranges of file b.
            JoinSpans(shadows[b]);
            if (!shared.empty())
                noteDisagreements(b, shared);
        }
        reach = std::max(reach, files_[b].lastSeconds());
    }
    for (TrendLine& line : lines_)
        for (TrendRun& run : line.runs)
            run.shadowed = shadows[run.file];
}

void TrendArchive::noteDisagreements(std::size_t later, const std::vector<std::pair<std::size_t, IndexSpan>>& shared) {
    // Each record of `later` is compared with the record of the first file
    // that holds its moment, the one that counts (`shared` comes in file
    // order).
    const TrendFile& fb = files_[later];
    // One flag per record of `later`. Because `shared` comes in file order, a record is compared
    // only with the earliest file that holds its moment; later overlaps of the same record are
    // skipped.
    std::vector<bool> compared(static_cast<std::size_t>(fb.recordCount), false);
    DisagreementLog log;
    for (const TrendLine& line : lines_) {
        // Maps each file to this line's run; files without the channel stay null.
        std::vector<const TrendRun*> runOf(files_.size(), nullptr);
        for (const TrendRun& run : line.runs)
            runOf[run.file] = &run;
        const TrendRun* rb = runOf[later];
        // A line that `later` does not hold has nothing to compare.
        if (!rb)
            continue;
        std::fill(compared.begin(), compared.end(), false);
        for (const auto& [a, span] : shared) {
            const TrendFile& fa = files_[a];
            const TrendRun* ra = runOf[a];
            for (std::int64_t k = span.from; k < span.to; ++k) {
                const auto kk = static_cast<std::size_t>(k);
                if (compared[kk])
                    continue;
                compared[kk] = true;
                const std::int64_t t = fb.startSeconds + k * fb.interval;
                // Record index in the earlier file for moment t. For example, fb starting at 600
                // with interval 60 gives t = 900 for k = 5; fa starting at 0 with interval 30 then
                // gives j = 30.
                const auto j = static_cast<std::size_t>((t - fa.startSeconds) / fa.interval);
                // The raw values are compared, and both indexes are checked against the run sizes.
                // A file with no run in this line is marked compared but logs nothing.
                if (ra && j < ra->raw.size() && kk < rb->raw.size() && ra->raw[j] != rb->raw[kk])
                    log.note(fa.path, fb.path, t, line.channel);
            }
        }
    }
    disagreements_.insert(disagreements_.end(), log.items().begin(), log.items().end());
}

// Only the data goes; the chosen channels, their lines and conversion tables, and the payload
// stay, ready for new files.
void TrendArchive::clear() {
    files_.clear();
    disagreements_.clear();
    for (TrendLine& line : lines_) {
        line.runs.clear();
        line.blocks.clear();
        line.summaryBlocks.clear();
        line.statisticsBlocks.clear();
    }
}

std::vector<int> TrendArchive::availableChannels() const {
    // One flag per channel number 0..255, indexed by the numbers in the files' channel tables.
    std::array<bool, 256> held{};
    for (const TrendFile& f : files_)
        for (int j = 0; j < f.numChannels; ++j)
            held[f.channels[static_cast<std::size_t>(j)]] = true;
    std::vector<int> out;
    for (int n = 0; n < 256; ++n)
        if (held[static_cast<std::size_t>(n)] && n != kInvalidChannel && g_->coefficient(payload_, n))
            out.push_back(n);
    return out;
}

std::vector<TrendProblem> TrendArchive::setChannels(const std::vector<int>& channels) {
    std::vector<TrendLine> lines;
    lines.reserve(channels.size());
    for (int channel : channels) {
        auto old = std::find_if(lines_.begin(), lines_.end(), [&](const TrendLine& l) { return l.channel == channel; });
        if (old != lines_.end()) {
            lines.push_back(std::move(*old));
            // The moved-from line gets channel -1 so that a repeated channel in `channels` cannot
            // find it again; the repeat gets a new empty line.
            old->channel = -1;
            continue;
        }
        lines.emplace_back().channel = channel;
    }
    // The new lines' conversion tables (65,536 values each), on two threads
    // when there are many: with every channel ticked they were a fixed cost
    // of a tenth of a second.
    std::vector<TrendLine*> added;
    for (TrendLine& line : lines)
        if (line.conversion.table.empty())
            added.push_back(&line);
    const auto convert = [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i)
            added[i]->conversion = conversionOf(added[i]->channel);
    };
    // With fewer than eight new lines, half is 0: the first call converts nothing and the second
    // converts them all.
    const std::size_t half = added.size() >= 8 ? added.size() / 2 : 0;
    RunSideBySide(half > 0, [&] { convert(0, half); }, [&] { convert(half, added.size()); });
    lines_ = std::move(lines);
    channels_ = channels;
    std::vector<TrendLine*> fresh;
    for (TrendLine& line : lines_)
        if (line.runs.empty())
            fresh.push_back(&line);
    std::vector<TrendProblem> problems = fresh.empty() ? std::vector<TrendProblem>{} : readSamples(fresh);
    markSameMoments();
    return problems;
}

std::vector<TrendProblem> TrendArchive::readSamples(const std::vector<TrendLine*>& lines) {
    TrendLoader loader = newLoader(lines);
    for (std::size_t index = 0; index < files_.size(); ++index) {
        const TrendFile& tf = files_[index];
        const bool held =
            std::any_of(lines.begin(), lines.end(), [&](const TrendLine* l) { return tf.positionOf(l->channel) >= 0; });
        if (held && tf.recordCount > 0)
            loader.addKnown(tf, index);
    }
    std::vector<TrendProblem> problems;
    std::vector<std::size_t> changed;
    for (TrendLoader::Result& result : loader.read()) {
        if (result.changed)
            changed.push_back(result.index);
        if (!result.error.empty())
            problems.push_back({result.file.path, std::move(result.error)});
        for (auto& [line, run] : result.runs)
            lines[line]->runs.push_back(std::move(run));
    }
    if (!changed.empty())
        readAgain(std::move(changed), problems);
    return problems;
}

void TrendArchive::setPayload(Payload payload) {
    payload_ = payload;
    for (TrendLine& line : lines_)
        rebuildSummaries(line);
}

void TrendArchive::rebuildSummaries(TrendLine& line) const {
    const TableShape before = line.conversion.shape;
    line.conversion = conversionOf(line.channel);
    // When neither the old nor the new table shape is Other, the existing summaries are restated
    // from the raw samples in place. Otherwise every run's summary is built anew in one block.
    if (before != TableShape::Other && line.conversion.shape != TableShape::Other) {
        // The summaries of the raw samples serve the new table as well; the
        // means and spreads are of values.
        for (TrendRun& run : line.runs)
            run.summary.restate(run.raw, line.conversion);
        return;
    }
    std::size_t bytes = 0;
    for (const TrendRun& run : line.runs)
        bytes += Carver::bytesForCarve(RunSummary::bytesFor(line.conversion.shape, run.raw.size(), keepStatistics_));
    SampleBlock block(bytes);
    for (TrendRun& run : line.runs) {
        Carver room =
            block.pieces().carve(RunSummary::bytesFor(line.conversion.shape, run.raw.size(), keepStatistics_));
        run.summary.build(run.raw, line.conversion, room, keepStatistics_);
    }
    // The old summary and statistics blocks are dropped only after every run is rebuilt into the
    // new block. The new summaries include statistics when keepStatistics_ is set.
    line.summaryBlocks.clear();
    line.statisticsBlocks.clear();
    if (block.size())
        line.summaryBlocks.push_back(std::move(block));
}

void TrendArchive::keepStatistics(bool keep) {
    keepStatistics_ = keep;
    // Turning statistics off only stops them being built from now on; those already held are kept.
    if (!keep)
        return;
    // The runs read without them get them now, each line's in one block,
    // the runs shared between two threads.
    for (TrendLine& line : lines_) {
        std::vector<TrendRun*> runs;
        std::size_t bytes = 0;
        for (TrendRun& run : line.runs)
            if (!run.summary.hasStatistics()) {
                runs.push_back(&run);
                bytes += Carver::bytesForCarve(RunSummary::statisticsBytes(run.raw.size()));
            }
        if (runs.empty())
            continue;
        SampleBlock block(bytes);
        std::vector<Carver> rooms;
        for (const TrendRun* run : runs)
            rooms.push_back(block.pieces().carve(RunSummary::statisticsBytes(run->raw.size())));
        const auto work = [&](std::size_t from, std::size_t to) {
            for (std::size_t i = from; i < to; ++i)
                runs[i]->summary.addStatistics(runs[i]->raw, line.conversion, rooms[i]);
        };
        // With a single run, half is 0 and the second call does it all.
        const std::size_t half = runs.size() / 2;
        RunSideBySide(half > 0, [&] { work(0, half); }, [&] { work(half, runs.size()); });
        line.statisticsBlocks.push_back(std::move(block));
    }
}

TrendEnvelope TrendArchive::envelope(std::size_t line, const TrendView& view, const std::vector<bool>* onlyFiles) const {
    // A line index outside the chosen channels yields an empty result, as in the queries below.
    if (line >= lines_.size())
        return {};
    return EnvelopeOf(files_, lines_[line], view, onlyFiles);
}

std::vector<TrendSample> TrendArchive::samplesNear(std::size_t line, double seconds) const {
    if (line >= lines_.size())
        return {};
    return SamplesNear(files_, lines_[line], seconds);
}

TrendStatistics TrendArchive::statistics(std::size_t line, double from, double to, bool spread) const {
    if (line >= lines_.size())
        return {};
    return StatisticsOf(files_, lines_[line], from, to, spread);
}

std::optional<TrendSample> TrendArchive::valueAt(std::size_t line, double seconds) const {
    if (line >= lines_.size())
        return std::nullopt;
    return NearestSample(files_, lines_[line], seconds);
}

std::size_t TrendArchive::memoryBytes() const {
    // Counts the file vector's capacity, each line's blocks and runs, and the shared conversion
    // tables once.
    std::size_t bytes = files_.capacity() * sizeof(TrendFile);
    for (const TrendLine& line : lines_) {
        for (const SampleBlock& block : line.blocks)
            bytes += block.size();
        for (const SampleBlock& block : line.summaryBlocks)
            bytes += block.size();
        for (const SampleBlock& block : line.statisticsBlocks)
            bytes += block.size();
        for (const TrendRun& run : line.runs)
            bytes += sizeof(TrendRun) + run.summary.ownBytes();
    }
    return bytes + tableRoom_->bytes();
}

} // namespace pellwin
