#pragma once

#include "engine/TWSkippedItem.h"
#include "engine/TWStatusText.h"

#include <cstdint>

// The window side of one search, driven by its controller on the main thread only. A window
// that closes tells its controller, which then stops calling it.
class TWSearchWindow {
public:
    virtual ~TWSearchWindow() = default;

    virtual void setStatusFieldText(const TWStatusText& status) = 0;
    virtual void setStartStopButtonEnabled(bool enabled) = 0;
    // A search started: the button shows the stop image and is enabled, the files table is
    // reloaded, the groups table shows no rows, the progress indicator turns.
    virtual void searchDidStart() = 0;
    // A search ended: the progress indicator stops, the groups table shows the controller's
    // groups, the button shows the redo image and is enabled.
    virtual void searchDidEnd() = 0;
    // The contents pass's reading so far: `bytesRead` (bytes read, or found not needed) of
    // the `bytesToRead` it planned, with each of the pass's status lines. The plan is made
    // once per pass and the part done only grows.
    virtual void setContentsProgress(std::uint64_t bytesRead, std::uint64_t bytesToRead) {
        (void)bytesRead;
        (void)bytesToRead;
    }
    // An item the running search left out because it could not be read or changed
    // meanwhile (TWSkippedItem), as soon as the search knows; every one before searchDidEnd().
    virtual void itemSkipped(const TWSkippedItem& item) { (void)item; }
};
