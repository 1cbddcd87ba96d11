// A long session of the desktop program, offscreen: 1,000 different WOD
// files read one after another, each browsed record by record with the
// channel windows ticked or unticked, graphed and cleared, and exported.
// Prints the resident memory and the number of open file descriptors after
// the tenth file and after the last, and whether the memory grew by less than
// 5 MB between the two and no descriptor stayed open.
//
//     soak_pellwin [FILES]        (default 1000; run by scripts/soak.sh)
//
// The session is driven through the main window's methods and the object
// names of the controls a user would press, so that it does not depend on
// how the windows are built inside.
#include "BenchData.h"
#include "Platform.h"
#include "frmPellwin.h"
#include "modGlobal.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

// Answers every box with its first button and the open dialog with the file
// the session reads next; counts the boxes, which a sound session never shows.
class SoakPlatform : public Platform {
public:
    std::string next;
    int boxes = 0;
    std::string lastBox;

    pellwin::Answer message(const pellwin::Message& m, QWidget*) override {
        ++boxes;
        lastBox = m.text;
        return m.buttons == pellwin::Buttons::YesNo ? pellwin::Answer::Yes : pellwin::Answer::Ok;
    }
    bool openFile(pellwin::FileDialogSettings& settings, QWidget*) override {
        settings.fileName = next;
        return true;
    }
    bool openDocument(const QString&) override { return false; }
    bool showGuide(const QString&, QWidget*) override { return false; }
};

// The synthetic coefficient file: every main channel 0.5 x + n, every
// Can/Lan channel a small fifth-degree polynomial.
std::string CoefficientText() {
    auto line = [](std::string text, std::size_t column, const std::string& field) {
        if (text.size() < column - 1 + field.size())
            text.resize(column - 1 + field.size(), ' ');
        text.replace(column - 1, field.size(), field);
        return text;
    };
    auto chan = [](int n) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "%2X", n);
        return std::string(buf);
    };
    auto mainLine = [&](int n, const char* p) {
        std::string l = line("", 1, chan(n));
        l = line(l, 7, std::string(p) + " main " + std::to_string(n));
        l = line(l, 22, std::to_string(n));
        l = line(l, 35, "0.5");
        l = line(l, 47, "0");
        return line(l, 59, "V") + "\r\n";
    };
    auto canLanLine = [&](int n, const char* p) {
        std::string l = line("", 1, chan(n));
        l = line(l, 7, std::string(p) + " canlan " + std::to_string(n));
        l = line(l, 22, "1.5E-22");
        l = line(l, 39, "0");
        l = line(l, 54, "3.125E-13");
        l = line(l, 69, "0");
        l = line(l, 81, "0.0125");
        l = line(l, 93, std::to_string(20 + n));
        return line(l, 103, "degC") + "\r\n";
    };
    std::string text = "Soak coefficients\r\n";
    for (int n = 0; n <= 46; ++n)
        text += mainLine(n, "A");
    text += "Rudak A Can/Lan\r\n";
    for (int n = 47; n <= 62; ++n)
        text += canLanLine(n, "A");
    text += "Rudak B\r\n";
    for (int n = 0; n <= 25; ++n)
        text += mainLine(n, "B");
    text += "Rudak B Can/Lan\r\n";
    for (int n = 26; n <= 41; ++n)
        text += canLanLine(n, "B");
    return text;
}

// WOD file number `i`: its own channel count, channels (all of payload A),
// record count, start time, interval and samples; the stop
// time matches the records, so the export asks nothing.
std::string WodBytes(int i) {
    // Every run of ten files spans the same sizes, 10 to 100 channels and
    // 300 to 3000 records, so the first ten already reach the largest.
    const int n = 10 + 10 * (i % 10);
    const int records = 300 * (1 + (i * 3 + i / 10) % 10);
    const std::int32_t start = 990662400 + i * 86400;
    const int interval = 10 + i % 50;
    std::string b;
    benchdata::AppendWodHeader(b, start, start + records * interval + interval / 2, interval, n);
    for (int j = 0; j < n; ++j)
        b.push_back(static_cast<char>((j * 13 + i) % 63));
    std::uint32_t state = static_cast<std::uint32_t>(i) * 2654435761u + 1;
    for (int k = 0; k < records; ++k)
        for (int j = 0; j < n; ++j) {
            state = state * 1664525u + 1013904223u;
            benchdata::AppendLe16(b, static_cast<std::uint16_t>(state >> 16));
        }
    return b;
}

long ResidentKiB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

int OpenDescriptors() {
    int count = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    return count - 1; // the one the listing itself holds
}

// Threads of the process: Qt's worker threads each hold an event descriptor.
int Threads() {
    int count = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/task"))
        ++count;
    return count;
}

template <class T>
T* Find(const QObject* parent, const char* name) {
    return parent ? parent->findChild<T*>(QString::fromLatin1(name)) : nullptr;
}

QWidget* TopLevel(const char* name) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String(name) && w->isVisible())
            return w;
    return nullptr;
}

void Click(const QObject* window, const char* name) {
    if (auto* b = Find<QPushButton>(window, name))
        b->click();
}

