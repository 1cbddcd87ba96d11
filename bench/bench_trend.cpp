// The Trend window on an archive of full-capacity WOD files (100 channels x
// 10001 records each; pellwin_bench_data --archive writes one), five channels
// ticked, or every channel. scripts/bench_trend.sh runs it.
//
//   QT_QPA_PLATFORM=offscreen bench_trend [--cli PELLWIN-CLI] FOLDER
//   QT_QPA_PLATFORM=offscreen bench_trend --every-channel PELLWIN-CLI FOLDER
//
// In this order, so that the peak memory is the window's alone:
//   1. the window: the archive added and five channels ticked as a user does,
//      then, with the statistics table shown, redraws of the whole range and
//      of zoomed ranges at two window sizes (each redraw: the envelopes,
//      QCustomPlot's replot, the statistics and the paint of the widget), and
//      the process's peak memory against the raw samples of the ticked
//      channels;
//   2. loading: the core reading the five channels of every file, against
//      reading the same bytes with fread, from the page cache;
//   3. with --cli: pellwin-cli trend --stats with the five channels against
//      cat reading the same files, page cache warm;
//   4. loading from the disk, once each (the archive's pages dropped from
//      the cache before each).
// With --every-channel (a process of its own, so that its peak memory is its
// own): a file added, every channel it holds ticked and the rest of the
// archive added, in the window, then pellwin-cli trend with every channel,
// each against cat reading the same files in the same run (the window a new
// one each time), and the peak memory of each against the samples held (the
// window's: the first one's).
// Every baseline is warm (WarmBaseline.h): each side runs once untimed, then
// the baseline and the subject alternately, five times each, and the best
// run of each counts; a run that read from the disk is left out, and a
// baseline with no run from the page cache is reported as invalid, not as a
// figure.
// Prints "MISSED" and exits with 1 when a target is missed.
#include "BenchData.h"
#include "WarmBaseline.h"
#include "Coefficients.h"
#include "Platform.h"
#include "Channels.h"
#include "Trend.h"
#include "frmTrend.h"

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace pellwin;
namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kLoadTarget = 1.5;      // load time / raw read time, at most
constexpr double kRedrawTargetMs = 20.0; // every redraw, at most
constexpr double kMemoryMarginMB = 100.0;
constexpr double kEveryChannelTarget = 3.0; // every channel ticked: time / cat's time, at most
constexpr double kCliStatsTarget = 1.5;     // pellwin-cli trend --stats, five channels: time / cat's time, at most
const std::vector<int> kChannels{0x4, 0x11, 0x17, 0x20, 0x31}; // four in V, one in degC

double MsSince(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

class SilentHost : public Host {
public:
    void notify(const Message&) override {}
    bool acceptChannelMismatch(const ChannelMismatch&) override { return true; }
    bool acceptRecordCount(const RecordCountMismatch&) override { return true; }
};

// Any message means the run did not measure what it says: it counts them.
class QuietPlatform : public Platform {
public:
    Answer message(const Message& m, QWidget*) override {
        std::fprintf(stderr, "unexpected message: %s\n", m.text.c_str());
        ++messages;
        return Answer::Ok;
    }
    int messages = 0;
    bool openFile(FileDialogSettings&, QWidget*) override { return false; }
    bool openDocument(const QString&) override { return false; }
    bool showGuide(const QString&, QWidget*) override { return false; }
};

double PeakMB() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) * 1024.0 / 1e6;
}

