#pragma once

#include "engine/TWSearchWindow.h"

#include <QWidget>

// A stand-in for the results window: a window of its own that notes the end of its search.
class TWProbeSearchWindow final : public QWidget, public TWSearchWindow {
public:
    void setStatusFieldText(const TWStatusText&) override {}
    void setStartStopButtonEnabled(bool) override {}
    void searchDidStart() override { started = true; }
    void searchDidEnd() override { ended = true; }
    bool started = false;
    bool ended = false;
};
