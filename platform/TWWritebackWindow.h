#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// How long after its last status-change time a file may still change without that time
// moving. A write through a shared memory map into a page that is already dirty updates no
// time at all: only the first write into a clean page does, and a page stays dirty until the
// kernel writes it back, which it does for pages dirtied more than dirty_expire_centisecs ago
// each time its flusher wakes, every dirty_writeback_centisecs (/proc/sys/vm). Past this
// window the pages dirtied before the last time change have been written back and
// write-protected, so any later write moves the time again.
//
// The window is twice expiry plus wake-up interval, for a flusher that runs late under load,
// plus three seconds for file systems that keep times in coarse ticks: 73 s with the kernel's
// defaults (30 s and 5 s). Periodic writeback turned off (an interval of 0) bounds nothing:
// there is no window then.
namespace TWWritebackWindow {

// The window for these settings (the files' texts, in centiseconds); nothing when writeback
// is off. Settings that cannot be read count as the kernel's defaults.
std::optional<std::int64_t> seconds(std::string_view expireCentiseconds,
                                    std::string_view writebackCentiseconds);
// The window for this machine's settings, read from `folder`.
std::optional<std::int64_t> ofThisMachine(const char* folder = "/proc/sys/vm");

} // namespace TWWritebackWindow
