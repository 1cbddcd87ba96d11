// A saved Trend view, "NAME.pellwin-view": what the Trend window shows, so
// that the window, the desktop and pellwin-cli can open the same picture
// again. The file is JSON:
//
//     {
//       "version": 1,
//       "payload": "A",
//       "files": ["passes/2001-06-12.wod", "/data/other/2001-06-13.wod"],
//       "folders": ["passes"],
//       "channels": ["17", "2F"],
//       "timeZone": "UTC",
//       "timeRange": {"from": "2001-06-12T06:00:00Z", "to": "2001-06-13T06:00:00Z"},
//       "valueAxes": [{"units": "DEG C", "from": -10, "to": 40}],
//       "showLimits": true,
//       "statistics": false,
//       "followNewFiles": false,
//       "window": {"width": 1100, "height": 650}
//     }
//
// Paths under the view file's folder are written relative to it, others as
// they are (absolute). Channels are the channel list's hexadecimal texts.
// Times are written in the chosen zone with their offset, and read in any.
// Every member but "version" may be left out; members this program does not
// know are passed over, so that a view of the same version written by a
// later program still opens.
#pragma once

#include "SafeSave.h"
#include "TimeZone.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pellwin {

// The version this program writes, and the newest it reads.
inline constexpr int kViewFileVersion = 1;
// The extension of view files, with its dot.
inline constexpr std::string_view kViewFileExtension = ".pellwin-view";

// A value axis whose range the user set by hand; axes are one per units.
struct ViewAxisRange {
    std::string units;
    double lower = 0.0;
    double upper = 0.0;
    friend bool operator==(const ViewAxisRange&, const ViewAxisRange&) = default;
};

struct SavedView {
    std::string payload = "A";
    std::vector<std::string> files;    // added one by one; absolute once read
    std::vector<std::string> folders;  // added as folders: their WOD files at the time of opening
    std::vector<int> channels;         // ticked, in ticking order
    TimeZoneChoice timeZone = TimeZoneChoice::Utc;
    std::optional<std::pair<double, double>> timeRange; // seconds since 1970; none: the whole range
    std::vector<ViewAxisRange> valueAxes;
    bool showLimits = true;
    // View > Statistics and View > Follow New Files; none (a view written
    // before they were kept): the window's choices stay as they are.
    std::optional<bool> statistics;
    std::optional<bool> followNewFiles;
    std::optional<std::pair<int, int>> windowSize;      // width, height
    friend bool operator==(const SavedView&, const SavedView&) = default;
};

// The view as the text of a view file at `viewPath` (whose folder the paths
// are made relative to).
std::string ViewFileText(const SavedView& view, const std::string& viewPath);

// Writes the view through the safe save: the file is the old one or the
// complete new one.
SaveResult SaveViewFile(const std::string& viewPath, const SavedView& view);

struct ViewReading {
    std::optional<SavedView> view; // with absolute paths
    std::string error;             // when there is no view: why, naming the file
};

// Reads a view file. A file that cannot be read, that is no view, or that a
// later program wrote in a newer version is refused with a message that
// names it.
ViewReading ReadViewFile(const std::string& viewPath);
// The same for a view file's text.
ViewReading ParseViewFile(std::string_view text, const std::string& viewPath);

// The WOD files of a folder (names ending in ".wod" in any case), sorted by
// name; none when it cannot be listed.
std::vector<std::string> WodFilesInFolder(const std::string& folder);

// The files a view opens: its files, then each folder's WOD files, each path
// once.
std::vector<std::string> ViewWodFiles(const SavedView& view);

// The view's files and folders that are not there (any more).
std::vector<std::string> MissingViewPaths(const SavedView& view);

// The files a view opens (ViewWodFiles) but those of `missing`.
std::vector<std::string> ViewWodFilesWithout(const SavedView& view, const std::vector<std::string>& missing);

// The message for missing files and folders, naming each; empty when none.
std::string MissingViewPathsText(const std::string& viewPath, const std::vector<std::string>& missing);

} // namespace pellwin
