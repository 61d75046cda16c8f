#pragma once

#include <QString>

class QWidget;

// A warning sheet on `window` with one OK button, named `objectName` so tests can find it;
// it goes when dismissed.
void showWindowAlert(QWidget* window, const QString& message, const QString& objectName);

// The warning sheet a clean-up command ends with when files were left as they were: `text`
// with the files named one a line in `informativeText` (plain text: paths are no markup) and
// a longer list in `detailedText`.
void showWindowSheet(QWidget* window, const QString& objectName, const QString& text,
                     const QString& informativeText, const QString& detailedText);
