/*
 * Checks a size typed into a line edit against a unit pop-up, and shows a red message when the
 * entry cannot be read. read turns decimal digits and a unit power into a byte count, with each
 * power multiplying by 1024. refresh runs on every text or unit change and emits refusalChanged
 * only when the refused state flips. A disabled field is never refused.
 */
#include "setup/TWSizeField.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <limits>

namespace {

// The ceiling is the largest signed 64-bit value, so an accepted byte count always fits in an
// int64.
constexpr std::uint64_t kLargestByteCount =
    static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());

} // namespace

TWSizeField::Reading TWSizeField::read(const QString& text, int unitPower) {
    // Surrounding white space is ignored, so an empty or all-blank entry reads as 0 with no
    // problem.
    QString digits = text.trimmed();
    std::uint64_t value = 0;
    for (QChar c : digits) {
        // Only ASCII digits: QChar::isDigit would take digits of other scripts, which the
        // field's number conversion would not read the same way.
        if (c < u'0' || c > u'9')
            return {0, Problem::notAWholeNumber};
        std::uint64_t digit = static_cast<std::uint64_t>(c.unicode() - u'0');
        // The check comes before the multiplication, so value * 10 + digit never passes the
        // ceiling. For example, 9223372036854775807 is accepted and 9223372036854775808 is
        // refused.
        if (value > (kLargestByteCount - digit) / 10)
            return {0, Problem::tooLarge};
        value = value * 10 + digit;
    }
    // For example, "3" at power 2 gives 3 * 1024 * 1024 = 3145728. A value above the ceiling
    // divided by 1024, at any step, is refused.
    for (int i = 0; i < unitPower; ++i) {
        if (value > kLargestByteCount / 1024)
            return {0, Problem::tooLarge};
        value *= 1024;
    }
    return {value, Problem::none};
}

TWSizeField::TWSizeField(QLineEdit* field, QComboBox* unitPopUp, QLabel* message,
                         int firstUnitPower, QObject* parent)
    : QObject(parent), field_(field), unitPopUp_(unitPopUp), message_(message),
      firstUnitPower_(firstUnitPower) {
    QPalette palette = message_->palette();
    palette.setColor(QPalette::WindowText, QColor(0xc0, 0x1c, 0x28));
    message_->setPalette(palette);
    connect(field_, &QLineEdit::textChanged, this, &TWSizeField::refresh);
    connect(unitPopUp_, &QComboBox::currentIndexChanged, this, &TWSizeField::refresh);
    refresh();
}

TWSizeField::Reading TWSizeField::reading() const {
    // The pop-up's index adds to the first unit's power; with no item chosen (index -1), the first
    // unit is used.
    return read(field_->text(), firstUnitPower_ + std::max(unitPopUp_->currentIndex(), 0));
}

bool TWSizeField::isRefused() const {
    return refused_;
}

void TWSizeField::refresh() {
    // A disabled field shows no message and is not refused, whatever text it holds.
    Problem problem = field_->isEnabled() ? reading().problem : Problem::none;
    switch (problem) {
    case Problem::none:
        message_->clear();
        break;
    case Problem::notAWholeNumber:
        message_->setText(tr("Whole numbers only"));
        break;
    case Problem::tooLarge:
        message_->setText(tr("Too large"));
        break;
    }
    bool refused = problem != Problem::none;
    // The signal is emitted only on a change, so listeners are not told about refreshes that leave
    // the state as it was.
    if (refused != refused_) {
        refused_ = refused;
        emit refusalChanged();
    }
}
