/*
 * Shows two pictures side by side in a grid. Each half is a Side: a picture label over a caption
 * label, plus its last decoded QImage and the path that image came from. showPictures runs
 * showSide on both halves and then fitPictures. showSide decodes only when a half's path changes
 * and always rewrites its caption; fitPictures scales each stored image to its label's current
 * size, and resizeEvent repeats that. The arrow keys do not change the pictures here: they only
 * emit stepRequested for the owner to pick another pair and call showPictures again.
 */
#include "results/TWPictureComparePane.h"

#include "model/TWFileSystemPath.h"
#include "platform/TWDisplayText.h"
#include "results/TWThumbnailSource.h"

#include <QDateTime>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLocale>
#include <QPixmap>

namespace {

// Pictures are decoded at most this large: the pane is never wider than a screen.
constexpr int kLargestEdge = 2048;

} // namespace

TWPictureComparePane::TWPictureComparePane(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("pictureComparePane"));
    // Strong focus lets the pane take focus by click or Tab, which it needs in order to receive
    // the arrow keys.
    setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QGridLayout(this);
    for (int k = 0; k < 2; ++k) {
        Side& side = sides_[static_cast<std::size_t>(k)];
        side.picture = new QLabel(this);
        side.picture->setAlignment(Qt::AlignCenter);
        side.picture->setMinimumSize(64, 64);
        // With the Ignored size policy the label's pixmap does not set its size hint, so scaling a
        // picture to the label's size cannot make the layout grow the label again on the next fit.
        side.picture->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        side.caption = new QLabel(this);
        side.caption->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        side.caption->setTextInteractionFlags(Qt::TextSelectableByMouse);
        layout->addWidget(side.picture, 0, k);
        layout->addWidget(side.caption, 1, k);
    }
    // Row 0 takes all spare height, so the captions keep only the height their text needs.
    layout->setRowStretch(0, 1);
    setToolTip(tr("Left and right arrow keys: compare with the other pictures of the group"));
}

void TWPictureComparePane::showPictures(TWFileSystemPath& left, const TWPictureFacts* leftFacts,
                                        TWFileSystemPath& right, const TWPictureFacts* rightFacts) {
    showSide(sides_[0], left, leftFacts);
    showSide(sides_[1], right, rightFacts);
    fitPictures();
}

void TWPictureComparePane::clearPictures() {
    for (Side& side : sides_) {
        // Clearing the path forces a decode the next time this half is shown, even for the same
        // file.
        side.path.clear();
        side.image = QImage();
        side.picture->clear();
        side.caption->clear();
    }
}

void TWPictureComparePane::showSide(Side& side, TWFileSystemPath& node,
                                    const TWPictureFacts* facts) {
    const std::string path = node.absolutePath();
    // Only a new path is decoded: stepping the right-hand picture keeps the left half's image
    // without reading its file again.
    if (path != side.path) {
        side.path = path;
        side.image = TWThumbnailSource::decode(path, kLargestEdge);
    }
    QStringList lines;
    lines << QString::fromStdString(node.displayName());
    // Dimensions come from the group's facts when they hold a positive width, else from the
    // decoded image, and are left out when neither exists.
    if (facts && facts->width > 0)
        lines << tr("%1 × %2 pixels").arg(facts->width).arg(facts->height);
    else if (!side.image.isNull())
        lines << tr("%1 × %2 pixels").arg(side.image.width()).arg(side.image.height());
    QString size = QString::fromStdString(node.sizeString());
    // With no modification time the last line is just the size.
    if (auto modified = node.modified())
        lines << tr("%1, modified %2")
                     .arg(size, QLocale().toString(QDateTime::fromSecsSinceEpoch(modified->seconds),
                                                   QLocale::ShortFormat));
    else
        lines << size;
    side.caption->setText(lines.join(QLatin1Char('\n')));
    // QLabel::setText clears any pixmap, so showsPicture reports false for this half and
    // fitPictures leaves it alone.
    if (side.image.isNull())
        side.picture->setText(tr("No preview"));
}

// Each pass scales from the stored decoded image, not from the last pixmap, so repeated resizes
// lose no quality; halves with no image keep their text.
void TWPictureComparePane::fitPictures() {
    for (Side& side : sides_) {
        if (side.image.isNull())
            continue;
        const QSize room = side.picture->size();
        side.picture->setPixmap(QPixmap::fromImage(
            side.image.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    }
}

QString TWPictureComparePane::captionText(int side) const {
    return sides_[static_cast<std::size_t>(side)].caption->text();
}

bool TWPictureComparePane::showsPicture(int side) const {
    const QLabel* picture = sides_[static_cast<std::size_t>(side)].picture;
    // True only once fitPictures has given the label a pixmap; a half showing "No preview", or a
    // cleared one, reports false.
    return !picture->pixmap().isNull();
}

void TWPictureComparePane::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) {
        // Left asks for -1 and Right for +1; the event is accepted so it does not reach the
        // parent.
        emit stepRequested(event->key() == Qt::Key_Left ? -1 : 1);
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TWPictureComparePane::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitPictures();
}
