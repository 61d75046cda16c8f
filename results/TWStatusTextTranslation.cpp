#include "results/TWStatusTextTranslation.h"

#include "platform/TWDisplayText.h"

#include <QCoreApplication>

#include <algorithm>
#include <climits>

namespace {

// The engine's formats, listed so that lupdate offers them to translators. Those that count
// groups have plural forms, chosen by the group count (TWStatusText::pluralCount).
[[maybe_unused]] const char* const kStatusFormats[] = {
    QT_TRANSLATE_NOOP("TWStatusText", "Searching..."),
    QT_TRANSLATE_NOOP("TWStatusText", "Cleaning up..."),
    QT_TRANSLATE_N_NOOP("TWStatusText", "Found %qu matches in %qu groups..."),
    QT_TRANSLATE_N_NOOP("TWStatusText", "Found %qu possible matches in %qu groups..."),
    QT_TRANSLATE_NOOP("TWStatusText", "Finding exact content matches..."),
    QT_TRANSLATE_NOOP("TWStatusText", "Finding exact content matches...checking file %ld of %ld"),
    QT_TRANSLATE_NOOP("TWStatusText", "Comparing pictures...picture %ld of %ld"),
    QT_TRANSLATE_N_NOOP("TWStatusText", "Found %d files in %d matching groups (%@)."),
    QT_TRANSLATE_N_NOOP("TWStatusText", "Found %d folders in %d matching groups (%@)."),
    QT_TRANSLATE_N_NOOP("TWStatusText",
                        "Found %d files and %d folders in %d matching groups (%@)."),
    QT_TRANSLATE_N_NOOP(
        "TWStatusText",
        "Search stopped: found %d files in %d matching groups (%@) before stopping."),
};

} // namespace

QString translatedStatusText(const TWStatusText& status) {
    const std::int64_t count = status.pluralCount();
    QString format = QCoreApplication::translate(
        "TWStatusText", status.format.c_str(), nullptr,
        count < 0 ? -1 : static_cast<int>(std::min<std::int64_t>(count, INT_MAX)));
    // A text argument may carry a file name's raw bytes.
    return QString::fromStdString(
        displayTextForBytes(TWStatusText::fill(format.toStdString(), status.arguments)));
}
