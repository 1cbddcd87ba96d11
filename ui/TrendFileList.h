// The Trend window's list of files: one row per file in time order with its
// first and last record time and its record count, then the files refused
// for the payload the Trend draws, each with its reason. Selected files are
// removed with the Delete key or the list's context menu.
#pragma once

#include <QList>
#include <QString>
#include <QTreeWidget>

#include <vector>

class QAction;

namespace pellwin {
struct TrendFile;
}

class TrendFileList : public QTreeWidget {
    Q_OBJECT
public:
    explicit TrendFileList(QWidget* parent = nullptr);

    void showFiles(const std::vector<pellwin::TrendFile>& files);
    // A file listed but not drawn, and why.
    struct Refused {
        QString path;
        QString reason;
    };
    // The refused files, shown after the drawn ones from now on.
    void setRefused(std::vector<Refused> refused);
    const std::vector<Refused>& refused() const { return refused_; }
    // Rows of the selected files, ascending.
    QList<int> selectedRows() const;
    QAction* removeSelectedAction() const { return remove_; }

signals:
    void removeRequested(const QList<int>& rows);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void addRefusedRows();

    QAction* remove_ = nullptr;
    std::vector<Refused> refused_;
    int drawn_ = 0; // rows of drawn files, before the refused ones
};