// Drops the files' pages from the page cache, so that the next read comes
// from the disk (only these files: the rest of the system keeps its cache).
void Evict(const std::vector<std::string>& paths) {
    for (const std::string& p : paths) {
        const int fd = ::open(p.c_str(), O_RDONLY);
        if (fd < 0)
            continue;
        ::fdatasync(fd);
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
}

// The time of one load; a refused file stops the benchmark, as its figures
// would then be of fewer bytes.
double Load(const ModGlobal& g, const std::vector<std::string>& paths) {
    const auto t = Clock::now();
    TrendArchive trend(g, Payload::A);
    trend.setChannels(kChannels);
    const auto problems = trend.addFiles(paths);
    const double ms = MsSince(t);
    for (const TrendProblem& p : problems)
        std::fprintf(stderr, "refused: %s\n", p.reason.c_str());
    if (!problems.empty())
        std::exit(2);
    return ms;
}

double RawRead(const std::vector<std::string>& paths, std::size_t& total) {
    std::vector<char> buffer(1u << 20);
    total = 0;
    const auto t = Clock::now();
    for (const std::string& p : paths) {
        std::FILE* f = std::fopen(p.c_str(), "rb");
        if (!f)
            continue;
        std::size_t got;
        while ((got = std::fread(buffer.data(), 1, buffer.size(), f)) > 0)
            total += got;
        std::fclose(f);
    }
    return MsSince(t);
}

// One redraw of the window at a time range: the envelopes for the plot's
// width, the replot, and the paint of the plot widget.
double Redraw(frmTrend& w, double from, double to) {
    w.setTimeRange(from - 1.0, to - 1.0); // a range of its own, so that the timed one is new
    const auto t = Clock::now();
    w.setTimeRange(from, to);
    w.plot()->repaint();
    return MsSince(t);
}

// Redraws of the whole range and of ever smaller ones, each five times; the
// slowest of each is printed. Returns the slowest of all.
double RedrawSeries(frmTrend& w, QSize size) {
    w.resize(size);
    QApplication::processEvents();
    const auto span = *w.trend().timeSpan();
    const double whole = static_cast<double>(span.second - span.first);
    const double records = static_cast<double>(w.trend().files().size()) * benchdata::kRecords;
    double worst = 0.0;
    std::printf("window %dx%d (plot %d px wide):\n", size.width(), size.height(), w.plot()->axisRect()->width());
    for (double fraction : {1.0, 0.5, 0.1, 0.01, 0.001, 0.0001, 0.00001, 0.000001}) {
        std::vector<double> times;
        for (int round = 0; round < 5; ++round) {
            // Pan a little each round, as a user does, so no round repeats the last.
            const double from = static_cast<double>(span.first) + whole * (1.0 - fraction) * (0.3 + 0.05 * round);
            times.push_back(Redraw(w, from, from + whole * fraction));
        }
        std::sort(times.begin(), times.end());
        // The envelopes alone, for the same range.
        const double from = static_cast<double>(span.first) + whole * (1.0 - fraction) * 0.3;
        const TrendView view{from, from + whole * fraction, w.plot()->axisRect()->width()};
        auto t = Clock::now();
        for (std::size_t line = 0; line < w.trend().channels().size(); ++line)
            (void)w.trend().envelope(line, view);
        const double envelopes = MsSince(t);
        t = Clock::now();
        for (std::size_t line = 0; line < w.trend().channels().size(); ++line)
            (void)w.trend().statistics(line, view.from, view.to);
        const double statistics = MsSince(t);
        worst = std::max(worst, times.back());
        std::printf("  %9.5f of the range (%9.0f records a line): median %6.2f ms, slowest %6.2f ms "
                    "(envelopes %5.2f ms, statistics %5.2f ms)\n",
                    fraction, records * fraction, times[times.size() / 2], times.back(), envelopes, statistics);
    }
    return worst;
}

bool Verdict(bool met) {
    std::printf(" -> %s\n", met ? "met" : "MISSED");
    return met;
}

// ---- every channel ticked ----

// A program's wall time and its own peak memory.
struct ChildRun {
    double ms = 0.0;
    double peakMB = 0.0;
    bool ok = false;
    long inBlocks = 0; // blocks read from the disk
    warm::Run run() const { return {ms, inBlocks}; }
};

constexpr int kRounds = 5; // alternate timed runs of a baseline and its subject

// Runs `args` with its standard output thrown away, and waits for it.
ChildRun RunChild(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const auto t = Clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    rusage u{};
    if (pid < 0 || ::wait4(pid, &status, 0, &u) != pid)
        return {};
    return {MsSince(t), static_cast<double>(u.ru_maxrss) * 1024.0 / 1e6, WIFEXITED(status) && WEXITSTATUS(status) == 0,
            u.ru_inblock};
}

// `args` against cat reading `paths`, page cache warm: each once untimed,
// then alternately, kRounds times each. Prints both sides and the ratio of
// their best runs against `target`; `peakMB` gets the subject's largest
// peak memory. True when the ratio is a figure and meets the target.
bool CommandAgainstCat(const char* name, const std::vector<std::string>& args, const std::vector<std::string>& paths,
                       double target, double& peakMB) {
    std::vector<std::string> cat{"/bin/cat"};
    cat.insert(cat.end(), paths.begin(), paths.end());
    const auto run = [&](const std::vector<std::string>& command) {
        const ChildRun r = RunChild(command);
        if (!r.ok) {
            std::fprintf(stderr, "%s failed\n", command[0].c_str());
            std::exit(2);
        }
        if (&command == &args)
            peakMB = std::max(peakMB, r.peakMB);
        return r.run();
    };
    const warm::Pair p = warm::TimeAlternately(kRounds, [&] { return run(cat); }, [&] { return run(args); });
    std::printf("(page cache warm, %d alternate runs each after one untimed)\n", kRounds);
    warm::PrintSide("cat", p.baseline);
    std::printf("\n");
    warm::PrintSide(name, p.subject);
    std::printf("\n");
    if (!p.ok()) {
        std::printf("%s: no ratio, a side has no run from the page cache", name);
        return Verdict(false);
    }
    std::printf("%s: %.2f x cat, best runs (target at most %.1f x)", name, p.bestRatio(), target);
    return Verdict(p.bestRatio() <= target);
}

// Samples the trend holds: the records of each file for each line whose
// channel the file holds.
double SamplesHeld(const TrendArchive& trend) {
    double samples = 0.0;
    for (const TrendFile& f : trend.files())
        for (int channel : trend.channels())
            if (f.positionOf(channel) >= 0)
                samples += static_cast<double>(f.recordCount);
    return samples;
}

// Every channel of the archive ticked, in the window (this process) and in
// pellwin-cli trend (a process of its own each time), against cat reading
// the same files in the same run, warm: cat runs before each window and
// alternately with pellwin-cli, and its best warm run is the baseline.
int EveryChannel(const std::string& cli, const std::vector<std::string>& paths, ModGlobal& g,
                 const std::string& coefficients, char* argv0) {
    std::vector<std::string> cat{"/bin/cat"};
    cat.insert(cat.end(), paths.begin(), paths.end());
    warm::Side catRuns;
    const auto runCat = [&] {
        const ChildRun r = RunChild(cat);
        if (!r.ok) {
            std::fprintf(stderr, "cat failed\n");
            std::exit(2);
        }
        return r.run();
    };
    runCat(); // the page cache holds the files for all
    bool ok = true;

    qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QApplication app(qtArgc, &argv0);
    std::vector<int> channels;
    {
        // One round: a new window, in which a user adds a file, ticks every
        // channel and adds the rest.
        struct Round {
            double ms = 0.0, ticked = 0.0, samples = 0.0, trendBytes = 0.0;
            int messages = 0;
        };
        const auto oneRound = [&] {
            QuietPlatform platform;
            Session session(g);
            frmTrend w(session, platform);
            w.show();
            // The window as a user first sees it, its first events handled:
            // the plot queues a drawing of itself when it is built, which
            // otherwise ran inside the timing, after the files, with every
            // line drawn.
            QApplication::processEvents();
            QStringList rest;
            for (std::size_t i = 1; i < paths.size(); ++i)
                rest << QString::fromStdString(paths[i]);
            catRuns.add(runCat()); // timed just before the window
            Round r;
            const auto t = Clock::now();
            w.addFiles({QString::fromStdString(paths[0])});
            channels = w.trend().availableChannels();
            for (int channel : channels)
                w.setChannelTicked(channel, true);
            r.ticked = MsSince(t);
            w.addFiles(rest);
            QApplication::processEvents();
            r.ms = MsSince(t);
            r.samples = SamplesHeld(w.trend());
            r.trendBytes = static_cast<double>(w.trend().memoryBytes());
            r.messages = platform.messages;
            return r;
        };
        // Best of three, as for cat and pellwin-cli; the peak memory is that
        // of the first window, before any other was made.
        std::vector<Round> rounds{oneRound()};
        const double peak = PeakMB();
        rounds.push_back(oneRound());
        rounds.push_back(oneRound());
        const Round fastest = *std::min_element(rounds.begin(), rounds.end(),
                                             [](const Round& a, const Round& b) { return a.ms < b.ms; });
        const double samples = fastest.samples;
        const double memoryTarget = 2.0 * samples / 1e6 + kMemoryMarginMB;
        std::printf("== Every channel ticked (%zu channels, %zu files, %.0f million samples)\n", channels.size(),
                    paths.size(), samples / 1e6);
        if (!catRuns.ok()) {
            warm::PrintSide("cat of the files", catRuns);
            std::printf("\nno ratio for the window");
            return Verdict(false) ? 0 : 1;
        }
        const double catMs = catRuns.best();
        warm::PrintSide("cat of the files (before each window)", catRuns);
        std::printf("\nwindow (best of 3; %.0f, %.0f and %.0f ms): %.0f ms (a file added and every channel ticked "
                    "%.0f ms, the other files added %.0f ms), %.2f x cat (target at most %.0f x)",
                    rounds[0].ms, rounds[1].ms, rounds[2].ms, fastest.ms, fastest.ticked, fastest.ms - fastest.ticked,
                    fastest.ms / catMs, kEveryChannelTarget);
        ok &= Verdict(fastest.ms <= kEveryChannelTarget * catMs);
        std::printf("window peak memory: %.1f MB; the trend holds %.1f MB (%.2f bytes a sample); target at most "
                    "%.1f MB",
                    peak, fastest.trendBytes / 1e6, fastest.trendBytes / samples, memoryTarget);
        ok &= Verdict(peak <= memoryTarget);
        for (const Round& r : rounds)
            if (r.messages)
                ok = false;
        std::vector<std::string> args{cli, "--coefficients", coefficients, "trend"};
        for (int channel : channels) {
            args.push_back("--channel");
            args.push_back(ChannelText(channel));
        }
        args.insert(args.end(), paths.begin(), paths.end());
        double cliPeakMB = 0.0;
        ok &= CommandAgainstCat("pellwin-cli trend", args, paths, kEveryChannelTarget, cliPeakMB);
        std::printf("pellwin-cli trend peak memory: %.1f MB; target at most %.1f MB", cliPeakMB, memoryTarget);
        ok &= Verdict(cliPeakMB <= memoryTarget);
    }
    return ok ? 0 : 1;
}

// pellwin-cli trend --stats with the five channels against cat reading the
// same files, warm, alternately, in the same run.
bool CliStats(const std::string& cli, const std::vector<std::string>& paths, const std::string& coefficients) {
    std::vector<std::string> args{cli, "--coefficients", coefficients, "trend", "--stats"};
    for (int channel : kChannels) {
        args.push_back("--channel");
        args.push_back(ChannelText(channel));
    }
    args.insert(args.end(), paths.begin(), paths.end());
    double peakMB = 0.0;
    std::printf("\n== pellwin-cli trend --stats, 5 channels, %zu files\n", paths.size());
    const bool met = CommandAgainstCat("pellwin-cli trend --stats", args, paths, kCliStatsTarget, peakMB);
    std::printf("pellwin-cli trend --stats peak memory: %.1f MB\n", peakMB);
    return met;
}

} // namespace

