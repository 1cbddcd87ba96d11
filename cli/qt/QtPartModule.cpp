// The Qt part of pellwin-cli (see QtPart.h): the system locale and the
// pictures, with Qt Gui.
#include "GraphPainter.h"
#include "PictureFile.h"
#include "QtPart.h"
#include "SafeSave.h"
#include "SystemLocale.h"
#include "TrendPainter.h"

#include <QGuiApplication>
#include <QImage>
#include <QString>

#include <optional>

namespace {

using namespace pellwin;

// The application object the texts of a picture need, on a platform without
// windows unless QT_QPA_PLATFORM names another: offscreen, or minimal on
// Windows, whose Qt has no offscreen platform.
class PictureApplication {
public:
    // Builds the application with argv0 as its only argument: argv_ ends in a null pointer, and
    // argc_ and argv_ are members because QGuiApplication keeps references to them for its whole
    // lifetime.
    explicit PictureApplication(char* argv0) : argv_{argv0, nullptr} {
#ifdef _WIN32
        constexpr const char* kPlatform = "minimal";
#else
        constexpr const char* kPlatform = "offscreen";
#endif
        // The platform is chosen when the application is built, so the variable must be set before
        // emplace; a value the user already set is kept.
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", kPlatform);
        app_.emplace(argc_, argv_);
    }

private:
    int argc_ = 1;
    char* argv_[2];
    // Held in an optional so it is built only after the environment is set; as the last member, it
    // is destroyed before argc_ and argv_.
    std::optional<QGuiApplication> app_;
};

std::string WriteGraphPng(const GraphModel& model, int width, int height, const std::string& path, char* argv0) {
    // The application lives until the function returns, so it covers the rendering and the drawing
    // of the picture's texts.
    PictureApplication app(argv0);
    const QImage image = RenderGraphImage(model, QSize(width, height), true, true);
    if (image.isNull())
        return "Unable to write the picture " + path + ".";
    const SaveResult saved = SavePicture(path, PngBytes(image));
    // An empty string means success; any other text is the message to show.
    return saved.ok ? std::string() : "Unable to write the picture " + path + ": " + saved.reason + ".";
}

std::string WriteTrendPicture(const ModGlobal& g, const TrendArchive& trend, double from, double to, int width,
                              int height, const std::string& format, const std::string& path,
                              const LimitsTable* limits, TimeZoneChoice zone, char* argv0) {
    PictureApplication app(argv0);
    TrendSceneRequest request;
    request.limits = limits;
    request.zone = zone;
    request.from = from;
    request.to = to;
    request.size = QSize(width, height);
    const QByteArray bytes = TrendSceneBytes(BuildTrendScene(trend, g, request), QString::fromStdString(format));
    const SaveResult saved = SavePicture(path, bytes);
    return saved.ok ? std::string() : "Unable to write the picture " + path + ": " + saved.reason + ".";
}

} // namespace

#if defined(__GNUC__)
#define PELLWIN_CLI_QT_ENTRY __attribute__((visibility("default")))
#else
#define PELLWIN_CLI_QT_ENTRY
#endif

extern "C" PELLWIN_CLI_QT_ENTRY const pellwin::cli::QtPart* pellwin_cli_qt_part(std::size_t size) {
    static const pellwin::cli::QtPart part{
        .systemSeparators = SystemSeparators,
        .writeGraphPng = WriteGraphPng,
        .writeTrendPicture = WriteTrendPicture,
    };
    // The caller passes its own sizeof(QtPart); a different size, as from a mismatched build,
    // gives nullptr rather than a table of another layout.
    return size == sizeof(part) ? &part : nullptr;
}
