/*
 * Turns a SavedView into the JSON text of a view file and back, and lists the WOD files that a
 * read view opens. Writing goes through ViewFileText, which stores each path relative to the view
 * file's folder when it lies under it. Reading goes ReadViewFile, then ParseViewFile, then
 * ViewReader: the version is checked first, then each known member in turn, and stored paths are
 * opened against the same folder. Every refusal comes back as a ViewReading with no view and a
 * message naming the file. After a view is read, MissingViewPaths, ViewWodFilesWithout and
 * MissingViewPathsText together let a caller open what is still there and say what was left out.
 */
#include "ViewFile.h"

#include "ByteOrderMark.h"
#include "Channels.h"
#include "FileIo.h"
#include "NativePath.h"
#include "Json.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <unordered_set>

namespace pellwin {

namespace fs = std::filesystem;

namespace {

// A view is a few kilobytes; a bigger file is something else given by mistake.
constexpr std::size_t kMaxViewBytes = std::size_t{16} << 20;
// Window sides read back must be whole numbers from 1 up to this; Side refuses anything else.
constexpr int kMaxWindowSide = 100000;

// The path made whole against the current folder (on Windows also against
// the current drive, a share's name included).
fs::path Absolute(const std::string& path, std::error_code& ec) {
#ifdef _WIN32
    // NativeFullPath reports no error, so `ec` is cleared for callers that test it before using
    // the result.
    ec.clear();
    return NativeFullPath(path);
#else
    return fs::absolute(PathFromUtf8(path), ec);
#endif
}

// The folder holding the view file, absolute and normalized; paths are stored and opened relative
// to it. If the view path cannot be made absolute, its text is used as given, so a relative view
// path then yields a relative folder.
fs::path ViewFolder(const std::string& viewPath) {
    std::error_code ec;
    fs::path p = Absolute(viewPath, ec);
    return (ec ? PathFromUtf8(viewPath) : p).lexically_normal().parent_path();
}

// `path` relative to `folder` when it lies under it, otherwise absolute.
std::string StoredPath(const std::string& path, const fs::path& folder) {
    // The path is normalized the same way as the folder in ViewFolder, so the comparison below is
    // between like forms.
    std::error_code ec;
    fs::path p = Absolute(path, ec);
    p = (ec ? PathFromUtf8(path) : p).lexically_normal();
    // lexically_relative gives an empty path when the two cannot be related, for example with
    // different roots, and a path starting with ".." when `p` lies outside the folder; both keep
    // the absolute form. Example: with folder /data, /data/passes/x.wod is stored as passes/x.wod,
    // while /other/y.wod stays /other/y.wod.
    const fs::path rel = p.lexically_relative(folder);
    if (rel.empty() || *rel.begin() == "..")
        return Utf8FromPath(p);
    // Written with "/" on every system, so that a view and its files copied
    // together open on Linux and on Windows alike.
    std::string text = Utf8FromPath(rel);
#ifdef _WIN32
    std::replace(text.begin(), text.end(), '\\', '/');
#endif
    return text;
}

std::string OpenedPath(const std::string& stored, const fs::path& folder) {
    const fs::path p = PathFromUtf8(stored);
    // Relative texts are joined to the view's folder, so a view moved together with its files
    // opens the same files; absolute texts are kept as they are.
    fs::path opened = (p.is_absolute() ? p : folder / p).lexically_normal();
    if (!opened.has_filename() && opened.has_relative_path())
        opened = opened.parent_path(); // "folder/." is the folder itself
    return Utf8FromPath(opened);
}

json::Array Paths(const std::vector<std::string>& paths, const fs::path& folder) {
    json::Array out;
    for (const std::string& p : paths)
        out.emplace_back(StoredPath(p, folder));
    return out;
}

// Refusals: each names the file.
std::string Damaged(const std::string& viewPath, const std::string& what) {
    return "The view " + viewPath + " is damaged: " + what + ". Nothing was changed.";
}

// Checks the members of a parsed view object one by one into a SavedView and stops at the first
// refusal. It holds references to the JSON root and the view path, so it may only live while both
// do, as it does as the temporary in ParseViewFile. An absent member leaves the SavedView default,
// and members it does not ask for are never looked at.
class ViewReader {
public:
    ViewReader(const json::Value& root, const std::string& viewPath) : root_(root), viewPath_(viewPath) {}

