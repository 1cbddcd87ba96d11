/*
 * Reads the command line in two ways: TextRequestOf scans the raw line, Qt options included, for
 * help or version before any window system exists, and ParseStartArguments sorts what QApplication
 * left into files, flags or a usage error. The first skips the value of each Qt option that takes
 * one; the second stops at its first error.
 */
#include "StartArguments.h"

#ifndef PELLWIN_VERSION
// A build given no version reports "unknown".
#define PELLWIN_VERSION "unknown"
#endif

namespace {

bool IsHelp(const QString& argument) {
    return argument == QLatin1String("-h") || argument == QLatin1String("--help");
}

bool IsVersion(const QString& argument) {
    return argument == QLatin1String("-v") || argument == QLatin1String("--version");
}

// Qt's options that take the next argument as their value, with one dash or
// two.
bool TakesValue(const QString& argument) {
    // Names are matched after one or two leading dashes are removed, so "-style" and "--style"
    // both take a value while "-style=fusion" matches no name.
    static const QStringList kOptions = {
        QStringLiteral("platform"),     QStringLiteral("platformpluginpath"), QStringLiteral("platformtheme"),
        QStringLiteral("plugin"),       QStringLiteral("qwindowgeometry"),    QStringLiteral("qwindowicon"),
        QStringLiteral("qwindowtitle"), QStringLiteral("session"),            QStringLiteral("display"),
        QStringLiteral("geometry"),     QStringLiteral("style"),              QStringLiteral("stylesheet"),
        QStringLiteral("name"),         QStringLiteral("title"),              QStringLiteral("visual")};
    QString name = argument;
    if (name.startsWith(QLatin1String("--")))
        name.remove(0, 2);
    else if (name.startsWith(QLatin1Char('-')))
        name.remove(0, 1);
    else
        return false;
    return kOptions.contains(name);
}

} // namespace

StartArguments ParseStartArguments(const QStringList& arguments) {
    StartArguments result;
    bool optionsEnded = false;
    // Index 0 is the program's name and is skipped.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // After "--" every argument, dashes and all, is taken as a file.
        if (!optionsEnded && argument == QLatin1String("--")) {
            optionsEnded = true;
        } else if (!optionsEnded && IsHelp(argument)) {
            result.help = true;
        } else if (!optionsEnded && IsVersion(argument)) {
            result.version = true;
        } else if (!optionsEnded && argument.size() > 1 && argument.startsWith(QLatin1Char('-'))) {
            result.error = QStringLiteral("pellwin: unknown option %1").arg(argument);
            // The first error ends parsing; files gathered before it stay in the result.
            return result;
        } else if (argument.isEmpty()) {
            result.error = QStringLiteral("pellwin: the file name is empty");
            return result;
        } else {
            result.files << argument;
        }
    }
    return result;
}

TextRequest TextRequestOf(const QStringList& arguments) {
    TextRequest request = TextRequest::None;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // Nothing after "--" asks for text, since it is a file name.
        if (argument == QLatin1String("--"))
            break;
        // In "-style -h" the "-h" is the style's value, so the answer is None.
        if (TakesValue(argument))
            ++i; // its value, whatever it reads
        else if (IsHelp(argument))
            return TextRequest::Help; // help wins over the version
        else if (IsVersion(argument))
            request = TextRequest::Version;
    }
    return request;
}

QString StartUsage() {
    return QStringLiteral("Usage: pellwin [Qt options] [FILE.wod ... | VIEW.pellwin-view]\n"
                          "Starts Pellwin. With FILE it reads that WOD file once the main window is up,\n"
                          "as Open File does with a file chosen in its dialog; with several files it reads\n"
                          "the first so and shows all of them in the Trend window. A saved Trend view\n"
                          "(VIEW.pellwin-view) opens in the Trend window. While Pellwin runs,\n"
                          "starting it again with files hands them to the running program.\n"
                          "  -h, --help     show this text and end\n"
                          "  -v, --version  show the version and end\n"
                          "See pellwin(1).\n");
}

QString StartVersion() { return QStringLiteral("pellwin " PELLWIN_VERSION "\n"); }
