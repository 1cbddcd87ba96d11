#include "frmGuide.h"

#include "ScrollBarNames.h"

#include <QAction>
#include <QFileInfo>
#include <QKeySequence>
#include <QScrollBar>
#include <QStyle>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTimer>
#include <QToolBar>
#include <QUrl>

namespace {

// The browser keeps, with each place in its history, the link or selection
// the reader had there and scrolls that back into view on a return, after
// the place's own scroll position: the link clicked in the contents would
// pull Forward back to the contents. Leaving a place by Back or Forward
// therefore keeps a plain cursor in the middle of what is in view, so the
// return shows the view the reader left.
class GuideBrowser : public QTextBrowser {
public:
    using QTextBrowser::QTextBrowser;
    void backward() override {
        keepView();
        QTextBrowser::backward();
    }
    void forward() override {
        keepView();
        QTextBrowser::forward();
    }

private:
    void keepView() {
        QTextCursor inView = cursorForPosition(viewport()->rect().center());
        inView.clearSelection();
        setTextCursor(inView);
    }
};

} // namespace

frmGuide::frmGuide(const QString& path, QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("frmGuide"));
    setWindowTitle(QStringLiteral("Pellwin User Guide"));
    browser_ = new GuideBrowser(this);
    browser_->setObjectName(QStringLiteral("txtGuide"));
    browser_->setAccessibleName(QStringLiteral("User guide"));
    NameScrollBars(browser_, browser_->accessibleName());
    browser_->setOpenExternalLinks(true);
    // The guide sets its own dark text colours, so it is shown on white
    // paper whatever the desktop's palette; the window around it follows the
    // palette.
    QPalette paper = browser_->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        paper.setColor(group, QPalette::Base, Qt::white);
        paper.setColor(group, QPalette::Text, QColor(0x1b, 0x1b, 0x1b));
        paper.setColor(group, QPalette::Link, QColor(0x1d, 0x3f, 0x86));
        paper.setColor(group, QPalette::LinkVisited, QColor(0x55, 0x1a, 0x8b));
    }
    browser_->setPalette(paper);
    setCentralWidget(browser_);

    QToolBar* bar = addToolBar(QStringLiteral("Navigation"));
    bar->setObjectName(QStringLiteral("tbrGuide"));
    bar->setMovable(false);
    // Back and Forward, each usable while the browser's history allows it.
    const auto addStep = [this, bar](QStyle::StandardPixmap icon, const QString& text, const char* name,
                                     QKeySequence::StandardKey key, void (QTextBrowser::*step)(),
                                     void (QTextBrowser::*available)(bool)) {
        QAction* action = bar->addAction(style()->standardIcon(icon), text);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(key);
        action->setEnabled(false);
        connect(action, &QAction::triggered, browser_, step);
        connect(browser_, available, action, &QAction::setEnabled);
    };
    addStep(QStyle::SP_ArrowBack, QStringLiteral("&Back"), "mnuBack", QKeySequence::Back, &QTextBrowser::backward,
            &QTextBrowser::backwardAvailable);
    addStep(QStyle::SP_ArrowForward, QStringLiteral("&Forward"), "mnuForward", QKeySequence::Forward,
            &QTextBrowser::forward, &QTextBrowser::forwardAvailable);
    QAction* home = bar->addAction(style()->standardIcon(QStyle::SP_DirHomeIcon), QStringLiteral("&Contents"));
    home->setObjectName(QStringLiteral("mnuHome"));
    connect(home, &QAction::triggered, browser_, &QTextBrowser::home);
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);

    connect(browser_, &QTextBrowser::sourceChanged, this, [this] {
        const QString title = browser_->documentTitle();
        setWindowTitle(title.isEmpty() ? QStringLiteral("Pellwin User Guide") : title);
    });
    resize(820, 640);
    showPage(path);
}

void frmGuide::showPage(const QString& path) {
    const QUrl url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    if (browser_->source() != url)
        browser_->setSource(url);
    browser_->verticalScrollBar()->setValue(0);
}

void frmGuide::showSection(const QString& section) {
    browser_->scrollToAnchor(section);
    // Again once a window shown just now has its size.
    QTimer::singleShot(0, browser_, [browser = browser_, section] { browser->scrollToAnchor(section); });
}
