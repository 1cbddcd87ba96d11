// The Trend window's File > Export Crossings: the limit crossings of the
// files and ticked channels over the visible time range, written as
// pellwin-cli check writes them, by the same core code.
#include "frmTrend.h"

#include "Limits.h"
#include "TrendCrossings.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>

using namespace pellwin;

bool frmTrend::exportCrossings(const QString& path) {
    if (!crossings_)
        return false;
    // The records within the visible range, as Export Visible Data takes them.
    const QCPRange x = timeRange();
    const CheckRequest request = crossings_->request(static_cast<std::int64_t>(std::ceil(x.lower)),
                                                     static_cast<std::int64_t>(std::floor(x.upper)));
    const QString title = tr("Export Crossings");
    if (request.paths.empty() || !request.channels || request.channels->empty()) {
        showError(request.paths.empty() ? tr("There are no files to check.") : tr("No ticked channel has limits."),
                  title);
        return false;
    }
    std::string saveError;
    const CheckReport report = SaveCrossingsFile(g_, g_.limits, request, zone_, path.toStdString(), saveError);
    if (!saveError.empty()) {
        showError(tr("Unable to export the crossings to %1: %2").arg(path, QString::fromStdString(saveError)), title);
        return false;
    }
    // Written, but without the files that could not be read: say which.
    if (!report.errors.empty()) {
        QString text = tr("The crossings were written to %1 without these files:").arg(path);
        for (const std::string& e : report.errors)
            text += QLatin1Char('\n') + QString::fromStdString(e);
        showError(text, title);
    }
    return true;
}

void frmTrend::exportCrossingsFromDialog() {
    // What is missing is said before the save dialog asks for a name.
    if (!crossings_ || trend_.files().empty() || crossings_->request(0, 0).channels->empty()) {
        exportCrossings(QString());
        return;
    }
    QString path = QStringLiteral("crossings.csv");
    path = QFileInfo(QString::fromStdString(trend_.files().front().path)).absoluteDir().filePath(path);
    QString filter = tr("CSV table (*.csv)");
    if (!platform_.saveFile(tr("Export Crossings"), filter, path, filter, this))
        return;
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".csv");
    exportCrossings(path);
}
