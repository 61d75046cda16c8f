#pragma once

#include "engine/TWParamValue.h"
#include "support/TWRecordingLauncher.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <QMap>
#include <QMenuBar>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <QtGlobal>

#include <string>
#include <vector>

// A dictionary as one line, keys in order, so that a comparison shows the whole difference:
// TWContentsMatch=""; TWSizeFilter=(TWLessThan, 10240).
inline QString describeValue(const TWParamValue& value) {
    if (value.isText())
        return QLatin1Char('"') + QString::fromStdString(value.text()) + QLatin1Char('"');
    if (value.isNumber())
        return QString::number(value.number());
    QStringList elements;
    for (const TWParamValue& element : value.list())
        elements << describeValue(element);
    return QLatin1Char('(') + elements.join(QLatin1String(", ")) + QLatin1Char(')');
}

inline QString describe(const TWSearchParams& params) {
    QStringList entries;
    for (const auto& [key, value] : params)
        entries << QString::fromStdString(key) + QLatin1Char('=') + describeValue(value);
    return entries.join(QLatin1String("; "));
}

// A control of a loaded view by its object name; a missing one is a broken view description.
template <typename Control> Control* control(QWidget* view, const char* name) {
    auto* found = view->findChild<Control*>(QLatin1String(name));
    if (!found)
        qFatal("the view has no control '%s' of the expected class", name);
    return found;
}

// The mnemonics (Alt and a letter) that more than one control claims among the window's menus
// and the view's buttons and labels with a buddy that show with the view, each as
// "Alt+f: File, startSearchButton". Alt and a letter held twice reaches only one of them.
inline QStringList mnemonicClashes(QMainWindow* window, QWidget* view) {
    QMap<QChar, QStringList> claims;
    auto claim = [&](const QString& text, const QString& who) {
        qsizetype amp = text.indexOf(QLatin1Char('&'));
        while (amp >= 0 && amp + 1 < text.size() && text.at(amp + 1) == QLatin1Char('&'))
            amp = text.indexOf(QLatin1Char('&'), amp + 2); // "&&" is an ampersand shown
        if (amp >= 0 && amp + 1 < text.size())
            claims[text.at(amp + 1).toLower()] << who;
    };
    for (QAction* menu : window->menuBar()->actions())
        claim(menu->text(), menu->text());
    for (QAbstractButton* button : view->findChildren<QAbstractButton*>())
        if (button->isVisibleTo(view))
            claim(button->text(), button->objectName());
    for (QLabel* label : view->findChildren<QLabel*>())
        if (label->buddy() && label->isVisibleTo(view))
            claim(label->text(), label->objectName());
    QStringList clashes;
    for (auto it = claims.cbegin(); it != claims.cend(); ++it)
        if (it.value().size() > 1)
            clashes << QStringLiteral("Alt+%1: %2")
                           .arg(it.key(), it.value().join(QStringLiteral(", ")));
    return clashes;
}
