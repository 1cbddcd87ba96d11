// The coefficient file rudcoefx and the two coefficient tables.
#pragma once

#include "Host.h"
#include "modGlobal.h"

#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pellwin {

inline constexpr std::string_view kCoeffMissingText =
    "RUDCOEFX file is not located in the Program Directory.  This file must be added for Data to be analyzed";
inline constexpr std::string_view kCoeffMissingTitle = "Coefficient File Read Error";

// Folder and file name joined with the platform's separator.
std::string JoinPath(const std::string& folder, std::string_view name);

// Reads rudcoefx, else rudcoefx.txt, from `programFolder` into CoefA and
// CoefB and sets coeffLoaded. When neither opens, asks `host` to show the
// coefficient message and leaves the tables empty.
void LoadCoefficients(ModGlobal& g, const std::string& programFolder, Host& host);

// Fills the tables from an open coefficient text. Returns the number of items
// that the text held (at most 109); items it did not hold stay empty and zero.
int ReadCoefficientItems(ModGlobal& g, std::istream& in);

// What reading a coefficient text found: the number of items it held, and
// one line for each thing that is not read as it is written (a coefficient
// that is not a number, or lies outside single precision; a comma that ends
// an item within a line), naming its line, its field and the text found.
// The values are read all the same, as ReadCoefficientItems reads them.
struct CoefficientReading {
    int items = 0;
    std::vector<std::string> problems;
};
CoefficientReading ReadCoefficientFile(ModGlobal& g, std::istream& in);

// Why the text of a coefficient field is not read as written: it is not a
// number as a whole (text that is none reads as 0, text after a number is
// dropped), or its value `value` (as ParseCoefficient read it) lies outside
// single precision. No value for a number, and for an empty field.
std::optional<std::string> CoefficientFieldProblem(std::string_view text, double value);

// The one warning for a reading's problems and for a file cut short; empty
// when there are none.
std::string CoefficientFileProblemsText(const std::string& path, const CoefficientReading& reading);

// The warning for a coefficient file that holds fewer than its 109 items.
std::string CoefficientFileCutShortText(const std::string& path, int items);

// The text without its trailing blanks (" " only).
std::string TrimTrailingBlanks(std::string_view text);

// A coefficient as the file writes it: blanks, tabs and line feeds inside are
// ignored; the longest leading decimal number gives the value; else 0.
double ParseCoefficient(std::string_view text);

// Runs the start-up sequence: help-file path, coefficients, initial payload.
// Returns whether the file commands are available.
bool StartUp(ModGlobal& g, const std::string& programFolder, Host& host);

} // namespace pellwin