    ViewReading read() {
        SavedView v;
        const fs::path folder = ViewFolder(viewPath_);
        if (const json::Value* p = member("payload")) {
            if (!p->isString() || (p->string() != "A" && p->string() != "B"))
                return fail("\"payload\" must be \"A\" or \"B\"");
            v.payload = p->string();
        }
        // Stored paths come back opened against the view's folder. A refusal inside paths() has
        // already been recorded, so done() carries it.
        if (!paths("files", folder, v.files) || !paths("folders", folder, v.folders))
            return done();
        if (const json::Value* c = member("channels")) {
            if (!c->isArray())
                return fail("\"channels\" must be a list of channel numbers in hexadecimal");
            for (const json::Value& item : c->array()) {
                // A non-string item, or text that is not one or two hex digits, counts as no
                // channel and refuses the whole list. Example: "2F" reads as 47.
                const auto channel = item.isString() ? HexChannel(item.string()) : std::nullopt;
                if (!channel)
                    return fail("\"channels\" must be a list of channel numbers in hexadecimal");
                v.channels.push_back(*channel);
            }
        }
        if (const json::Value* z = member("timeZone")) {
            const auto zone = z->isString() ? ParseTimeZoneKey(z->string()) : std::nullopt;
            if (!zone)
                return fail("\"timeZone\" must be \"UTC\" or \"Local\"");
            v.timeZone = *zone;
        }
        // Both ends must parse as zoned ISO times. The negated test also refuses a NaN difference,
        // since any comparison with NaN is false. Example: 06:00:00.000 to 06:00:00.001 passes,
        // but two equal times do not.
        if (const json::Value* r = member("timeRange")) {
            double from = 0.0, to = 0.0;
            // Times are written to the millisecond: a range keeps at least one.
            if (!Time(r->find("from"), from) || !Time(r->find("to"), to) || !(to - from >= 0.001))
                return fail("\"timeRange\" must hold a \"from\" time before a \"to\" time");
            v.timeRange = std::make_pair(from, to);
        }
        if (const json::Value* axes = member("valueAxes")) {
            if (!axes->isArray())
                return fail("\"valueAxes\" must be a list of axes");
            for (const json::Value& a : axes->array()) {
                const json::Value* units = a.find("units");
                const json::Value* from = a.find("from");
                const json::Value* to = a.find("to");
                // Each axis needs string units and numeric bounds whose from lies strictly below
                // its to; equal bounds are refused.
                if (!units || !units->isString() || !from || !from->isNumber() || !to || !to->isNumber() ||
                    !(from->number() < to->number()))
                    return fail("each of \"valueAxes\" must hold \"units\" and a \"from\" below its \"to\"");
                v.valueAxes.push_back({units->string(), from->number(), to->number()});
            }
        }
        if (const json::Value* s = member("showLimits")) {
            if (!s->isBool())
                return fail("\"showLimits\" must be true or false");
            v.showLimits = s->boolean();
        }
        // Both members fill optional flags, so a view without them leaves the flags empty rather
        // than false.
        for (const auto& [key, kept] : {std::pair{"statistics", &v.statistics}, std::pair{"followNewFiles", &v.followNewFiles}})
            if (const json::Value* s = member(key)) {
                if (!s->isBool())
                    return fail("\"" + std::string(key) + "\" must be true or false");
                *kept = s->boolean();
            }
        // Width and height must both be whole numbers from 1 to kMaxWindowSide; for example 0 or
        // 1100.5 is refused.
        if (const json::Value* w = member("window")) {
            const auto w1 = Side(w->find("width"));
            const auto h1 = Side(w->find("height"));
            if (!w1 || !h1)
                return fail("\"window\" must hold a \"width\" and a \"height\" in pixels");
            v.windowSize = std::make_pair(*w1, *h1);
        }
        // Any refusal already recorded in error_ leaves no view.
        if (!error_.empty())
            return done();
        return ViewReading{std::move(v), {}};
    }

private:
    const json::Value* member(std::string_view key) const { return root_.find(key); }

    ViewReading fail(const std::string& what) {
        error_ = Damaged(viewPath_, what);
        return done();
    }
    ViewReading done() const { return ViewReading{std::nullopt, error_}; }

    // Reads a list of non-empty path texts under `key`; an absent key is no error. On a bad list
    // it records the refusal and returns false, and the items already pushed into `out` are then
    // dropped along with the SavedView.
    bool paths(std::string_view key, const fs::path& folder, std::vector<std::string>& out) {
        const json::Value* list = member(key);
        if (!list)
            return true;
        bool ok = list->isArray();
        if (ok)
            for (const json::Value& item : list->array()) {
                if (!item.isString() || item.string().empty()) {
                    ok = false;
                    break;
                }
                out.push_back(OpenedPath(item.string(), folder));
            }
        if (!ok)
            fail("\"" + std::string(key) + "\" must be a list of paths");
        return ok;
    }

