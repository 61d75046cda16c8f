#pragma once

#include "model/TWKeepRules.h"

#include <QDialog>

class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

// The dialog of Edit › Select by Rule…: the keep rules, each with a check box, in the order in
// which they are asked (the first that prefers one file decides, the next breaks a tie);
// Move Up and Move Down (or dragging) change the order, and the path rule takes a pattern.
// Accepting it leaves the chosen rules in rules(). Main thread only.
class TWKeepRuleDialog final : public QDialog {
    Q_OBJECT
public:
    explicit TWKeepRuleDialog(QWidget* parent = nullptr);

    // The checked rules in their order; the path rule only with a pattern.
    TWKeepRules rules() const;
    // Checks exactly these rules and puts them first, in their order; the others follow
    // unchecked. A path rule's pattern fills the pattern field.
    void setRules(const TWKeepRules& rules);

    QListWidget* ruleList() const { return list_; }
    QLineEdit* patternField() const { return pattern_; }
    QPushButton* selectButton() const { return selectButton_; }
    void moveCurrentRule(int steps);

private:
    static QString labelFor(TWKeepRule::Kind kind);
    void updateControls();

    QListWidget* list_ = nullptr;
    QLineEdit* pattern_ = nullptr;
    QPushButton* upButton_ = nullptr;
    QPushButton* downButton_ = nullptr;
    QPushButton* selectButton_ = nullptr;
};
