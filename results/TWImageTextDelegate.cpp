/*
 * Lays out and paints an item view cell as an image strip on the left and a single line of elided
 * text, with an arrow mark at the right edge for rows whose IsLeafRole is false when branch marks
 * are on. The static frame helpers split a cell rectangle into image and text parts, and sizeHint
 * adds the same image width and margin to the style's text-only size, so paint and sizeHint agree
 * on the layout. When a selected cell has a foreground brush, paint lightens the selection and
 * picks a text colour against it that reaches kStateTextContrast where it can.
 */
#include "results/TWImageTextDelegate.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>

#include <algorithm>
#include <cmath>

// An empty image gives a null rect; otherwise the image is centred vertically with the offset
// rounded up, e.g. a 17-high cell and a 16-high image give top = y + ceil(0.5) = y + 1.
QRectF TWImageTextDelegate::imageFrameForCellFrame(const QRectF& cellFrame,
                                                   const QSizeF& imageSize) {
    if (imageSize.isEmpty())
        return QRectF();
    qreal top = cellFrame.y() + std::ceil((cellFrame.height() - imageSize.height()) * 0.5);
    return QRectF(cellFrame.x() + kImageMargin, top, imageSize.width(), imageSize.height());
}

// When margin plus image width reach the cell width, a zero-width rect at the right edge is
// returned rather than one of negative width.
QRectF TWImageTextDelegate::textFrameForCellFrame(const QRectF& cellFrame,
                                                  const QSizeF& imageSize) {
    if (imageSize.isEmpty())
        return cellFrame;
    qreal strip = kImageMargin + imageSize.width();
    if (strip >= cellFrame.width())
        return QRectF(cellFrame.right(), cellFrame.y(), 0, cellFrame.height());
    return QRectF(cellFrame.x() + strip, cellFrame.y(), cellFrame.width() - strip,
                  cellFrame.height());
}

// The height grows to fit a taller image, and kImageMargin is added to the width even when there
// is no image.
QSizeF TWImageTextDelegate::cellSizeForBaseSize(const QSizeF& baseSize, const QSizeF& imageSize) {
    qreal imageWidth = imageSize.isEmpty() ? 0.0 : imageSize.width();
    qreal height =
        imageSize.isEmpty() ? baseSize.height() : std::max(baseSize.height(), imageSize.height());
    return QSizeF(baseSize.width() + imageWidth + kImageMargin, height);
}

