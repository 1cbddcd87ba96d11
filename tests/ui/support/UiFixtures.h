// Synthetic files and a running program for the window tests.
//
// The coefficient file gives every channel a simple, recognisable
// calibration, so that a value text tells which table, channel and sample
// it came from:
//   payload A main channel n:     0.5 * x + n       units "V"
//   payload A Can/Lan channel n:  x + n             units "mA"
//   payload B main channel n:     2 * x - n         units "W"
//   payload B Can/Lan channel n:  3 * x - n         units "dB"
// and the description "<payload> Chan <n>".
#pragma once

#include "ScriptedPlatform.h"
#include "WodBuilder.h"
#include "frmPellwin.h"
#include "frmWODFile.h"
#include "modGlobal.h"

#include <QTemporaryDir>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// Seconds since 1 January 1970 of 24 May 2001 00:00:00.
inline constexpr std::int64_t kMay24_2001 = pellwin::test::kMay24;

// Writes the synthetic rudcoefx into `folder`.
void WriteCoefficientFile(const QString& folder);

struct WodContent {
    std::int64_t start = kMay24_2001;
    std::int64_t stop = kMay24_2001;   // set from the records when left equal to start
    int interval = 60;
    std::vector<std::uint8_t> channels{};
    int records = 0;
    // Raw sample of record k at position j (from 1); default: 100 * k + j.
    std::function<std::int16_t(int k, int j)> sample{};
};

// Writes a WOD file and returns its path.
QString WriteWodFile(const QString& path, const WodContent& content);

// The program as started from a folder, driven through a scripted platform.
struct Program {
    QTemporaryDir dir;
    std::unique_ptr<pellwin::ModGlobal> g = std::make_unique<pellwin::ModGlobal>();
    ScriptedPlatform platform;
    std::unique_ptr<frmPellwin> main;
    int filesWritten = 0;

    // Starts the program, with or without a coefficient file in its folder,
    // and with `limitsFile` as its rudlimits when it is not empty.
    explicit Program(bool withCoefficients = true, const QByteArray& limitsFile = {});
    ~Program();

    QString path(const QString& name) const { return dir.filePath(name); }
    QString wod(const QString& name, const WodContent& content) { return WriteWodFile(path(name), content); }

    // Clicks "Open File" with the dialog answering `file`; the WOD window.
    frmWODFile* read(const QString& file);
    // Writes a file of `records` records with the default samples of the
    // given channels, and reads it.
    frmWODFile* readNew(int records, std::vector<std::uint8_t> channels = {3});
    // Writes a file of `content` under a fresh name and reads it.
    frmWODFile* readNew(const WodContent& content);
    frmWODFile* wodWindow() const { return main->wodWindow(); }
    // The program's one session, which the windows watch.
    Session& session() const { return main->session(); }
};

// A named child of a window; fails the test program when missing, since
// every later step would be meaningless.
template <class T>
T* Child(const QObject* parent, const QString& name) {
    T* child = parent ? parent->findChild<T*>(name) : nullptr;
    if (!child)
        qFatal("no child %s", qPrintable(name));
    return child;
}
template <class T>
T* Child(const QObject* parent, const char* name) {
    return Child<T>(parent, QString::fromLatin1(name));
}

// Text of a label of a window.
QString LabelText(const QObject* window, const char* name);
// Clicks a named button of a window.
void Click(const QObject* window, const char* name);
// Triggers a named menu item of a window.
void Trigger(const QObject* window, const char* name);
