// The Records window on a full-capacity WOD file (100 channels, 10001
// records), offscreen:
//
//   opening the window (created, shown and painted) vs ReadWodFile of the same file  (target: within 2x)
//     and beside it a bare window of the same size (menu bar, empty table)
//   the same, less the window on the file's first screenful of records: what the
//     records beyond those the window shows add                                      (target: within 2x)
//   one page scrolled down and repainted                                             (target: at most 16 ms)
//   memory the open window adds to the process                                       (target: under 5 MB)
//
// Timings are the fastest run of each, as in pellwin_bench; the baseline is
// measured in the same process. scripts/bench.sh runs it.
#include "BenchData.h"
#include "BenchTiming.h"

#include "Coefficients.h"
#include "Session.h"
#include "FrozenColumnsTable.h"
#include "DestroyWindows.h"
#include "WodReader.h"
#include "frmRecords.h"
#include "modGlobal.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QTableView>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>

#include <malloc.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace benchtiming;

// The window asks nothing of a file that is loaded; a message would mean
// the figures are not of the window on the file.
class NoQuestions : public Platform {
public:
    pellwin::Answer message(const pellwin::Message& m, QWidget*) override {
        throw std::runtime_error("the Records window showed a message: " + m.text);
    }
    bool openFile(pellwin::FileDialogSettings&, QWidget*) override { return false; }
    bool openDocument(const QString&) override { return false; }
    bool showGuide(const QString&, QWidget*) override { return false; }
};

// A WOD file read into shared data of its own, with the session the windows
// watch and the set that holds the Records window.
struct Loaded {
    std::unique_ptr<pellwin::ModGlobal> g = std::make_unique<pellwin::ModGlobal>();
    std::unique_ptr<Session> session;
    ProgramWindows windows;
    NoQuestions platform;

    Loaded(const std::string& path, int records) {
        LoadCoefficients(*g);
        Read(*g, path, records);
        session = std::make_unique<Session>(*g);
        windows.session = session.get();
    }
    ~Loaded() { DestroyWindows(windows); }

    // The coefficient tables into `into`, payload A selected.
    static void LoadCoefficients(pellwin::ModGlobal& into) {
        std::istringstream coef(benchdata::CoefficientText());
        if (pellwin::ReadCoefficientItems(into, coef) != 109)
            throw std::runtime_error("the benchmark coefficient text is short");
        into.coeffLoaded = true;
        into.selectedPayload = "A";
    }
    // The file at `path`, of `records` records, into `into`.
    static void Read(pellwin::ModGlobal& into, const std::string& path, int records) {
        QuietHost host;
        if (pellwin::ReadWodFile(into, path, host).outcome != pellwin::ReadOutcome::Completed ||
            into.recordCount != records || host.questions != 0)
            throw std::runtime_error("the benchmark WOD file did not read cleanly");
    }

    frmRecords* open() {
        frmRecords* w = frmRecords::showWindow(*session, platform, windows.records, nullptr);
        QCoreApplication::processEvents();
        w->repaint();
        return w;
    }
    void close() {
        delete windows.records.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
};

// The full file, and files of its first record alone and of its first
// screenful of records (more rows than the window shows), in a temporary
// folder, made once.
constexpr int kScreenful = 64;

struct Data {
    fs::path dir;
    std::string fullPath;
    std::unique_ptr<Loaded> full;
    std::unique_ptr<Loaded> small;
    std::unique_ptr<Loaded> screenful;

