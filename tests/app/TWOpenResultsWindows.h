/*
 * Collects the visible top-level results windows, so tests can count, drive and close the windows
 * the application opened.
 */
#pragma once

#include "results/TWResultsWindowController.h"

#include <QApplication>

#include <vector>

// The results windows the application shows now.
inline std::vector<TWResultsWindowController*> resultsWindows() {
    std::vector<TWResultsWindowController*> windows;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<TWResultsWindowController*>(widget))
            if (window->isVisible())
                windows.push_back(window);
    return windows;
}
