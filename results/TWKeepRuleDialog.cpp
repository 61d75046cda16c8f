/*
 * Builds the Select by Rule dialog: a list of every keep-rule kind, each item holding its kind
 * under kKindRole and a check box, reordered by the Move buttons or by dragging, plus a pattern
 * field for the path rule. setRules moves the given kinds to the top and checks them, leaving the
 * rest below unchecked; rules() reads the checked items back from top to bottom. updateControls
 * keeps the buttons and the pattern field in step with the current row, the check states and the
 * pattern text, and runs after each change of these.
 */
#include "results/TWKeepRuleDialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Each list item stores its TWKeepRule::Kind here as an int; kindOf casts it back, so item order
// can change freely without losing which rule a row stands for.
constexpr int kKindRole = Qt::UserRole + 1;

// The order the list starts in before setRules reorders it; setRules also uses it to place every
// kind that the given rules leave out, so each kind listed here gets exactly one row.
constexpr TWKeepRule::Kind kAllKinds[] = {
    TWKeepRule::Kind::firstStart,  TWKeepRule::Kind::shortestPath, TWKeepRule::Kind::newest,
    TWKeepRule::Kind::oldest,      TWKeepRule::Kind::largest,      TWKeepRule::Kind::smallest,
    TWKeepRule::Kind::longestPath, TWKeepRule::Kind::mostPixels,   TWKeepRule::Kind::pathMatches,
};

TWKeepRule::Kind kindOf(const QListWidgetItem* item) {
    return static_cast<TWKeepRule::Kind>(item->data(kKindRole).toInt());
}

} // namespace

// Returns an empty string for a value outside the listed kinds.
QString TWKeepRuleDialog::labelFor(TWKeepRule::Kind kind) {
    switch (kind) {
    case TWKeepRule::Kind::newest:
        return tr("Newest (latest modification date)");
    case TWKeepRule::Kind::oldest:
        return tr("Oldest (earliest modification date)");
    case TWKeepRule::Kind::largest:
        return tr("Largest");
    case TWKeepRule::Kind::smallest:
        return tr("Smallest");
    case TWKeepRule::Kind::shortestPath:
        return tr("Shortest path");
    case TWKeepRule::Kind::longestPath:
        return tr("Longest path");
    case TWKeepRule::Kind::firstStart:
        return tr("In the first folder searched");
    case TWKeepRule::Kind::mostPixels:
        return tr("Most pixels (of similar pictures)");
    case TWKeepRule::Kind::pathMatches:
        return tr("Path matches the pattern below");
    }
    return {};
}