    Data() {
        std::string tmpl = (fs::temp_directory_path() / "pellwin-records-XXXXXX").string();
        if (!mkdtemp(tmpl.data()))
            throw std::runtime_error("cannot create a temporary folder");
        dir = tmpl;
        fullPath = (dir / "full.wod").string();
        benchdata::WriteFile(fullPath, benchdata::WodBytes());
        full = std::make_unique<Loaded>(fullPath, benchdata::kRecords);
        small = std::make_unique<Loaded>(FirstRecords(1), 1);
        screenful = std::make_unique<Loaded>(FirstRecords(kScreenful), kScreenful);
    }
    // A file of the full file's header, channels and first `records`
    // records; its path.
    std::string FirstRecords(int records) const {
        const std::string path = (dir / ("first-" + std::to_string(records) + ".wod")).string();
        std::string part = benchdata::WodBytes();
        part.resize(11 + static_cast<std::size_t>(benchdata::kChannels) * (1 + 2 * static_cast<std::size_t>(records)));
        // The stop time: half an interval after the last record.
        const auto stop = static_cast<std::uint32_t>(benchdata::kStart + (records - 1) * benchdata::kInterval +
                                                     benchdata::kInterval / 2);
        for (int i = 0; i < 4; ++i)
            part[4 + static_cast<std::size_t>(i)] = static_cast<char>(stop >> (8 * i));
        benchdata::WriteFile(path, part);
        return path;
    }
    ~Data() {
        full.reset();
        small.reset();
        screenful.reset();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

Data& TheData() {
    static Data data;
    return data;
}

double ResidentMB() {
    long pages = 0, resident = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1e6;
}

// A window of the Records window's size with a menu bar and an empty
// table, created, shown and painted: what any such window costs here, with
// no file at all.
double BareWindowSeconds() {
    double best = 1e300;
    for (int i = 0; i < 20; ++i) {
        std::unique_ptr<QMainWindow> w;
        best = std::min(best, Seconds([&] {
            w = std::make_unique<QMainWindow>();
            w->menuBar()->addMenu(QStringLiteral("&File"))->addAction(QStringLiteral("&Exit"));
            w->setCentralWidget(new QTableView);
            w->resize(980, 560);
            w->show();
            QCoreApplication::processEvents();
            w->repaint();
        }));
        w.reset();
        QCoreApplication::processEvents();
    }
    return best;
}

// The window on the full file against reading the file, and beside a bare
// window of its size.
void BM_OpenRecordsWindow(benchmark::State& state) {
    Data& d = TheData();
    Loaded& f = *d.full;
    const double best = BestTime(state, [&] { f.open(); }, [&] { f.close(); });
    f.close();
    pellwin::ModGlobal other;
    Loaded::LoadCoefficients(other);
    ReportPair(state, best, [&] { Loaded::Read(other, d.fullPath, benchdata::kRecords); }, 2.0);
    state.counters["bare_window_ms"] = BareWindowSeconds() * 1e3;
}
BENCHMARK(BM_OpenRecordsWindow)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// What the file's records add to the opening: the window on the full file
// against the window on its first screenful of records (the same 100
// columns, the same cells painted), beside reading the full file. Cells are
// converted when shown, so the 9937 rows out of view should cost next to
// nothing. The window on the first record alone shows what painting one
// screenful costs.
void BM_OpenRecordsWindowRowsShare(benchmark::State& state) {
    Data& d = TheData();
    double bestFull = 1e300, bestScreenful = 1e300, bestOne = 1e300;
    for (auto _ : state)
        for (auto [loaded, best] : {std::pair{d.full.get(), &bestFull}, std::pair{d.screenful.get(), &bestScreenful},
                                    std::pair{d.small.get(), &bestOne}}) {
            *best = std::min(*best, Seconds([&] { loaded->open(); }));
            loaded->close();
        }
    pellwin::ModGlobal other;
    Loaded::LoadCoefficients(other);
    ReportPair(state, std::max(bestFull - bestScreenful, 0.0),
               [&] { Loaded::Read(other, d.fullPath, benchdata::kRecords); }, 2.0);
    state.counters["full_file_ms"] = bestFull * 1e3;
    state.counters["screenful_ms"] = bestScreenful * 1e3;
    state.counters["one_record_ms"] = bestOne * 1e3;
}
BENCHMARK(BM_OpenRecordsWindowRowsShare)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_RecordsPageScroll(benchmark::State& state) {
    Loaded& d = *TheData().full;
    frmRecords* w = d.open();
    w->resize(1280, 800);
    QCoreApplication::processEvents();
    FrozenColumnsTable* table = w->table();
    QScrollBar* bar = table->verticalScrollBar();
    const double best = BestTime(state, [&] {
        bar->setValue(bar->value() + bar->pageStep() > bar->maximum() ? 0 : bar->value() + bar->pageStep());
        table->viewport()->repaint();
        table->frozenView()->viewport()->repaint();
    });
    state.counters["rows_per_page"] = bar->pageStep();
    ReportTarget(state, best, 16.0);
    d.close();
}
BENCHMARK(BM_RecordsPageScroll)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// Once opened and closed, so that what Qt loads on first use (styles,
// fonts, the menus' code) is not counted; freed memory goes back to the
// system before the second opening is measured.
void BM_RecordsMemory(benchmark::State& state) {
    Loaded& d = *TheData().full;
    double added = 0.0;
    for (auto _ : state) {
        d.open();
        d.close();
        malloc_trim(0);
        const double before = ResidentMB();
        frmRecords* w = d.open();
        // A page down and back, as a user's first look does.
        QScrollBar* bar = w->table()->verticalScrollBar();
        bar->setValue(bar->pageStep());
        w->repaint();
        added = ResidentMB() - before;
        d.close();
    }
    state.counters["added_MB"] = added;
    state.counters["target_MB"] = 5.0;
    state.counters["met"] = added < 5.0 ? 1 : 0;
}
BENCHMARK(BM_RecordsMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) { return benchtiming::RunBenchmarks<QApplication>(argc, argv); }
