#include "StartArguments.h"

StartArguments ParseStartArguments(const QStringList& arguments) {
    StartArguments result;
    bool optionsEnded = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (!optionsEnded && argument == QLatin1String("--")) {
            optionsEnded = true;
        } else if (!optionsEnded && (argument == QLatin1String("-h") || argument == QLatin1String("--help"))) {
            result.help = true;
        } else if (!optionsEnded && argument.size() > 1 && argument.startsWith(QLatin1Char('-'))) {
            result.error = QStringLiteral("pellwin: unknown option %1").arg(argument);
            return result;
        } else if (!result.file.isEmpty()) {
            result.error = QStringLiteral("pellwin: only one file can be read at start, not %1 as well").arg(argument);
            return result;
        } else if (argument.isEmpty()) {
            result.error = QStringLiteral("pellwin: the file name is empty");
            return result;
        } else {
            result.file = argument;
        }
    }
    return result;
}

QString StartUsage() {
    return QStringLiteral("Usage: pellwin [Qt options] [FILE.wod]\n"
                          "Starts Pellwin; with FILE it reads that WOD file once the main window is up,\n"
                          "as Open File does with a file chosen in its dialog. See pellwin(1).\n");
}
