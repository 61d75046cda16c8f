#pragma once

#include <QCoreApplication>
#include <QIcon>
#include <QString>

// How the results window marks a file in a reference folder: a lock in the Folder column,
// the row's text in italics, and a tooltip that says what the mark means.
class TWReferenceMark {
    Q_DECLARE_TR_FUNCTIONS(TWReferenceMark)
public:
    // The theme's lock, or one drawn here where the theme has none.
    static QIcon icon();
    static QString toolTip();
};