TWKeepRuleDialog::TWKeepRuleDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("keepRuleDialog"));
    setWindowTitle(tr("Select by Rule"));

    auto* explanation = new QLabel(
        tr("In each selected group, one file is kept: the one the checked rules prefer, asked "
           "from the top (a rule lower down only breaks a tie). Every other file is selected. "
           "Files in reference folders are always kept and never selected."),
        this);
    explanation->setWordWrap(true);

    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("keepRuleList"));
    // InternalMove lets the user drag rows to change the order in which rules are asked.
    list_->setDragDropMode(QAbstractItemView::InternalMove);
    list_->setDefaultDropAction(Qt::MoveAction);
    for (TWKeepRule::Kind kind : kAllKinds) {
        auto* item = new QListWidgetItem(labelFor(kind), list_);
        item->setData(kKindRole, static_cast<int>(kind));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsDragEnabled);
        // Without the drop flag on items, a dragged row can only land between rows, never onto
        // another row.
        item->setFlags(item->flags() & ~Qt::ItemIsDropEnabled);
        item->setCheckState(Qt::Unchecked);
    }
    upButton_ = new QPushButton(tr("Move &Up"), this);
    downButton_ = new QPushButton(tr("Move &Down"), this);
    auto* orderButtons = new QVBoxLayout;
    orderButtons->addWidget(upButton_);
    orderButtons->addWidget(downButton_);
    orderButtons->addStretch();
    auto* listRow = new QHBoxLayout;
    listRow->addWidget(list_, 1);
    listRow->addLayout(orderButtons);

    auto* patternLabel = new QLabel(tr("&Pattern:"), this);
    pattern_ = new QLineEdit(this);
    pattern_->setObjectName(QStringLiteral("keepRulePattern"));
    pattern_->setPlaceholderText(QStringLiteral("*/Originals/*"));
    pattern_->setToolTip(tr("A shell pattern matched against the whole path: * and ? also match "
                            "a slash, [abc] matches one of the letters."));
    patternLabel->setBuddy(pattern_);
    auto* patternRow = new QHBoxLayout;
    patternRow->addWidget(patternLabel);
    patternRow->addWidget(pattern_, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    selectButton_ = buttons->addButton(tr("Select"), QDialogButtonBox::AcceptRole);
    selectButton_->setDefault(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(explanation);
    layout->addLayout(listRow);
    layout->addLayout(patternRow);
    layout->addWidget(buttons);

    // Up is -1 and Down is +1 rows; moveCurrentRule ignores a move past either end.
    connect(upButton_, &QPushButton::clicked, this, [this] { moveCurrentRule(-1); });
    connect(downButton_, &QPushButton::clicked, this, [this] { moveCurrentRule(1); });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The three signals below keep the Up/Down buttons, the pattern field and Select in step;
    // setRules calls updateControls itself because it blocks the list's signals.
    connect(list_, &QListWidget::currentRowChanged, this, &TWKeepRuleDialog::updateControls);
    connect(list_, &QListWidget::itemChanged, this, &TWKeepRuleDialog::updateControls);
    connect(pattern_, &QLineEdit::textChanged, this, &TWKeepRuleDialog::updateControls);
    setRules(TWKeepRules::defaults());
    // Keeps the layout's own size but makes the dialog at least 440 wide.
    resize(sizeHint().expandedTo(QSize(440, 0)));
}

TWKeepRules TWKeepRuleDialog::rules() const {
    std::vector<TWKeepRule> rules;
    for (int row = 0; row < list_->count(); ++row) {
        const QListWidgetItem* item = list_->item(row);
        if (item->checkState() != Qt::Checked)
            continue;
        // Rules are collected top to bottom, so the returned order is the row order and the first
        // rule is asked first.
        TWKeepRule rule{kindOf(item), {}};
        if (rule.kind == TWKeepRule::Kind::pathMatches) {
            // A checked path rule with no pattern is left out rather than kept with an empty
            // pattern; updateControls disables Select in that state.
            if (pattern_->text().isEmpty())
                continue;
            // Patterns are matched against raw path bytes; typed text is UTF-8.
            rule.pattern = pattern_->text().toStdString();
        }
        rules.push_back(std::move(rule));
    }
    return TWKeepRules(std::move(rules));
}

void TWKeepRuleDialog::setRules(const TWKeepRules& rules) {
    // Blocks itemChanged and currentRowChanged while rows move and check states change, so
    // updateControls runs once at the end.
    const QSignalBlocker blocker(list_);
    int row = 0;
    // Moves the first row of this kind found at or after `row` up to `row` and advances `row`.
    // Searching only from `row` means rows already placed are never moved again: a repeated kind
    // in the rules, or a kind already placed when the second loop below runs, finds nothing and
    // keeps its place and check state. Example: rules [largest, newest] put largest at 0 and
    // newest at 1, both checked; then firstStart goes to 2 unchecked, and so on in kAllKinds
    // order.
    auto place = [&](TWKeepRule::Kind kind, bool checked) {
        for (int from = row; from < list_->count(); ++from) {
            if (kindOf(list_->item(from)) != kind)
                continue;
            QListWidgetItem* item = list_->takeItem(from);
            list_->insertItem(row++, item);
            item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
            return;
        }
    };
    for (const TWKeepRule& rule : rules.rules()) {
        place(rule.kind, true);
        if (rule.kind == TWKeepRule::Kind::pathMatches)
            pattern_->setText(QString::fromStdString(rule.pattern));
    }
    for (TWKeepRule::Kind kind : kAllKinds)
        place(kind, false);
    list_->setCurrentRow(0);
    updateControls();
}

void TWKeepRuleDialog::moveCurrentRule(int steps) {
    // With no current row, from is -1 and nothing moves; from 0 with steps -1 gives to -1, also
    // refused.
    const int from = list_->currentRow();
    const int to = from + steps;
    if (from < 0 || to < 0 || to >= list_->count())
        return;
    QListWidgetItem* item = list_->takeItem(from);
    // takeItem changes the current row, so the moved row is made current again, which also
    // triggers updateControls.
    list_->insertItem(to, item);
    list_->setCurrentRow(to);
}

void TWKeepRuleDialog::updateControls() {
    const int row = list_->currentRow();
    upButton_->setEnabled(row > 0);
    downButton_->setEnabled(row >= 0 && row + 1 < list_->count());
    bool pathChecked = false;
    // Only one row holds the path kind, so the value left after the loop is that row's check
    // state.
    for (int r = 0; r < list_->count(); ++r)
        if (kindOf(list_->item(r)) == TWKeepRule::Kind::pathMatches)
            pathChecked = list_->item(r)->checkState() == Qt::Checked;
    pattern_->setEnabled(pathChecked);
    // A checked path rule needs its pattern.
    selectButton_->setEnabled(!pathChecked || !pattern_->text().isEmpty());
}
