// Writing the loaded WOD file as a comma-delimited text file beside it.
#pragma once

#include "Host.h"
#include "TextForms.h"
#include "modGlobal.h"

#include <functional>
#include <optional>
#include <string>

namespace pellwin {

enum class ExportOutcome { Written, NoData, Cancelled, Failed };

struct ExportReport {
    ExportOutcome outcome = ExportOutcome::Failed;
    std::string outputPath;
    std::string error;
    std::string reason; // the system's reason when the file could not be created
};

// The output name: the input name without its last four characters, then
// "_ss.txt". Empty when no such name can be formed in the input's folder.
std::string ExportFileName(const std::string& inputFileName);

// The output name in `outputFolder`: the folder joined with the file name
// part of ExportFileName. ExportFileName itself when the folder is empty.
std::string ExportFileNameIn(const std::string& inputFileName, const std::string& outputFolder);

// The expected record count from the header times and the interval, or no
// value when the interval is 0.
std::optional<std::int64_t> ExpectedRecordCount(const ModGlobal& g);

// Writes the export. `rudakA` and `rudakB` are the states of the main
// window's payload buttons. The file is written through SafeSave: an earlier
// file of that name keeps its mode (or its link, whose target gets the new
// text) and survives any failure whole.
// With an `outputFolder` the file goes there instead of beside the WOD file.
// `written`, when given, hears the running count of records written, once
// for each record.
using RecordCounter = std::function<void(int)>;
ExportReport WriteCommaDelimitedFile(ModGlobal& g, bool rudakA, bool rudakB, Host& host,
                                     const LocaleSeparators& loc = {}, const std::string& outputFolder = {},
                                     const RecordCounter& written = {});

// The whole export text, as the file would hold it.
std::string BuildExportText(ModGlobal& g, const LocaleSeparators& loc = {});

} // namespace pellwin
