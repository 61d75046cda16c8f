#pragma once

#include "support/TWFolderTrash.h"

#include <QObject>
#include <QStringList>

#include <initializer_list>

class QMessageBox;
class QWidget;

// Runs one Qt Test object with the desktop kept away: HOME, XDG_DATA_HOME, XDG_CONFIG_HOME
// and XDG_CACHE_HOME point at a temporary folder removed afterwards, and the session bus at
// nothing, so no test reaches the user's files, trash or file manager. The windows speak
// English as the application does, with the English plural forms installed.
int runResultsTest(QObject& test, int argc, char** argv);
// The same for several test objects, one after another in one application.
int runResultsTests(std::initializer_list<QObject*> tests, int argc, char** argv);

// The window-modal message box that `window` has open, if any.
QMessageBox* openMessageBox(QWidget* window);
// Key sequences that two or more actions of the window answer to (each "Ctrl+O: Open,
// Open Results…"); a shortcut held twice does nothing (Qt finds it ambiguous).
QStringList shortcutClashes(QWidget* window);
// The lines of a message box's informative text, as plain text (the trash summary names one
// file not moved on each).
QStringList informativeLines(QMessageBox* box);