int main(int argc, char** argv) {
    const bool every = argc == 4 && std::string(argv[1]) == "--every-channel";
    const bool withCli = argc == 4 && std::string(argv[1]) == "--cli";
    if (argc != 2 && !every && !withCli) {
        std::fprintf(stderr, "usage: bench_trend [--cli PELLWIN-CLI | --every-channel PELLWIN-CLI] FOLDER (made by "
                             "pellwin_bench_data --archive N FOLDER)\n");
        return 2;
    }
    const fs::path folder = argv[argc - 1];
    std::vector<std::string> paths;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".wod")
            paths.push_back(entry.path().string());
    std::sort(paths.begin(), paths.end());
    ModGlobal g;
    SilentHost host;
    LoadCoefficients(g, folder.string(), host);
    if (!g.coeffLoaded || paths.empty()) {
        std::fprintf(stderr, "%s holds no coefficient file or no WOD files\n", folder.string().c_str());
        return 2;
    }
    if (every)
        return EveryChannel(argv[2], paths, g, (folder / "rudcoefx").string(), argv[0]);
    const double rawSamplesMB =
        static_cast<double>(paths.size()) * benchdata::kRecords * 2.0 * static_cast<double>(kChannels.size()) / 1e6;
    bool ok = true;

    qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    const double startMB = PeakMB();
    {
        QuietPlatform platform;
        Session session(g);
        frmTrend w(session, platform);
        w.show();
        QStringList files;
        for (const std::string& p : paths)
            files << QString::fromStdString(p);
        auto t = Clock::now();
        w.addFiles(files);
        std::printf("== Trend window, %zu files\nadding the files: %.0f ms\n", paths.size(), MsSince(t));
        for (int channel : kChannels) {
            t = Clock::now();
            w.setChannelTicked(channel, true);
            std::printf("ticking channel %X: %.0f ms\n", static_cast<unsigned>(channel), MsSince(t));
        }
        w.setStatisticsShown(true); // every redraw also works out the statistics of the visible range
        double worst = RedrawSeries(w, QSize(1100, 650));
        worst = std::max(worst, RedrawSeries(w, QSize(1920, 1080)));
        std::printf("slowest redraw: %.2f ms (target at most %.0f ms)", worst, kRedrawTargetMs);
        ok &= Verdict(worst <= kRedrawTargetMs);
        const double peakMB = PeakMB();
        std::printf("peak memory: %.1f MB (%.1f MB with the Qt application alone); the trend holds %.1f MB; raw "
                    "samples of the ticked channels %.1f MB; target at most %.1f MB",
                    peakMB, startMB, static_cast<double>(w.trend().memoryBytes()) / 1e6, rawSamplesMB,
                    rawSamplesMB + kMemoryMarginMB);
        ok &= Verdict(peakMB <= rawSamplesMB + kMemoryMarginMB);
        if (platform.messages) {
            std::printf("the window showed %d message(s): the figures above are not of the whole archive\n",
                        platform.messages);
            ok = false;
        }
    }

    std::size_t bytes = 0;
    const warm::Pair loading = warm::TimeAlternately(
        kRounds, [&] { return warm::TimeHere([&] { RawRead(paths, bytes); }); },
        [&] { return warm::TimeHere([&] { Load(g, paths); }); });
    std::printf("\n== Loading %zu bytes, 5 channels, from the page cache (%d alternate runs)\n", bytes, kRounds);
    warm::PrintSide("fread", loading.baseline);
    std::printf("\n");
    warm::PrintSide("trend load", loading.subject);
    std::printf("\n");
    if (loading.ok()) {
        std::printf("fread %.0f MB/s; ratio of the best runs %.2f (target at most %.1f)",
                    static_cast<double>(bytes) / 1e3 / loading.baseline.best(), loading.bestRatio(), kLoadTarget);
        ok &= Verdict(loading.bestRatio() <= kLoadTarget);
    } else {
        std::printf("no ratio: a side has no run from the page cache");
        ok &= Verdict(false);
    }
    if (withCli)
        ok &= CliStats(argv[2], paths, (folder / "rudcoefx").string());
    std::printf("\n");
    Evict(paths);
    const double coldRaw = RawRead(paths, bytes);
    Evict(paths);
    const double coldLoad = Load(g, paths);
    std::printf("from the disk (these files evicted from the page cache first, once each): fread %.0f ms (%.0f MB/s), "
                "trend load %.0f ms; ratio %.2f\n",
                coldRaw, static_cast<double>(bytes) / 1e3 / coldRaw, coldLoad, coldLoad / coldRaw);
    return ok ? 0 : 1;
}
