#include "results/TWStatusTextTranslation.h"

#include "platform/TWDisplayText.h"

#include <QCoreApplication>

#include <algorithm>
#include <climits>

namespace {

// The engine's formats, listed so that lupdate offers them to translators. Those that count
// groups have plural forms, chosen by their second argument.
[[maybe_unused]] const char* const kStatusFormats[] = {
    QT_TRANSLATE_NOOP("TWStatusText", "Searching..."),
    QT_TRANSLATE_NOOP("TWStatusText", "Cleaning up..."),
    QT_TRANSLATE_N_NOOP("TWStatusText", "Found %qu matches in %qu groups..."),
    QT_TRANSLATE_N_NOOP("TWStatusText", "Found %qu possible matches in %qu groups..."),
    QT_TRANSLATE_NOOP("TWStatusText", "Finding exact content matches..."),
    QT_TRANSLATE_NOOP("TWStatusText", "Finding exact content matches...checking file %ld of %ld"),
    QT_TRANSLATE_NOOP("TWStatusText", "Comparing pictures...picture %ld of %ld"),
    QT_TRANSLATE_N_NOOP("TWStatusText", "Found %d files in %d matching groups (%@)."),
    QT_TRANSLATE_N_NOOP("TWStatusText",
                        "Search stopped: found %d files in %d matching groups (%@) before stopping."),
};

const char* const kFormatsCountingGroups[] = {
    TWStatusFormat::kFoundMatches, TWStatusFormat::kFoundPossibleMatches,
    TWStatusFormat::kFoundSummary, TWStatusFormat::kStoppedSummary};
constexpr std::size_t kGroupCountArgument = 1;

// The number of groups a status line counts, which picks its plural form; -1 for a line
// that counts none. (Every group holds two files or more, so the files are always many.)
int groupCountOf(const TWStatusText& status) {
    bool counts = std::any_of(std::begin(kFormatsCountingGroups), std::end(kFormatsCountingGroups),
                              [&](const char* format) { return status.format == format; });
    if (!counts || status.arguments.size() <= kGroupCountArgument)
        return -1;
    const TWStatusText::Argument& count = status.arguments[kGroupCountArgument];
    if (const auto* unsignedCount = std::get_if<std::uint64_t>(&count))
        return static_cast<int>(std::min<std::uint64_t>(*unsignedCount, INT_MAX));
    if (const auto* signedCount = std::get_if<std::int64_t>(&count))
        return static_cast<int>(std::clamp<std::int64_t>(*signedCount, 0, INT_MAX));
    return -1;
}

} // namespace

QString translatedStatusText(const TWStatusText& status) {
    QString format = QCoreApplication::translate("TWStatusText", status.format.c_str(), nullptr,
                                                 groupCountOf(status));
    // A text argument may carry a file name's raw bytes.
    return QString::fromStdString(
        displayTextForBytes(TWStatusText::fill(format.toStdString(), status.arguments)));
}
