// Speed of reading, exporting, graph building and drawing on a full-capacity
// WOD file (100 channels, 10001 records), each beside a baseline measured in
// the same process:
//
//   ReadWodFile               vs fread of the same bytes into memory   (target: within 2x)
//   WriteCommaDelimitedFile   vs fwrite of as many bytes as it writes  (target: within 3x)
//   BuildGraph, five lines    vs ConvertChannel on the same 5 x 10001 samples (target: within 3x)
//   drawing 50,000 segments into an 800x500 image                       (target: under 100 ms)
//
// Each paired benchmark times its own subject in the benchmark loop, then
// times its baseline as often, and reports the fastest run of each
// (subject_ms, baseline_ms) and their quotient (ratio) beside the target.
// The fastest run is the figure least disturbed by other work on the machine.
#include "BenchData.h"
#include "BenchTiming.h"

#include "Coefficients.h"
#include "Conversion.h"
#include "Export.h"
#include "Graph.h"
#include "GraphPainter.h"
#include "TextForms.h"
#include "WodReader.h"
#include "modGlobal.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace benchtiming;

// The files in a temporary folder and the tables read from them, made once.
struct Data {
    fs::path dir;
    std::string wodPath;
    std::string wodBytes;
    std::unique_ptr<pellwin::ModGlobal> g;
    std::size_t exportBytes = 0;

    Data() {
        std::string tmpl = (fs::temp_directory_path() / "pellwin-bench-XXXXXX").string();
        if (!mkdtemp(tmpl.data()))
            throw std::runtime_error("cannot create a temporary folder");
        dir = tmpl;
        wodPath = (dir / "full.wod").string();
        wodBytes = benchdata::WodBytes();
        benchdata::WriteFile(wodPath, wodBytes);

        g = std::make_unique<pellwin::ModGlobal>();
        std::istringstream coef(benchdata::CoefficientText());
        if (pellwin::ReadCoefficientItems(*g, coef) != 109)
            throw std::runtime_error("the benchmark coefficient text is short");
        g->coeffLoaded = true;
        g->selectedPayload = "A";
        QuietHost host;
        if (pellwin::ReadWodFile(*g, wodPath, host).outcome != pellwin::ReadOutcome::Completed ||
            g->recordCount != benchdata::kRecords || host.questions != 0)
            throw std::runtime_error("the benchmark WOD file did not read cleanly");
        exportBytes = pellwin::BuildExportText(*g).size();
    }
    ~Data() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

Data& TheData() {
    static Data data;
    return data;
}

// ------------------------------------------------------------------ reading

void FreadWholeFile(const std::string& path, std::vector<std::uint8_t>& buffer) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        throw std::runtime_error("cannot open " + path);
    const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), f);
    std::fclose(f);
    benchmark::DoNotOptimize(got);
}

void BM_ReadWodFile(benchmark::State& state) {
    Data& d = TheData();
    QuietHost host;
    const double best = BestTime(state, [&] { pellwin::ReadWodFile(*d.g, d.wodPath, host); });
    std::vector<std::uint8_t> buffer(d.wodBytes.size());
    ReportPair(state, best, [&] { FreadWholeFile(d.wodPath, buffer); }, 2.0);
    SetBytesPerRun(state, d.wodBytes.size());
}
BENCHMARK(BM_ReadWodFile)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_ReadBaselineFread(benchmark::State& state) {
    Data& d = TheData();
    std::vector<std::uint8_t> buffer(d.wodBytes.size());
    for (auto _ : state)
        FreadWholeFile(d.wodPath, buffer);
    SetBytesPerRun(state, d.wodBytes.size());
}
BENCHMARK(BM_ReadBaselineFread)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// ------------------------------------------------------------------ export

// The baseline of a save: the same number of bytes written and flushed to
// the disk, as the export's safe save flushes them before its rename.
void FwriteBytes(const std::string& path, const std::vector<char>& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        throw std::runtime_error("cannot create " + path);
    const std::size_t put = std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fflush(f);
    ::fsync(::fileno(f));
    std::fclose(f);
    benchmark::DoNotOptimize(put);
}

void BM_Export(benchmark::State& state) {
    Data& d = TheData();
    QuietHost host;
    const double best = BestTime(state, [&] {
        const auto r = pellwin::WriteCommaDelimitedFile(*d.g, true, false, host);
        if (r.outcome != pellwin::ExportOutcome::Written)
            state.SkipWithError("the export failed");
    });
    const std::vector<char> bytes(d.exportBytes, 'x');
    const std::string baselinePath = (d.dir / "baseline.txt").string();
    ReportPair(state, best, [&] { FwriteBytes(baselinePath, bytes); }, 3.0);
    state.counters["output_MB"] = static_cast<double>(d.exportBytes) / 1e6;
    SetBytesPerRun(state, d.exportBytes);
}
BENCHMARK(BM_Export)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_ExportBaselineFwrite(benchmark::State& state) {
    Data& d = TheData();
    const std::vector<char> bytes(d.exportBytes, 'x');
    const std::string path = (d.dir / "baseline.txt").string();
    for (auto _ : state)
        FwriteBytes(path, bytes);
    SetBytesPerRun(state, d.exportBytes);
}
BENCHMARK(BM_ExportBaselineFwrite)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// ------------------------------------------------------------------ number texts

