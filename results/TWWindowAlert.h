#pragma once

#include <QString>

class QWidget;

// A warning sheet on `window` with one OK button, named `objectName` so tests can find it;
// it goes when dismissed.
void showWindowAlert(QWidget* window, const QString& message, const QString& objectName);