    // Accepts one or two hexadecimal digits of either case, so 0 to 255. The number of the invalid
    // channel marker is refused, as it stands for no channel. Example: "17" reads as 23, while
    // "1G" and "123" are refused.
    static std::optional<int> HexChannel(const std::string& text) {
        if (text.empty() || text.size() > 2)
            return std::nullopt;
        int n = 0;
        for (const char c : text) {
            const int d = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
            if (d < 0)
                return std::nullopt;
            n = n * 16 + d;
        }
        return n == ChannelNumber(kInvalidChannelText) ? std::nullopt : std::optional<int>(n);
    }

    // A missing or non-string value fails. Otherwise `out` holds the text's time in seconds since
    // 1970, or 0 when the text does not parse.
    static bool Time(const json::Value* v, double& out) {
        if (!v || !v->isString())
            return false;
        const std::optional<double> t = ParseZoneIsoText(v->string());
        out = t.value_or(0.0);
        return t.has_value();
    }

    // Comparing with floor rejects fractions, so the cast below only sees whole numbers within
    // range.
    static std::optional<int> Side(const json::Value* v) {
        if (!v || !v->isNumber() || v->number() != std::floor(v->number()) || v->number() < 1 ||
            v->number() > kMaxWindowSide)
            return std::nullopt;
        return static_cast<int>(v->number());
    }