void Settle() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// Moves through the records, ticks or unticks the four channel boxes and
// moves again, so that the ticked windows follow.
void Browse(QWidget* wod, int i) {
    for (const char* b : {"cmdFwd", "cmdFwd", "cmdFwd10", "cmdFwd10", "cmdEnd", "cmdRev", "cmdRev10", "cmdZero"})
        Click(wod, b);
    const bool tick = i % 2 == 0;
    for (const char* box : {"chkViewRudakA", "chkViewRudakACanLan", "chkViewRudakB", "chkViewRudakBCanLan"})
        if (auto* c = Find<QCheckBox>(wod, box))
            c->setChecked(tick);
    if (auto* s = Find<QScrollBar>(wod, "hscroll"))
        s->setValue(s->maximum() / 2);
    for (const char* b : {"cmdFwd", "cmdFwd10", "cmdRev", "cmdEnd"})
        Click(wod, b);
}

// Opens the graph, picks five positions, builds the graph and clears it;
// every tenth file the window is closed again.
void Graph(QWidget* wod, int i) {
    if (auto* view = Find<QAction>(wod, "View"))
        view->trigger();
    QWidget* graph = TopLevel("frmGraph");
    if (!graph)
        return;
    for (int slot = 0; slot < 5; ++slot)
        if (auto* list = Find<QComboBox>(graph, ("cmbLine_" + std::to_string(slot)).c_str()); list && list->count())
            list->setCurrentIndex((i + slot * 7) % list->count());
    Click(graph, "cmdView");
    Click(graph, "cmdClear");
    if (i % 10 == 9)
        graph->close();
}

} // namespace

int main(int argc, char* argv[]) {
    const int files = argc > 1 ? std::atoi(argv[1]) : 1000;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int qtArgc = 1;
    static char* qtArgv[] = {argv[0], nullptr};
    QApplication app(qtArgc, qtArgv);
    // The offscreen platform's notes about raising windows would bury the figures.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtFatalMsg || type == QtCriticalMsg)
            std::fprintf(stderr, "%s\n", qPrintable(text));
    });

    QTemporaryDir dir;
    const std::filesystem::path folder = dir.path().toStdString();
    std::ofstream(folder / "rudcoefx", std::ios::binary) << CoefficientText();

    auto g = std::make_unique<pellwin::ModGlobal>();
    SoakPlatform platform;
    auto main = std::make_unique<frmPellwin>(*g, platform, dir.path());
    main->show();
    Settle();
    const int fdStart = OpenDescriptors();
    const int threadsStart = Threads();
    if (std::getenv("SOAK_TRACE"))
        for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd"))
            std::fprintf(stderr, "start %s\n", std::filesystem::read_symlink(e.path()).c_str());

    std::error_code ec;
    long rssTenth = 0;
    int fdTenth = 0, threadsTenth = 0;
    for (int i = 0; i < files; ++i) {
        const std::filesystem::path wod = folder / ("soak" + std::to_string(i) + ".wod");
        std::ofstream(wod, std::ios::binary) << WodBytes(i);
        platform.next = wod.string();
        Click(main.get(), "cmdOpenFile");
        Settle();
        if (QWidget* window = TopLevel("frmWODFile")) {
            Browse(window, i);
            Graph(window, i);
        }
        Click(main.get(), "cmdWriteFile");
        Settle();
        const std::filesystem::path output = folder / ("soak" + std::to_string(i) + "_ss.txt");
        if (!std::filesystem::exists(output) || platform.boxes != 0) {
            std::fprintf(stderr, "soak: file %d went wrong: %s\n", i, platform.lastBox.c_str());
            return 2;
        }
        std::filesystem::remove(wod);
        std::filesystem::remove(output);
        if (std::getenv("SOAK_TRACE") && (i % 50 == 49 || i < 3)) {
            std::fprintf(stderr, "file %d: %.1f MiB, %d descriptors\n", i + 1,
                         static_cast<double>(ResidentKiB()) / 1024, OpenDescriptors());
            for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd"))
                std::fprintf(stderr, "  %s\n", std::filesystem::read_symlink(e.path(), ec).c_str());
        }
        if (i == 9) {
            rssTenth = ResidentKiB();
            fdTenth = OpenDescriptors();
            threadsTenth = Threads();
        }
    }
    const long rssLast = ResidentKiB();
    const int fdLast = OpenDescriptors();
    const int threadsLast = Threads();
    main.reset();
    Settle();

    const long growth = rssLast - rssTenth;
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer holds freed memory back for a while: the resident
    // figure says nothing here, the leak checker at the exit does.
    const bool judged = false;
    std::printf("built with AddressSanitizer: resident memory not judged; the leak checker reports at the exit\n");
#else
    const bool judged = true;
#endif
    const bool memoryMet = !judged || growth < 5 * 1024;
    // Descriptors opened once by Qt in the first files (the event descriptors
    // of its worker threads) stay; none may be added after that.
    const bool fdMet = fdLast <= fdTenth;
    std::printf("files %d\n", files);
    std::printf("resident after file 10: %.1f MiB, after file %d: %.1f MiB, growth %+.2f MiB (target < 5 MB): %s\n",
                static_cast<double>(rssTenth) / 1024, files, static_cast<double>(rssLast) / 1024,
                static_cast<double>(growth) / 1024, !judged ? "not judged" : memoryMet ? "met" : "NOT MET");
    std::printf("open descriptors (threads) before the first file %d (%d), after file 10 %d (%d), after file %d %d "
                "(%d): %s\n",
                fdStart, threadsStart, fdTenth, threadsTenth, files, fdLast, threadsLast,
                fdMet ? "none left open" : "LEFT OPEN");
    return memoryMet && fdMet ? 0 : 1;
}
