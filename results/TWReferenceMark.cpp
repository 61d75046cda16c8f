/*
 * Supplies the reference-folder mark's icon and tooltip. The icon is built once: it is the first
 * of two theme lock icons the theme has, else a padlock that drawnLock draws at five sizes on a
 * 16-unit grid.
 */
#include "results/TWReferenceMark.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

// A padlock of `size` pixels: a shackle over a body.
QPixmap drawnLock(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Coordinates are in sixteenths of the size: at 32 pixels a unit is 2, so the shackle's pen is
    // 3.2 pixels wide.
    const qreal unit = size / 16.0;
    QPen shackle(QColor(80, 80, 80), 1.6 * unit);
    painter.setPen(shackle);
    painter.setBrush(Qt::NoBrush);
    // Angles are in sixteenths of a degree, so 0 to 180*16 is the upper half of an ellipse 7 units
    // wide centred at y 6; it ends at x 4.5 and 11.5, where the two legs start.
    painter.drawArc(QRectF(4.5 * unit, 1.5 * unit, 7 * unit, 9 * unit), 0, 180 * 16);
    painter.drawLine(QPointF(4.5 * unit, 6 * unit), QPointF(4.5 * unit, 8 * unit));
    painter.drawLine(QPointF(11.5 * unit, 6 * unit), QPointF(11.5 * unit, 8 * unit));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(80, 80, 80));
    // The body begins at y 7.5, above where the legs end at 8, so the legs join it.
    painter.drawRoundedRect(QRectF(2.5 * unit, 7.5 * unit, 11 * unit, 7.5 * unit), unit, unit);
    return pixmap;
}

} // namespace

QIcon TWReferenceMark::icon() {
    // A function-local static is built on the first call only; a theme changed later is not picked
    // up.
    static const QIcon lock = [] {
        QIcon drawn;
        // Several sizes let QIcon hand out the nearest one instead of scaling a single pixmap.
        for (int size : {16, 24, 32, 48, 64})
            drawn.addPixmap(drawnLock(size));
        // A padlock alone: the theme's "system-lock-screen" draws a screen with one.
        for (const char* name : {"changes-prevent", "changes-prevent-symbolic"})
            if (QIcon::hasThemeIcon(QLatin1String(name)))
                return QIcon::fromTheme(QLatin1String(name));
        return drawn;
    }();
    return lock;
}

QString TWReferenceMark::toolTip() {
    return tr("In a reference folder: kept, never selected by a command and never moved to the "
              "Trash.");
}