namespace {

// Relative luminance of an sRGB colour.
qreal luminanceOf(const QColor& colour) {
    // Per-channel sRGB transfer curve: linear below 0.04045, a 2.4 power above.
    auto linear = [](qreal channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
           0.0722 * linear(colour.blueF());
}

} // namespace

// Symmetric in its arguments, from 1 for equal luminances up to (1 + 0.05) / (0 + 0.05) = 21 for
// white on black.
qreal TWImageTextDelegate::contrastRatio(const QColor& a, const QColor& b) {
    qreal la = luminanceOf(a), lb = luminanceOf(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Moves each channel 35% of the way from base towards highlight, e.g. base 255 and highlight 0
// give qRound(255 - 89.25) = 166.
QColor TWImageTextDelegate::stateSelectionColor(const QColor& highlight, const QColor& base) {
    constexpr qreal kStrength = 0.35;
    auto mix = [](int from, int to) { return qRound(from + (to - from) * kStrength); };
    return QColor(mix(base.red(), highlight.red()), mix(base.green(), highlight.green()),
                  mix(base.blue(), highlight.blue()));
}

// Each step lightens (dark background, luminance below 0.18) or darkens by 20% until the contrast
// is met; after 16 steps the colour is returned even if still short of it.
QColor TWImageTextDelegate::stateTextColor(const QColor& state, const QColor& background) {
    const bool darkBackground = luminanceOf(background) < 0.18;
    QColor text = state;
    for (int step = 0; step < 16 && contrastRatio(text, background) < kStateTextContrast; ++step) {
        // lighter() cannot lift black; start dark colours from a gray.
        if (darkBackground && text.value() < 40)
            text = QColor(40, 40, 40);
        text = darkBackground ? text.lighter(120) : text.darker(120);
    }
    return text;
}

// The size is the option's decorationSize, not the icon's own size; without a decoration or with a
// null icon it is empty and the text spans the whole cell.
QSizeF TWImageTextDelegate::imageSizeFor(const QStyleOptionViewItem& option) const {
    if (!(option.features & QStyleOptionViewItem::HasDecoration) || option.icon.isNull())
        return QSizeF();
    return QSizeF(option.decorationSize);
}

bool TWImageTextDelegate::drawsBranchMarkFor(const QModelIndex& index) const {
    return drawsBranchMarks_ && !index.data(IsLeafRole).toBool();
}

void TWImageTextDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    const QWidget* widget = cell.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();

    // A missing or trashed file keeps its colour while selected, so that the selection never
    // hides that state, and on a lighter selection, so that the colour stays legible.
    QVariant foreground = index.data(Qt::ForegroundRole);
    // All three colour groups are rewritten, so the state colour holds whether or not the view's
    // window is active.
    if (foreground.canConvert<QBrush>() && (cell.state & QStyle::State_Selected)) {
        const QColor state = foreground.value<QBrush>().color();
        for (QPalette::ColorGroup group :
             {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            QColor background = stateSelectionColor(cell.palette.color(group, QPalette::Highlight),
                                                    cell.palette.color(group, QPalette::Base));
            cell.palette.setColor(group, QPalette::Highlight, background);
            cell.palette.setColor(group, QPalette::HighlightedText,
                                  stateTextColor(state, background));
        }
    }

    QSizeF imageSize = imageSizeFor(cell);
    QIcon icon = cell.icon;
    QRectF textFrame = textFrameForCellFrame(QRectF(cell.rect), imageSize);

    // The image strip's background; the text part draws its own below.
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &cell, painter, widget);

    // Clipping to the cell keeps an image taller than the row from painting over neighbouring
    // rows.
    if (!imageSize.isEmpty()) {
        QRect imageFrame = imageFrameForCellFrame(QRectF(cell.rect), imageSize).toRect();
        QIcon::Mode mode = (cell.state & QStyle::State_Enabled) ? QIcon::Normal : QIcon::Disabled;
        painter->save();
        painter->setClipRect(cell.rect);
        icon.paint(painter, imageFrame, Qt::AlignCenter, mode, QIcon::Off);
        painter->restore();
    }

    QRect textRect = textFrame.toRect();
    if (drawsBranchMarkFor(index)) {
        int markWidth = static_cast<int>(kBranchMarkWidth);
        QStyleOption mark;
        mark.palette = cell.palette;
        mark.state = cell.state;
        mark.direction = cell.direction;
        // The mark occupies the last kBranchMarkWidth pixels of the cell, and the text is cut
        // short of it but never past its own left edge.
        mark.rect =
            QRect(cell.rect.right() - markWidth + 1, cell.rect.y(), markWidth, cell.rect.height());
        textRect.setRight(std::max(textRect.left(), mark.rect.left() - 1));
        style->drawPrimitive(cell.direction == Qt::RightToLeft ? QStyle::PE_IndicatorArrowLeft
                                                               : QStyle::PE_IndicatorArrowRight,
                             &mark, painter, widget);
    }

    // The text is drawn here rather than by the style's item control, which would paint the
    // background a second time over the text part.
    int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    // Margin taken from the style's focus frame plus one pixel, on both sides.
    textRect.adjust(margin, 0, -margin, 0);
    // Nothing is drawn when the margins leave no width or there is no text.
    if (textRect.width() <= 0 || cell.text.isEmpty())
        return;
    // The colour group follows the cell's state, so disabled and inactive cells use their own
    // palette colours.
    QPalette::ColorGroup group = !(cell.state & QStyle::State_Enabled) ? QPalette::Disabled
                                 : (cell.state & QStyle::State_Active) ? QPalette::Normal
                                                                       : QPalette::Inactive;
    QPalette::ColorRole role =
        (cell.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text;
    painter->save();
    painter->setFont(cell.font);
    painter->setPen(cell.palette.color(group, role));
    // Single-line text elided to the width left after image, mark and margins.
    QString shown = cell.fontMetrics.elidedText(cell.text, cell.textElideMode, textRect.width());
    painter->drawText(textRect, static_cast<int>(cell.displayAlignment) | Qt::TextSingleLine,
                      shown);
    painter->restore();
}

QSize TWImageTextDelegate::sizeHint(const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    QSizeF imageSize = imageSizeFor(cell);
    // The icon and decoration flag are removed so the style measures text only;
    // cellSizeForBaseSize then adds the image once, not twice.
    cell.icon = QIcon();
    cell.features &= ~QStyleOptionViewItem::HasDecoration;
    const QWidget* widget = cell.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    QSizeF base = style->sizeFromContents(QStyle::CT_ItemViewItem, &cell, QSize(), widget);
    QSizeF size = cellSizeForBaseSize(base, imageSize);
    // The width grows by the mark's width, matching the space paint takes from the text.
    if (drawsBranchMarkFor(index))
        size.rwidth() += kBranchMarkWidth;
    return size.toSize();
}
