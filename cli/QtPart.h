// pellwin-cli's Qt part: what needs Qt (the system locale's separators and
// the pictures) is built as a module of its own that the tool loads only for
// the commands that use it. The table and the help then start without
// loading Qt and the libraries behind it, which costs more than the table of
// a whole file takes to write.
//
// A command that needs Qt for more adds an entry to QtPart, writes the
// function in cli/qt/ and fills the entry in QtPartModule.cpp.
#pragma once

#include "Graph.h"
#include "Limits.h"
#include "TextForms.h"
#include "TimeZone.h"
#include "Trend.h"
#include "modGlobal.h"

#include <cstddef>
#include <string>

namespace pellwin::cli {

struct QtPart {
    // The user's locale as the core wants it.
    LocaleSeparators (*systemSeparators)() = nullptr;
    // Draws the graph window's picture of `model` at width x height and
    // writes it as the PNG file `path`; an empty text, or why not.
    std::string (*writeGraphPng)(const GraphModel& model, int width, int height, const std::string& path,
                                 char* argv0) = nullptr;
    // Draws the Trend window's picture of `trend` over [from, to] (seconds
    // since 1970) at width x height and saves it through the safe save as
    // `format` ("png" or "svg") in `path`, with the lines of `limits` where
    // given, its times in the clock of `zone` (the time axis's title says
    // which); an empty text, or why not.
    std::string (*writeTrendPicture)(const ModGlobal& g, const TrendArchive& trend, double from, double to, int width,
                                     int height, const std::string& format, const std::string& path,
                                     const LimitsTable* limits, TimeZoneChoice zone, char* argv0) = nullptr;
};

// The Qt part, loaded on the first call (from beside the executable, where
// the build and the install both put it); nullptr and `error` naming the
// module and the reason when it cannot be loaded.
const QtPart* LoadQtPart(std::string& error);

// The folder that holds this executable.
std::string ProgramFolder(const char* argv0);

} // namespace pellwin::cli

// The module's one entry point; nullptr when `size` is not the size of the
// QtPart it was built with (a module of another build).
extern "C" const pellwin::cli::QtPart* pellwin_cli_qt_part(std::size_t size);
