// What a screen reader finds in every window of the program: each control
// has a name to read, and the Trend window's channel items say whether they
// are ticked.
#include "UiFixtures.h"
#include "dlgTableExport.h"
#include "frmGuide.h"
#include "frmTrend.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QTest>
#include <QTreeWidget>

#include <set>

using namespace Qt::Literals::StringLiterals;

namespace {

// The roles of what a user operates or reads as a whole; their children
// (the items of a list, the cells of a tree) are read too.
bool IsControl(QAccessible::Role role) {
    static const std::set<QAccessible::Role> kControls = {
        QAccessible::PushButton, QAccessible::CheckBox,   QAccessible::RadioButton, QAccessible::ComboBox,
        QAccessible::ScrollBar,  QAccessible::Slider,     QAccessible::SpinBox,     QAccessible::EditableText,
        QAccessible::List,       QAccessible::ListItem,   QAccessible::Tree,        QAccessible::TreeItem,
        QAccessible::Table,      QAccessible::Cell,       QAccessible::ToolBar,     QAccessible::ButtonMenu,
        QAccessible::ButtonDropDown, QAccessible::Graphic, QAccessible::Document,   QAccessible::PageTab};
    return kControls.count(role) > 0;
}

// Every control under `node` without a name, as "window / object (role)".
void Unnamed(QAccessibleInterface* node, const QString& window, QStringList& found, int depth = 0) {
    if (!node || depth > 40)
        return;
    if (node->state().invisible)
        return;
    // Scroll bars too: a screen reader offers them as controls of their own.
    if (IsControl(node->role()) && node->text(QAccessible::Name).trimmed().isEmpty()) {
        QString what = node->object() ? node->object()->objectName() : QString();
        if (what.isEmpty() && node->object())
            what = QString::fromLatin1(node->object()->metaObject()->className());
        found << u"%1 / %2 (role 0x%3)"_s.arg(window, what).arg(int(node->role()), 0, 16);
    }
    for (int i = 0; i < node->childCount(); ++i)
        Unnamed(node->child(i), window, found, depth + 1);
}

// The accessible item of the channel whose number text is `chan`.
QAccessibleInterface* ChannelItem(QTreeWidget* list, const QString& chan) {
    QAccessibleInterface* tree = QAccessible::queryAccessibleInterface(list);
    for (int i = 0; tree && i < tree->childCount(); ++i)
        if (QAccessibleInterface* cell = tree->child(i); cell && cell->text(QAccessible::Name) == chan)
            return cell;
    return nullptr;
}

} // namespace

class AccessibilityTest : public QObject {
    Q_OBJECT
private slots:
    void everyControlOfEveryWindowHasAName();
    void trendChannelItemsSayWhetherTheyAreTicked();
};

void AccessibilityTest::everyControlOfEveryWindowHasAName() {
    Program s;
    frmWODFile* w = s.readNew(12, {3, 5, 0x20, 0x30});
    for (const char* box : {"chkViewRudakA", "chkViewRudakACanLan", "chkViewRudakB", "chkViewRudakBCanLan"})
        Child<QCheckBox>(w, box)->setChecked(true);
    Trigger(w, "View");
    Trigger(w, "mnuTrend");
    s.main->windows().trend->setChannelTicked(3, true);
    Trigger(s.main.get(), "mnuCoeff");
    Trigger(s.main.get(), "mnuAbout");
    Trigger(s.main.get(), "mnuTableExport");
    frmGuide guide(QStringLiteral(PELLWIN_GUIDE));
    guide.show();
    QCoreApplication::processEvents();

    QStringList windows;
    QStringList found;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible())
            continue;
        const QString name = window->objectName().isEmpty() ? QString::fromLatin1(window->metaObject()->className())
                                                            : window->objectName();
        windows << name;
        Unnamed(QAccessible::queryAccessibleInterface(window), name, found);
    }
    windows.sort();
    for (const QString& expected : {u"frmPellwin"_s, u"frmWODFile"_s, u"frmRudakA"_s, u"frmRudakBCanLan"_s,
                                    u"frmGraph"_s, u"frmTrend"_s, u"frmCoeffView"_s, u"frmAbout"_s,
                                    u"frmGuide"_s, u"dlgTableExport"_s})
        QVERIFY2(windows.contains(expected), qPrintable(expected + u" is not open: "_s + windows.join(u", "_s)));
    QVERIFY2(found.isEmpty(), qPrintable(u"unnamed:\n"_s + found.join(u'\n')));
}

void AccessibilityTest::trendChannelItemsSayWhetherTheyAreTicked() {
    Program s;
    s.readNew(4, {3, 5});
    Trigger(s.wodWindow(), "mnuTrend");
    frmTrend* trend = s.main->windows().trend;
    QVERIFY(trend);
    trend->setChannelTicked(5, true);
    QAccessibleInterface* three = ChannelItem(trend->channelList(), u"3"_s);
    QAccessibleInterface* five = ChannelItem(trend->channelList(), u"5"_s);
    QVERIFY(three && five);
    QVERIFY(three->state().checkable && five->state().checkable);
    QVERIFY(!three->state().checked);
    QVERIFY(five->state().checked);
    trend->setChannelTicked(5, false);
    QVERIFY(!ChannelItem(trend->channelList(), u"5"_s)->state().checked);
}

QTEST_MAIN(AccessibilityTest)
#include "test_accessibility.moc"
