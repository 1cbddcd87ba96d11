/*
 * Builds the synthetic files and the running program for the window tests. Line formats one
 * CRLF-ended text line, and MainLine and CanLanLine lay out fixed-column coefficient rows with it.
 * WriteCoefficientFile writes the four coefficient tables into rudcoefx, and WriteWodFile turns a
 * WodContent into a WOD file through the WodFile builder. Program fills a temporary folder before
 * it builds and shows the main window. Its read and readNew press Open File with the scripted
 * platform's nextFile set. Click, Trigger and LabelText find children through Child, which stops
 * the test run when a name is missing.
 */
#include "UiFixtures.h"

#include "WodBuilder.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QPushButton>

#include <cstdarg>
#include <cstdio>

namespace {

// The format attribute lets the compiler check each call's arguments against its printf format.
QByteArray Line(const char* format, ...) __attribute__((format(printf, 1, 2)));
QByteArray Line(const char* format, ...) {
    // vsnprintf cuts any line longer than 255 characters instead of writing past the buffer.
    char buffer[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return QByteArray(buffer) + "\r\n";
}

// The coefficients are written in the order c, b, a. The tests use c as the constant term and b as
// the factor of the raw value. The channel goes out as two-character upper-case hex, so channel 3
// is " 3" and channel 47 is "2F".
QByteArray MainLine(const char* payload, int n, double a, double b, double c, const char* units) {
    const QByteArray desc = QStringLiteral("%1 Chan %2").arg(QLatin1String(payload)).arg(n).toLatin1();
    const QByteArray cs = QByteArray::number(c), bs = QByteArray::number(b), as = QByteArray::number(a);
    // Columns: Chan 1-2, Desc 7-20, c 22-33, b 35-45, a 47-57, Units 59-68.
    return Line("%2X    %-14s %12s %11s %11s %s", n, desc.constData(), cs.constData(), bs.constData(),
                as.constData(), units);
}

// The a to d columns are always "0", so e is the factor and f is the constant. For example,
// CanLanLine("B", 30, 3, -30, "dB") calibrates to 3 * x - 30.
QByteArray CanLanLine(const char* payload, int n, double e, double f, const char* units) {
    const QByteArray desc = QStringLiteral("%1 Chan %2").arg(QLatin1String(payload)).arg(n).toLatin1();
    const QByteArray es = QByteArray::number(e), fs = QByteArray::number(f);
    // Columns: Chan 1-2, Desc 7-20, a 22-37, b 39-52, c 54-67, d 69-79, e 81-91, f 93-101, Units 103-108.
    return Line("%2X    %-14s %16s %14s %14s %11s %11s %9s %s", n, desc.constData(), "0", "0", "0", "0",
                es.constData(), fs.constData(), units);
}

} // namespace

// Four tables follow the title line, each after a heading line. They are A main channels 0–46 (47
// rows), A Can/Lan 47–62 (16), B main 0–25 (26) and B Can/Lan 26–41 (16). These counts are the row
// counts the channel windows show.
void WriteCoefficientFile(const QString& folder) {
    QByteArray text = Line("Synthetic coefficients for the window tests");
    for (int n = 0; n <= 46; ++n)
        text += MainLine("A", n, 0, 0.5, n, "V");
    text += Line("Rudak A Can/Lan channels");
    for (int n = 47; n <= 62; ++n)
        text += CanLanLine("A", n, 1, n, "mA");
    text += Line("Rudak B main channels");
    for (int n = 0; n <= 25; ++n)
        text += MainLine("B", n, 0, 2, -n, "W");
    text += Line("Rudak B Can/Lan channels");
    for (int n = 26; n <= 41; ++n)
        text += CanLanLine("B", n, 3, -n, "dB");
    QFile file(folder + QStringLiteral("/rudcoefx"));
    // A short or failed write stops the whole test program, because every later check would read a
    // broken table.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        qFatal("cannot write the coefficient file");
}

QString WriteWodFile(const QString& path, const WodContent& content) {
    // A stop left equal to start is derived from the records. For example, 4 records at 60 s end
    // at start + 240.
    const std::int64_t stop =
        content.stop == content.start ? content.start + static_cast<std::int64_t>(content.records) * content.interval : content.stop;
    pellwin::test::WodFile file(static_cast<std::int32_t>(content.start), static_cast<std::int32_t>(stop),
                                static_cast<std::uint16_t>(content.interval), content.channels);
    const int n = static_cast<int>(content.channels.size());
    for (int k = 0; k < content.records; ++k) {
        std::vector<std::int16_t> samples;
        // Without a sample function, record 2 at position 1 is 100 * 2 + 1 = 201.
        for (int j = 1; j <= n; ++j)
            samples.push_back(content.sample ? content.sample(k, j) : static_cast<std::int16_t>(100 * k + j));
        file.record(samples);
    }
    file.write(QFile::encodeName(path).toStdString());
    return path;
}

// The folder, coefficients and limits are written before the main window is built with the folder
// path, so they already exist when it starts.
Program::Program(bool withCoefficients, const QByteArray& limitsFile) {
    if (!dir.isValid())
        qFatal("no temporary folder");
    if (withCoefficients)
        WriteCoefficientFile(dir.path());
    if (!limitsFile.isEmpty()) {
        QFile limits(dir.filePath(QStringLiteral("rudlimits")));
        if (!limits.open(QIODevice::WriteOnly) || limits.write(limitsFile) != limitsFile.size())
            qFatal("cannot write the limits file");
    }
    // The window gets references to g and platform, which are declared before main, so they
    // outlive it.
    main = std::make_unique<frmPellwin>(*g, platform, dir.path());
    main->show();
}

// The main window goes first, while the platform, globals and folder it refers to still exist.
Program::~Program() { main.reset(); }

frmWODFile* Program::read(const QString& file) {
    // nextFile stays set after this read, so a later open dialog would return the same file.
    platform.nextFile = file.toStdString();
    Click(main.get(), "cmdOpenFile");
    return main->wodWindow();
}

frmWODFile* Program::readNew(int records, std::vector<std::uint8_t> channels) {
    WodContent content;
    content.channels = std::move(channels);
    content.records = records;
    return readNew(content);
}

frmWODFile* Program::readNew(const WodContent& content) {
    // filesWritten is incremented first, so the first call writes file-1.wod and each later call
    // gets a fresh name.
    return read(wod(QStringLiteral("file-%1.wod").arg(++filesWritten), content));
}

QString LabelText(const QObject* window, const char* name) { return Child<QLabel>(window, name)->text(); }

void Click(const QObject* window, const char* name) { Child<QPushButton>(window, name)->click(); }

void Trigger(const QObject* window, const char* name) { Child<QAction>(window, name)->trigger(); }