    const json::Value& root_;
    const std::string& viewPath_;
    std::string error_;
};

} // namespace

// Members go out in a fixed order. version, payload, files, folders, channels, timeZone, valueAxes
// and showLimits are always written, even when empty; timeRange, statistics, followNewFiles and
// window are written only when set.
std::string ViewFileText(const SavedView& view, const std::string& viewPath) {
    const fs::path folder = ViewFolder(viewPath);
    json::Object root;
    root.emplace_back("version", kViewFileVersion);
    root.emplace_back("payload", view.payload);
    root.emplace_back("files", Paths(view.files, folder));
    root.emplace_back("folders", Paths(view.folders, folder));
    json::Array channels;
    for (int c : view.channels)
        channels.emplace_back(ChannelText(c));
    root.emplace_back("channels", std::move(channels));
    root.emplace_back("timeZone", std::string(TimeZoneKey(view.timeZone)));
    // The range is written in the view's own zone, and ParseViewFile reads it back in any zone.
    if (view.timeRange)
        root.emplace_back("timeRange",
                          json::Object{{"from", ZoneIsoText(view.timeRange->first, view.timeZone, true)},
                                       {"to", ZoneIsoText(view.timeRange->second, view.timeZone, true)}});
    json::Array axes;
    for (const ViewAxisRange& a : view.valueAxes)
        axes.emplace_back(json::Object{{"units", a.units}, {"from", a.lower}, {"to", a.upper}});
    root.emplace_back("valueAxes", std::move(axes));
    root.emplace_back("showLimits", view.showLimits);
    if (view.statistics)
        root.emplace_back("statistics", *view.statistics);
    if (view.followNewFiles)
        root.emplace_back("followNewFiles", *view.followNewFiles);
    if (view.windowSize)
        root.emplace_back("window",
                          json::Object{{"width", view.windowSize->first}, {"height", view.windowSize->second}});
    return json::Write(json::Value(std::move(root)));
}

SaveResult SaveViewFile(const std::string& viewPath, const SavedView& view) {
    return SaveFile(viewPath, ViewFileText(view, viewPath));
}

// Refusals come in a set order: JSON that does not parse, a root that is not an object or has no
// version, a version that is not a whole number from 1, and then one newer than kViewFileVersion.
// Only after these are the members read.
ViewReading ParseViewFile(std::string_view text, const std::string& viewPath) {
    std::string error;
    // A leading byte order mark is removed before parsing, so files saved with one still open.
    const json::Value root = json::Parse(WithoutByteOrderMark(text), error);
    if (!error.empty())
        return {std::nullopt, "The file " + viewPath + " is not a Pellwin view (" + error + "). Nothing was changed."};
    const json::Value* version = root.find("version");
    if (!root.isObject() || !version)
        return {std::nullopt, "The file " + viewPath + " is not a Pellwin view: it has no \"version\". Nothing was changed."};
    if (!version->isNumber() || version->number() < 1 || version->number() != std::floor(version->number()))
        return {std::nullopt, Damaged(viewPath, "\"version\" must be a whole number from 1")};
    if (version->number() > kViewFileVersion)
        return {std::nullopt, "The view " + viewPath + " was saved by a newer Pellwin (view version " +
                                  std::to_string(static_cast<long long>(std::min(version->number(), 1e15))) +
                                  "); this Pellwin opens views up to version " + std::to_string(kViewFileVersion) +
                                  ". Nothing was changed."};
    return ViewReader(root, viewPath).read();
}

ViewReading ReadViewFile(const std::string& viewPath) {
    std::string text;
    int error = 0;
    // Files over kMaxViewBytes are refused before any parsing. The errno of a failed open or read
    // is turned into text by strerror.
    switch (ReadWholeFile(viewPath, kMaxViewBytes, text, error)) {
    case WholeFile::OpenFailed:
        return {std::nullopt, "Unable to open the view " + viewPath + ": " + std::strerror(error) + "."};
    case WholeFile::ReadFailed:
        return {std::nullopt, "Unable to read the view " + viewPath + ": " + std::strerror(error) + "."};
    case WholeFile::TooLarge:
        return {std::nullopt, "The file " + viewPath + " is not a Pellwin view: it is far too large for one. "
                              "Nothing was changed."};
    case WholeFile::Read: break;
    }
    return ParseViewFile(text, viewPath);
}

// Lists the folder's own entries only, one level deep.
std::vector<std::string> WodFilesInFolder(const std::string& folder) {
    std::vector<std::string> out;
    std::error_code ec;
    // A folder that cannot be opened, or an error while listing, ends the loop; the files found so
    // far are still returned.
    for (fs::directory_iterator it(PathFromUtf8(folder), ec), end; !ec && it != end; it.increment(ec)) {
        std::string ext = it->path().extension().string();
        // Only ASCII letters are lowered, so ".WOD" and ".Wod" both match.
        std::transform(ext.begin(), ext.end(), ext.begin(), [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
        std::error_code fileEc;
        // is_directory with an error code yields false when the check fails, so such an entry is
        // kept as a file.
        if (ext == ".wod" && !it->is_directory(fileEc))
            out.push_back(Utf8FromPath(it->path()));
    }
    // Sorted as byte strings of the UTF-8 text.
    std::sort(out.begin(), out.end());
    return out;
}

// Files listed one by one come first, then each folder's files in folder order. Duplicates are
// found on the lexically normal form, and the first text seen is the one kept. Example:
// "a/./x.wod" coming after "a/x.wod" is dropped.
std::vector<std::string> ViewWodFiles(const SavedView& view) {
    std::vector<std::string> out = view.files;
    for (const std::string& folder : view.folders)
        for (std::string& f : WodFilesInFolder(folder))
            out.push_back(std::move(f));
    std::unordered_set<std::string> seen;
    std::vector<std::string> unique;
    for (std::string& p : out)
        if (seen.insert(Utf8FromPath(PathFromUtf8(p).lexically_normal())).second)
            unique.push_back(std::move(p));
    return unique;
}

// A path counts as missing when exists() is false for it, and also when the check itself fails,
// since exists with an error code then returns false.
std::vector<std::string> MissingViewPaths(const SavedView& view) {
    std::vector<std::string> missing;
    for (const auto* list : {&view.files, &view.folders})
        for (const std::string& p : *list) {
            std::error_code ec;
            if (!fs::exists(p, ec))
                missing.push_back(p);
        }
    return missing;
}

// Entries are removed only on an exact text match with `missing`. A missing folder removes
// nothing, as listing it yields no files.
std::vector<std::string> ViewWodFilesWithout(const SavedView& view, const std::vector<std::string>& missing) {
    const std::unordered_set<std::string> gone(missing.begin(), missing.end());
    std::vector<std::string> out = ViewWodFiles(view);
    std::erase_if(out, [&](const std::string& p) { return gone.count(p) != 0; });
    return out;
}

std::string MissingViewPathsText(const std::string& viewPath, const std::vector<std::string>& missing) {
    if (missing.empty())
        return {};
    // The heading is singular or plural by count. Each path then follows on its own line, after a
    // blank line, since the heading ends with a newline and each path starts with one.
    std::string text = missing.size() == 1 ? "This file of the view " + viewPath + " is missing and was left out:\n"
                                           : "These files of the view " + viewPath + " are missing and were left out:\n";
    for (const std::string& p : missing)
        text += "\n" + p;
    return text;
}

} // namespace pellwin
