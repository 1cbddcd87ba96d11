// The About window: caption, texts, fixed size, and Exit closing only it.
#include "frmAbout.h"

#include <QAction>
#include <QLabel>
#include <QMenuBar>
#include <QPointer>
#include <QTest>

// Each slot builds its own About window, so nothing carries over between the two checks.
class AboutTest : public QObject {
    Q_OBJECT

private slots:
    void showsTitleVersionDateAndCredits() {
        frmAbout w;
        QCOMPARE(w.windowTitle(), QStringLiteral("About Pellwin"));
        // A minimum size equal to the maximum size means the user cannot resize the window.
        QCOMPARE(w.minimumSize(), w.maximumSize());
        QVERIFY(!(w.windowFlags() & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(w.windowFlags() & Qt::WindowMaximizeButtonHint));

        // A missing label yields a placeholder text naming it, so a failed comparison says which
        // label is absent instead of dereferencing null.
        auto text = [&](const char* name) {
            auto* label = w.findChild<QLabel*>(QLatin1String(name));
            return label ? label->text() : QStringLiteral("<missing %1>").arg(QLatin1String(name));
        };
        QVERIFY(text("Label1").contains(QStringLiteral("Whole Orbit Data (WOD)")));
        QCOMPARE(text("lblVer"), QStringLiteral("Version 1.00"));
        QCOMPARE(text("lblDate"), QStringLiteral("24.05.2001"));
        QVERIFY(text("lblby").contains(QStringLiteral("amateur-satellite community")));
        QVERIFY(!text("blbName").isEmpty());
        QVERIFY(text("lblDonation").contains(QStringLiteral("donation")));

        auto* version = w.findChild<QLabel*>(QStringLiteral("lblVer"));
        QVERIFY(version->font().bold());
        QCOMPARE(version->font().pointSizeF(), 12.0);
        QCOMPARE(version->palette().color(QPalette::WindowText), QColor(0, 128, 0));
        auto* title = w.findChild<QLabel*>(QStringLiteral("Label1"));
        QCOMPARE(title->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    }

    void exitItemClosesOnlyThisWindow() {
        // A second visible window shows that Exit closes the About window only, not the whole
        // application.
        QWidget other;
        other.show();
        // The QPointer turns null when the window is deleted. The deletion can be deferred, so
        // QTRY_VERIFY polls for it.
        QPointer<frmAbout> w = new frmAbout;
        w->show();
        const QList<QAction*> items = w->menuBar()->actions();
        QCOMPARE(items.size(), 1);
        QCOMPARE(items[0]->objectName(), QStringLiteral("Exit"));
        QCOMPARE(items[0]->text(), QStringLiteral("&Exit"));
        // Exit is a plain menu-bar item with no submenu under it.
        QVERIFY(!items[0]->menu());
        items[0]->trigger();
        QTRY_VERIFY(w.isNull());
        QVERIFY(other.isVisible());
    }
};

QTEST_MAIN(AboutTest)
#include "test_about.moc"
