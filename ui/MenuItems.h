// Menus and menu items as the windows build them, each with its object name.
#pragma once

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QObject>
#include <QString>

// A menu of the menu bar.
inline QMenu* AddMenu(QMenuBar* bar, const QString& text, const QString& name) {
    QMenu* menu = bar->addMenu(text);
    menu->setObjectName(name);
    return menu;
}

// An item of `menu` (a QMenu, or the menu bar itself) that calls `slot` of
// `receiver` when chosen, with `key` as its shortcut where one is given.
template <typename Menu, typename Receiver, typename Slot>
QAction* AddMenuItem(Menu* menu, const QString& text, const QString& name, Receiver* receiver, Slot slot,
                     const QKeySequence& key = {}) {
    QAction* action = menu->addAction(text);
    action->setObjectName(name);
    if (!key.isEmpty())
        action->setShortcut(key);
    QObject::connect(action, &QAction::triggered, receiver, slot);
    return action;
}
