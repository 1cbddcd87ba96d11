// The Trend window's list of files: one row per file in time order with its
// first and last record time and its record count. Selected files are
// removed with the Delete key or the list's context menu.
#pragma once

#include <QList>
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
    // Rows of the selected files, ascending.
    QList<int> selectedRows() const;
    QAction* removeSelectedAction() const { return remove_; }

signals:
    void removeRequested(const QList<int>& rows);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QAction* remove_ = nullptr;
};
