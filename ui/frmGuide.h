// The user guide in a window of the program: an HTML browser with Back,
// Forward and Home that follows the guide's own links, so help needs no web
// browser on the desktop. Links to other sites go to the desktop's handler.
#pragma once

#include <QMainWindow>
#include <QString>

class QTextBrowser;

class frmGuide : public QMainWindow {
    Q_OBJECT
public:
    explicit frmGuide(const QString& path, QWidget* parent = nullptr);

    // Shows the page at `path` from its top (the guide again, for Help).
    void showPage(const QString& path);
    // Scrolls the page shown to the heading whose id is `section`.
    void showSection(const QString& section);
    QTextBrowser* browser() const { return browser_; }

private:
    QTextBrowser* browser_ = nullptr;
};
