/*
 * Draws each files-table cell as the image-and-text delegate does, then bands rows by group parity
 * and rules a line above each group's first row.
 */
#include "results/TWFilesTableDelegate.h"

#include "results/TWFilesTableModel.h"

#include <QPainter>

void TWFilesTableDelegate::initStyleOption(QStyleOptionViewItem* option,
                                           const QModelIndex& index) const {
    TWImageTextDelegate::initStyleOption(option, index);
    // The view's per-row alternation is switched off so the band follows groups: even groups keep
    // the base brush, odd ones take AlternateBase.
    option->features &= ~QStyleOptionViewItem::Alternate;
    if (index.data(TWFilesTableModel::GroupIndexRole).toInt() % 2 == 1)
        option->backgroundBrush = option->palette.brush(QPalette::AlternateBase);
}

void TWFilesTableDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    TWImageTextDelegate::paint(painter, option, index);
    if (index.row() == 0 || !index.data(TWFilesTableModel::FirstOfGroupRole).toBool())
        return;
    painter->save();
    painter->setPen(option.palette.color(QPalette::Mid));
    painter->drawLine(option.rect.topLeft(), option.rect.topRight());
    painter->restore();
}
