// The messages that more than one part of the program shows: the windows,
// the command-line tool and the operations of the core. Each sentence is
// written here once.
#pragma once

#include "Host.h"

#include <string>
#include <string_view>

namespace pellwin {

// Said after a failed save that did not replace the file of that name.
inline constexpr std::string_view kEarlierFileKeptText = "Any earlier file of that name was left as it was.";

// The gap between two sentences of a message; a message box may use a blank
// line instead.
inline constexpr std::string_view kSentenceGap = "  ";
inline constexpr std::string_view kParagraphGap = "\r\n\r\n";

// "Unable to write the file PATH: REASON." and, when the file of that name
// was not replaced, kEarlierFileKeptText after `gap`.
std::string WriteFailureText(const std::string& path, const std::string& reason, bool targetReplaced,
                             std::string_view gap = kSentenceGap);

// An output file that could not be created.
inline constexpr std::string_view kOpenOutputText = "Unable to Open file for Output.";
// kOpenOutputText, then "PATH: REASON."
std::string OpenOutputFailureText(const std::string& path, const std::string& reason);

// Standard output that could not be written: "Unable to write the output:
// REASON." for the last system error.
std::string OutputWriteFailureText();

// A file of a window that could not be saved: "Unable to save the WHAT PATH:
// REASON." and kEarlierFileKeptText; `what` is "picture", "view" and so on.
std::string SaveFailureText(std::string_view what, const std::string& path, const std::string& reason);

// An export of the ticked channels when none is ticked.
inline constexpr std::string_view kNoChannelTickedText = "Tick at least one channel to export.";

// A command that needs a loaded WOD file (the export, the graph, the table)
// when none is loaded.
Message NoDataLoadedMessage();

// The questions of Host as a message box shows them: a channel byte that the
// selected payload lacks, and a record count that differs from the one the
// header's times call for.
inline constexpr std::string_view kChannelMismatchText =
    "Channel Number data does not match the selected Rudak, do you want to continue?";
inline constexpr std::string_view kChannelMismatchTitle = "Data Read Error";
Message ChannelMismatchMessage();
Message RecordCountMessage(const RecordCountMismatch& question);

} // namespace pellwin
