#pragma once

#include "model/TWPictureFacts.h"

#include <QImage>
#include <QLabel>
#include <QWidget>

#include <array>
#include <optional>
#include <string>

class TWFileSystemPath;

// Two similar pictures side by side, each scaled to fit its half of the pane (turned as its
// EXIF orientation says), with its dimensions, size and date below it. The left and right
// arrow keys ask for the other members of the group in the right half (stepRequested).
// Main thread only; the pictures are decoded when shown, at the size they are drawn.
class TWPictureComparePane final : public QWidget {
    Q_OBJECT
public:
    explicit TWPictureComparePane(QWidget* parent = nullptr);

    // Shows the two files; facts may be missing (a file of no picture group).
    void showPictures(TWFileSystemPath& left, const TWPictureFacts* leftFacts,
                      TWFileSystemPath& right, const TWPictureFacts* rightFacts);
    void clearPictures();

    // What each half shows, for tests: the caption, and whether a picture was drawn.
    QString captionText(int side) const;
    bool showsPicture(int side) const;

signals:
    // -1: the member before the right-hand picture in its group; +1: the one after.
    void stepRequested(int step);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Side {
        std::string path;
        QImage image;
        QLabel* picture = nullptr;
        QLabel* caption = nullptr;
    };
    void showSide(Side& side, TWFileSystemPath& node, const TWPictureFacts* facts);
    void fitPictures();

    std::array<Side, 2> sides_;
};