// The same texts as WriteThousandths, written with std::to_chars.
char* WriteThousandthsToChars(char* p, std::uint32_t u) {
    const std::uint32_t whole = u / 1000;
    const std::uint32_t frac = u % 1000;
    if (whole != 0)
        p = std::to_chars(p, p + 8, whole).ptr;
    else if (frac == 0)
        *p++ = '0';
    if (frac != 0) {
        char d[4];
        std::to_chars(d, d + 4, 1000 + frac);
        int len = 3;
        while (d[len] == '0')
            --len;
        *p++ = '.';
        std::memcpy(p, d + 1, static_cast<std::size_t>(len));
        p += len;
    }
    return p;
}

constexpr std::uint32_t kThousandthsCount = 10'000'000; // 0 to 9999.999

template <class Write>
std::size_t WriteAllThousandths(std::vector<char>& out, Write write) {
    char* p = out.data();
    for (std::uint32_t u = 0; u < kThousandthsCount; ++u) {
        p = write(p, u);
        *p++ = ',';
    }
    return static_cast<std::size_t>(p - out.data());
}

// The export's digit tables against std::to_chars, on every three-decimal
// number below 10000; both must give the same bytes.
void BM_WriteThousandths(benchmark::State& state) {
    const pellwin::ThousandthsTables& tables = pellwin::TheThousandthsTables();
    std::vector<char> subject(kThousandthsCount * 10 + 16), baseline(subject.size());
    auto tablesWrite = [&](char* p, std::uint32_t u) { return pellwin::WriteThousandths(p, u, tables); };
    std::size_t size = 0;
    const double best = BestTime(state, [&] { size = WriteAllThousandths(subject, tablesWrite); });
    std::size_t baselineSize = 0;
    ReportPair(state, best, [&] { baselineSize = WriteAllThousandths(baseline, WriteThousandthsToChars); }, 1.0);
    if (size != baselineSize || !std::equal(subject.begin(), subject.begin() + static_cast<std::ptrdiff_t>(size),
                                            baseline.begin()))
        state.SkipWithError("the digit tables and std::to_chars give different texts");
}
BENCHMARK(BM_WriteThousandths)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// ------------------------------------------------------------------ graph

// Five positions across the record: main channels and Can/Lan channels.
constexpr std::array<int, pellwin::kGraphSlots> kSelection{0, 19, 49, 59, 99};

float ConvertFiveChannels(const pellwin::ModGlobal& g) {
    float sum = 0.0f;
    for (int entry : kSelection) {
        const int j = entry + 1;
        const std::string& text = g.ChanList[static_cast<std::size_t>(j)];
        for (int k = 0; k < g.recordCount; ++k) {
            float v = 0.0f;
            pellwin::ConvertChannel(g, *g.payload(), text, g.Records.low(k, j), g.Records.high(k, j), v);
            sum += v;
        }
    }
    return sum;
}

void BM_BuildGraph(benchmark::State& state) {
    Data& d = TheData();
    std::size_t segments = 0;
    const double best = BestTime(state, [&] {
        const pellwin::GraphModel model = pellwin::BuildGraph(*d.g, kSelection);
        segments = model.segments.size();
        benchmark::DoNotOptimize(model.segments.data());
    });
    ReportPair(state, best, [&] { benchmark::DoNotOptimize(ConvertFiveChannels(*d.g)); }, 3.0);
    state.counters["segments"] = static_cast<double>(segments);
}
BENCHMARK(BM_BuildGraph)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_GraphBaselineConvertChannel(benchmark::State& state) {
    Data& d = TheData();
    for (auto _ : state)
        benchmark::DoNotOptimize(ConvertFiveChannels(*d.g));
}
BENCHMARK(BM_GraphBaselineConvertChannel)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// ------------------------------------------------------------------ drawing

// Only the lines, into the plot area of an 800x500 picture.
void BM_PaintGraphLines(benchmark::State& state) {
    Data& d = TheData();
    const pellwin::GraphModel model = pellwin::BuildGraph(*d.g, kSelection);
    QImage image(800, 500, QImage::Format_ARGB32_Premultiplied);
    const double best = BestTime(
        state,
        [&] {
            QPainter painter(&image);
            PaintGraphLines(painter, model, QRectF(60, 20, 720, 440));
        },
        [&] { image.fill(Qt::white); });
    state.counters["segments"] = static_cast<double>(model.segments.size());
    ReportTarget(state, best, 100);
}
BENCHMARK(BM_PaintGraphLines)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The whole picture as the window shows it: grid, labels and the lines.
void BM_RenderGraphImage(benchmark::State& state) {
    Data& d = TheData();
    const pellwin::GraphModel model = pellwin::BuildGraph(*d.g, kSelection);
    const double best = BestTime(state, [&] {
        const QImage image = RenderGraphImage(model, QSize(800, 500));
        benchmark::DoNotOptimize(image.constBits());
    });
    state.counters["segments"] = static_cast<double>(model.segments.size());
    ReportTarget(state, best, 100);
}
BENCHMARK(BM_RenderGraphImage)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

int main(int argc, char** argv) { return benchtiming::RunBenchmarks<QGuiApplication>(argc, argv); }
