/*
 * Tests the results window's building blocks one at a time, away from a running search. Models are
 * filled from groups built by hand over files in a fixture tree. Delegates are drawn into real
 * table views whose grabbed pixels are checked. Helpers for thumbnails, filtering, summaries, the
 * clipboard, status texts, threads and revealing are called with fixed inputs. Most model tests
 * attach a QAbstractItemModelTester so that each change is also checked against Qt's model rules.
 * Changes to a TWGroupOfGroups are bracketed by beginRefill and endRefill on the files model that
 * reads it.
 */
#include "TWResultsTestSupport.h"
#include "engine/TWStatusText.h"
#include "model/TWGroupOfGroups.h"
#include "results/TWClipboardWriter.h"
#include "results/TWFileUri.h"
#include "results/TWFilesTableDelegate.h"
#include "results/TWFilesTableModel.h"
#include "results/TWGroupsTableModel.h"
#include "results/TWImageTextDelegate.h"
#include "results/TWKindIconProvider.h"
#include "results/TWMoveSummary.h"
#include "results/TWPathTextFilter.h"
#include "results/TWPathViewModel.h"
#include "results/TWQtMainThread.h"
#include "results/TWRevealService.h"
#include "results/TWRowSelectionModel.h"
#include "results/TWStatusTextTranslation.h"
#include "results/TWThumbnailLoader.h"
#include "results/TWThumbnailSource.h"
#include "support/TWFixtureTree.h"
#include "support/TWStatusFormatTranslator.h"

#include <sys/stat.h>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QHeaderView>
#include <QImageWriter>
#include <QMimeData>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QThread>
#include <QTranslator>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

// paths must not be empty, because paths[0] is read. The first path starts the group and the rest
// are added in order. Only nodes are made, so the files must already exist where the test needs
// them.
TWDuplicateGroupRef groupOfFiles(const std::vector<std::string>& paths) {
    auto group = TWDuplicateGroup::groupWithNode(TWFileSystemPath::initWithAbsolutePath(paths[0]));
    for (std::size_t i = 1; i < paths.size(); ++i)
        group->addNode(TWFileSystemPath::initWithAbsolutePath(paths[i]));
    return group;
}

std::string writeImage(TWFixtureTree& tree, const char* relative, QSize size, QColor colour) {
    std::string path = tree.file(relative); // with its folders, then overwritten
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    // Written as PNG whatever the extension. The result of save is not checked, so a failed write
    // leaves the file that tree.file made.
    image.save(QString::fromStdString(path), "PNG");
    return path;
}

QColor colourInTheMiddleOf(const QImage& image) {
    // Uses integer halves: the middle of a 64 × 32 image is pixel (32, 16).
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

} // namespace

class TWResultsPartsTest : public QObject {
    Q_OBJECT

private slots:
    // ---- Models ----

    void groupsModelServesTheRowTexts() {
        TWFixtureTree tree;
        TWGroupsTableModel model;
        // The tester watches the model for the rest of the test and turns any broken model rule
        // into a test failure.
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        auto first = groupOfFiles({tree.fileOfSize("x/IMG_0001.JPG", 2048),
                                   tree.fileOfSize("y/IMG_0001.JPG", 2048),
                                   tree.fileOfSize("z/IMG_0001.JPG", 2048)});
        auto second = groupOfFiles({tree.fileOfSize("x/a", 1), tree.fileOfSize("y/a", 1)});
        model.setGroups({first, second});
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.columnCount(), 1);
        // 3 × 2048 = 6144 bytes, shown as 6144 / 1024 = 6.00kb. The group of two one-byte files
        // totals 2 bytes.
        QCOMPARE(model.index(0, 0).data().toString(),
                 QStringLiteral("3 like 'IMG_0001.JPG' (6.00kb)"));
        QCOMPARE(model.index(1, 0).data().toString(), QStringLiteral("2 like 'a' (2 bytes)"));
        // The underlying role carries the raw total, 6144, for sorting rather than display.
        QCOMPARE(model.index(0, 0).data(TWGroupsTableModel::UnderlyingDataRole).toULongLong(),
                 6144ull);
        // Row 2 is past the end and gives null rather than an error.
        QVERIFY(!model.groupAtRow(2));
        model.setGroups({});
        QCOMPARE(model.rowCount(), 0);
    }

    void filesModelReadsTheColumnsOfEachNode() {
        TWFixtureTree tree;
        TWFolderTrash trash(tree.path("trash"));
        TWKindIconProvider kinds;
        TWGroupOfGroups groups;
        // The model reads rows from groups, and consults the trash and the kind icons for each
        // file.
        TWFilesTableModel model(groups, trash, kinds);
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        std::string photo = tree.fileOfSize("Pictures/photo.JPG", 3000);
        tree.setModified("Pictures/photo.JPG", 1796947200); // 11 December 2026, midday UTC
        auto group = groupOfFiles({photo, tree.fileOfSize("Backup/photo.JPG", 3000)});
        // Groups are added only between beginRefill and endRefill, so the model and the tester see
        // one reset around the change.
        model.beginRefill();
        groups.addGroup(group);
        model.endRefill();

        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.columnCount(), 12);
        // There is one column identifier for each of the 12 columns.
        QCOMPARE(TWFilesTableModel::allTableColumnIdentifiers().size(), std::size_t(12));
        // A group of other duplicates knows no picture facts: those columns stay empty.
        for (int column :
             {TWFilesTableModel::dimensionsColumn, TWFilesTableModel::similarityColumn})
            QVERIFY(model.index(0, column).data().toString().isEmpty());
        // The same address both times shows a single shared list, not a new one per call.
        QCOMPARE(&TWFilesTableModel::allTableColumnIdentifiers(),
                 &TWFilesTableModel::allTableColumnIdentifiers());
        auto text = [&](int row, int column) { return model.index(row, column).data().toString(); };
        QCOMPARE(text(0, TWFilesTableModel::displayNameColumn), QStringLiteral("photo.JPG"));
        // The date with its time, so that the newest copy can be told by eye.
        QCOMPARE(
            text(0, TWFilesTableModel::modifiedColumn),
            QLocale().toString(QDateTime::fromSecsSinceEpoch(1796947200), QLocale::ShortFormat));
        // 3000 / 1024 = 2.93, with two decimals.
        QCOMPARE(text(0, TWFilesTableModel::sizeStringColumn), QStringLiteral("2.93kb"));
        QCOMPARE(text(0, TWFilesTableModel::kindColumn), QStringLiteral("JPEG image"));
        QCOMPARE(text(0, TWFilesTableModel::parentPathComponentColumn), QStringLiteral("Pictures"));
        QCOMPARE(text(1, TWFilesTableModel::parentPathComponentColumn), QStringLiteral("Backup"));
        // "Pictures" may be any of several folders: the whole folder path tells which.
        QString pictures = QString::fromStdString(tree.path("Pictures"));
        // The full folder path, not just its last component.
        QCOMPARE(text(0, TWFilesTableModel::parentPathColumn), pictures);
        QCOMPARE(model.index(0, TWFilesTableModel::parentPathComponentColumn)
                     .data(Qt::ToolTipRole)
                     .toString(),
                 pictures);
        QCOMPARE(model.headerData(TWFilesTableModel::parentPathColumn, Qt::Horizontal).toString(),
                 QStringLiteral("Path"));
        QCOMPARE(text(0, TWFilesTableModel::pathExtensionColumn), QStringLiteral("JPG"));
        // A file with no type code shows an empty cell.
        QCOMPARE(text(0, TWFilesTableModel::fileHFSTypeCodeColumn), QString());
        // Only the name column has an icon.
        QVERIFY(!model.index(0, 0).data(Qt::DecorationRole).value<QIcon>().isNull());
        QVERIFY(!model.index(0, 1).data(Qt::DecorationRole).isValid());
        // A file that is present and not trashed has no foreground colour.
        QVERIFY(!model.index(0, 0).data(Qt::ForegroundRole).isValid());

        // Moved to the trash: gray and "Trash", after the window forgets what it read.
        QVERIFY(group->nodeAtIndex(0)->movedToTrash(trash));
        // Row 0 is read again only after forgetAllRows, and it then shows the trashed state.
        model.forgetAllRows();
        QCOMPARE(model.index(0, 3).data(Qt::ForegroundRole).value<QColor>(),
                 TWFilesTableModel::trashedFileColor());
        QCOMPARE(text(0, TWFilesTableModel::parentPathComponentColumn), QStringLiteral("Trash"));

        // Gone: red in every column once a row that was drawn is read again.
        QVERIFY(!model.index(1, 0).data(Qt::ForegroundRole).isValid());
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QVERIFY(std::remove(tree.path("Backup/photo.JPG").c_str()) == 0);
        model.refreshRows(0, 1);
        // Deleting the file gives one signal, whose top-left index is row 1.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed[0][0].value<QModelIndex>().row(), 1);
        for (int column = 0; column < model.columnCount(); ++column)
            QCOMPARE(model.index(1, column).data(Qt::ForegroundRole).value<QColor>(),
                     TWFilesTableModel::missingFileColor());
        model.refreshRows(0, 1); // nothing changed since
        QCOMPARE(changed.count(), 1);

        model.beginRefill();
        // removeAll inside a refill empties the model, and index(0, 0) becomes invalid.
        groups.removeAll();
        model.endRefill();
        QCOMPARE(model.rowCount(), 0);
        QVERIFY(!model.index(0, 0).isValid());
    }

    void pathViewShowsComponentsOrOneMessage() {
        TWKindIconProvider kinds;
        // The trash is used here only for its home trash files folder.
        TWFolderTrash trash(QDir::tempPath().toStdString() + "/twinfind-path-view-trash");
        TWPathViewModel model(kinds, trash);
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        // IsLeafRole marks the last component. A message counts as a leaf.
        auto isLeaf = [&](int column) {
            return model.index(0, column).data(TWImageTextDelegate::IsLeafRole).toBool();
        };

        model.setPathViewToShowMessage(QStringLiteral("Multiple files selected..."));
        QCOMPARE(model.columnCount(), 1);
        // A message fills one centred cell that has no icon and cannot be selected.
        QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("Multiple files selected..."));
        QVERIFY(!model.index(0, 0).data(Qt::DecorationRole).isValid());
        QVERIFY(isLeaf(0));
        QCOMPARE(model.index(0, 0).data(Qt::TextAlignmentRole).value<Qt::Alignment>(),
                 Qt::Alignment(Qt::AlignCenter));
        QVERIFY(!(model.flags(model.index(0, 0)) & Qt::ItemIsSelectable));

        model.setPathViewToShowPath("/Users/ann/Pictures/a.jpg");
        QCOMPARE(model.componentTexts(),
                 (QStringList{QStringLiteral("/"), QStringLiteral("Users"), QStringLiteral("ann"),
                              QStringLiteral("Pictures"), QStringLiteral("a.jpg")}));
        // Each component maps to the path up to and including it: component 2 gives "/Users" plus
        // the next name.
        QCOMPARE(model.pathToPathViewComponent(0), std::string("/"));
        QCOMPARE(model.pathToPathViewComponent(2), std::string("/Users/ann"));
        QCOMPARE(model.pathToPathViewComponent(4), std::string("/Users/ann/Pictures/a.jpg"));
        // Indexes before the first component or past the last give an empty string.
        QCOMPARE(model.pathToPathViewComponent(-1), std::string());
        QCOMPARE(model.pathToPathViewComponent(5), std::string());
        QVERIFY(!isLeaf(0) && !isLeaf(3) && isLeaf(4));
        // The leaf component has an icon.
        QVERIFY(!model.index(0, 4).data(Qt::DecorationRole).value<QIcon>().isNull());
        QVERIFY(model.flags(model.index(0, 2)) & Qt::ItemIsSelectable);

        model.setPathViewToShowPath("/a/b");
        // "/a/b" splits into "/", "a" and "b", so there are three columns.
        QCOMPARE(model.columnCount(), 3);
        QVERIFY(!isLeaf(1) && isLeaf(2));

        model.setPathViewToShowTrashItem("a.jpg", false);
        QCOMPARE(model.componentTexts(),
                 (QStringList{QStringLiteral("Trash"), QStringLiteral("a.jpg")}));
        // Both components of a trash item map to the home trash files folder.
        QCOMPARE(model.pathToPathViewComponent(0), trash.homeTrashFilesFolder());
        QCOMPARE(model.pathToPathViewComponent(1), trash.homeTrashFilesFolder());

        // A name that is not UTF-8 keeps its bytes for the file operations.
        model.setPathViewToShowPath("/tmp/caf\xe9");
        // The raw byte stays in the component path, while the text shows U+FFFD in its place.
        QCOMPARE(model.pathToPathViewComponent(2), std::string("/tmp/caf\xe9"));
        QCOMPARE(model.componentTexts().back(), QStringLiteral("caf\uFFFD"));
    }

    // ---- Image-and-text cell ----

    void imageAndTextGeometry_data() {
        // Each row gives a cell, an image size, the expected image frame and the expected left
        // edge of the text.
        QTest::addColumn<QRectF>("cell");
        QTest::addColumn<QSizeF>("image");
        QTest::addColumn<QRectF>("imageFrame");
        QTest::addColumn<qreal>("textLeft");
        // The frame's left is the cell's left + 3 = 13. Its top is the cell's top plus half the
        // spare height rounded up: 100 + ceil(1 / 2) = 101. The text starts at the frame's right,
        // 13 + 16 = 29.
        QTest::newRow("16 in a 17-point row")
            << QRectF(10, 100, 200, 17) << QSizeF(16, 16) << QRectF(13, 101, 16, 16) << qreal(29);
        // (32 − 16) / 2 = 8 gives a top of 58, and the text starts at 3 + 16 = 19.
        QTest::newRow("16 in a 32-point row")
            << QRectF(0, 50, 200, 32) << QSizeF(16, 16) << QRectF(3, 58, 16, 16) << qreal(19);
        // (20 − 16) / 2 = 2 gives a top of 2.
        QTest::newRow("odd gap rounds up")
            << QRectF(0, 0, 200, 20) << QSizeF(16, 16) << QRectF(3, 2, 16, 16) << qreal(19);
        // With no image the frame is empty and the text starts at the cell's left, 5.
        QTest::newRow("no image") << QRectF(5, 5, 100, 17) << QSizeF() << QRectF() << qreal(5);
        // The frame keeps its size and runs past the cell. The text's left is capped at the cell's
        // right, 10, so the text frame is zero wide.
        QTest::newRow("image wider than the cell")
            << QRectF(0, 0, 10, 17) << QSizeF(16, 16) << QRectF(3, 1, 16, 16) << qreal(10);
    }
    void imageAndTextGeometry() {
        QFETCH(QRectF, cell);
        QFETCH(QSizeF, image);
        QFETCH(QRectF, imageFrame);
        QFETCH(qreal, textLeft);
        QCOMPARE(TWImageTextDelegate::imageFrameForCellFrame(cell, image), imageFrame);
        // Whatever the image, the text frame ends at the cell's right edge and has the cell's full
        // height.
        QRectF text = TWImageTextDelegate::textFrameForCellFrame(cell, image);
        QCOMPARE(text.left(), textLeft);
        QCOMPARE(text.right(), cell.right());
        QCOMPARE(text.height(), cell.height());
    }

    void imageAndTextCellSize() {
        // The width grows by 3 plus the image width, 50 + 3 + 16 = 69. The height is the larger of
        // the two, 17.
        QCOMPARE(TWImageTextDelegate::cellSizeForBaseSize(QSizeF(50, 17), QSizeF(16, 16)),
                 QSizeF(69, 17));
        // With no image only the 3 is added: 53.
        QCOMPARE(TWImageTextDelegate::cellSizeForBaseSize(QSizeF(50, 17), QSizeF()),
                 QSizeF(53, 17));
        // 50 + 3 + 32 = 85, and the 32-point image sets the height.
        QCOMPARE(TWImageTextDelegate::cellSizeForBaseSize(QSizeF(50, 17), QSizeF(32, 32)),
                 QSizeF(85, 32));
    }

    void imageAndTextDrawsTheIconAtItsFrame() {
        // A red icon in a white cell: the red pixels are exactly the image frame.
        QPixmap redSquare(16, 16);
        redSquare.fill(Qt::red);
        QStandardItemModel model(1, 1);
        model.setItem(0, 0, new QStandardItem(QIcon(redSquare), QStringLiteral("x")));
        QTableView view;
        view.setModel(&model);
        view.setItemDelegate(new TWImageTextDelegate(&view));
        view.setIconSize(QSize(16, 16));
        view.setShowGrid(false);
        view.horizontalHeader()->hide();
        view.verticalHeader()->hide();
        // Rows are 32 high, so the icon sits (32 − 16) / 2 = 8 below the row's top.
        view.verticalHeader()->setDefaultSectionSize(32);
        view.resize(220, 60);
        view.show();
        QImage picture = view.viewport()->grab().toImage();
        QRect cell = view.visualRect(model.index(0, 0));
        QRect expected =
            TWImageTextDelegate::imageFrameForCellFrame(QRectF(cell), QSizeF(16, 16)).toRect();
        QRect red;
        // The union of 1 × 1 rects is the bounding box of every pure red pixel.
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (picture.pixelColor(x, y) == QColor(Qt::red))
                    red |= QRect(x, y, 1, 1);
        // Comparing with imageFrameForCellFrame ties the drawing to the same geometry tested
        // above.
        QCOMPARE(red, expected);
    }

    // A selected row of a missing (red) or trashed (gray) file keeps its colour in every
    // column, legibly: on a lighter selection, in a shade that reads on it.
    void selectedRowsKeepTheirStateColour_data() {
        // Each row gives a state colour and says whether the text must stay red.
        QTest::addColumn<QColor>("state");
        QTest::addColumn<bool>("reddish");
        QTest::newRow("trashed") << TWFilesTableModel::trashedFileColor() << false;
        QTest::newRow("missing") << TWFilesTableModel::missingFileColor() << true;
    }
    void selectedRowsKeepTheirStateColour() {
        QFETCH(QColor, state);
        QFETCH(bool, reddish);
        constexpr int kColumns = 3;
        QStandardItemModel model(1, kColumns);
        for (int column = 0; column < kColumns; ++column) {
            // Wide letters give enough solid text pixels to measure.
            auto* item = new QStandardItem(QStringLiteral("WWWW MMMM"));
            item->setForeground(state);
            model.setItem(0, column, item);
        }
        QTableView view;
        QPalette palette = view.palette();
        const QColor highlight(0x30, 0x8c, 0xc6);
        // The same colours are set in the Active and Inactive groups, so the result does not
        // depend on whether the test window has focus.
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            palette.setColor(group, QPalette::Base, Qt::white);
            palette.setColor(group, QPalette::Highlight, highlight);
            palette.setColor(group, QPalette::HighlightedText, Qt::white);
        }
        view.setPalette(palette);
        QFont font = view.font();
        // An 18-pixel font gives thicker strokes.
        font.setPixelSize(18);
        view.setFont(font);
        view.setModel(&model);
        view.setItemDelegate(new TWFilesTableDelegate(&view));
        view.setShowGrid(false);
        view.horizontalHeader()->hide();
        view.verticalHeader()->hide();
        // 30-pixel rows and 150-pixel columns fit all three cells in the 500-wide view.
        view.verticalHeader()->setDefaultSectionSize(30);
        for (int column = 0; column < kColumns; ++column)
            view.setColumnWidth(column, 150);
        view.resize(500, 80);
        view.show();
        view.selectRow(0);
        const QImage picture = view.viewport()->grab().toImage();

        // State rows are selected on a colour derived from the highlight and white. It must differ
        // from the highlight so that the scan below can tell which one was painted.
        const QColor background = TWImageTextDelegate::stateSelectionColor(highlight, Qt::white);
        QVERIFY(background != highlight);
        for (int column = 0; column < kColumns; ++column) {
            QRect cell = view.visualRect(model.index(0, column));
            // The text's strongest pixel against the selection's background.
            QColor text = background;
            bool backgroundSeen = false;
            for (int y = cell.top(); y <= cell.bottom(); ++y)
                for (int x = cell.left(); x <= cell.right(); ++x) {
                    QColor pixel = picture.pixelColor(x, y);
                    // Finding the exact derived background shows that the cell was painted on it.
                    backgroundSeen = backgroundSeen || pixel == background;
                    if (TWImageTextDelegate::contrastRatio(pixel, background) >
                        TWImageTextDelegate::contrastRatio(text, background))
                        text = pixel;
                }
            QVERIFY2(backgroundSeen, qPrintable(QString::number(column)));
            // The 0.5 below the target allows for anti-aliased text that never reaches its full
            // colour.
            QVERIFY2(TWImageTextDelegate::contrastRatio(text, background) >=
                         TWImageTextDelegate::kStateTextContrast - 0.5,
                     qPrintable(text.name()));
            // Still the state's colour: red stays red, gray stays without hue.
            if (reddish)
                QVERIFY2(text.red() > text.green() + 60 && text.red() > text.blue() + 60,
                         qPrintable(text.name()));
            else
                QVERIFY2(std::abs(text.red() - text.green()) < 24 &&
                             std::abs(text.red() - text.blue()) < 24,
                         qPrintable(text.name()));
        }
        // stateTextColor itself meets the full contrast against that background.
        QVERIFY(TWImageTextDelegate::contrastRatio(
                    TWImageTextDelegate::stateTextColor(state, background), background) >=
                TWImageTextDelegate::kStateTextContrast);
    }

    // ---- Files table: groups stand together ----

    void rowsOfOneGroupStandTogether() {
        TWFixtureTree tree;
        TWFolderTrash trash(tree.path("trash"));
        TWKindIconProvider kinds;
        TWGroupOfGroups groups;
        TWFilesTableModel model(groups, trash, kinds);
        model.beginRefill();
        // Three groups of two files whose names have no extension, so the extension column stays
        // empty.
        for (const char* name : {"one", "two", "three"})
            groups.addGroup(groupOfFiles({tree.fileOfSize(std::string("a/") + name, 10),
                                          tree.fileOfSize(std::string("b/") + name, 10)}));
        model.endRefill();
        // Rows 0–5 belong to groups 0, 0, 1, 1, 2, 2. The even rows start a group.
        const int expectedGroup[] = {0, 0, 1, 1, 2, 2};
        for (int row = 0; row < 6; ++row) {
            QCOMPARE(model.index(row, 3).data(TWFilesTableModel::GroupIndexRole).toInt(),
                     expectedGroup[row]);
            QCOMPARE(model.index(row, 3).data(TWFilesTableModel::FirstOfGroupRole).toBool(),
                     row % 2 == 0);
        }

        // Drawn: a band for every other group, and a line above each group's first row.
        QTableView view;
        QPalette palette = view.palette();
        palette.setColor(QPalette::Base, Qt::white);
        // AlternateBase is the band colour, and Mid (black) is the line above each group.
        palette.setColor(QPalette::AlternateBase, QColor(0xd0, 0xe0, 0xf0));
        palette.setColor(QPalette::Mid, Qt::black);
        view.setPalette(palette);
        view.setModel(&model);
        view.setItemDelegate(new TWFilesTableDelegate(&view));
        view.setShowGrid(false);
        view.verticalHeader()->hide();
        view.horizontalHeader()->hide();
        // Rows are 20 high. The background is sampled 10 below a row's top and the line at the top
        // itself.
        view.verticalHeader()->setDefaultSectionSize(20);
        view.resize(1200, 200);
        view.show();
        QImage picture = view.viewport()->grab().toImage();
        // The middle of an empty cell, so only the background and the line show there.
        int x = view.columnViewportPosition(TWFilesTableModel::pathExtensionColumn) +
                view.columnWidth(TWFilesTableModel::pathExtensionColumn) / 2; // an empty cell
        auto background = [&](int row) {
            return picture.pixelColor(x, view.rowViewportPosition(row) + 10);
        };
        auto topLine = [&](int row) {
            return picture.pixelColor(x, view.rowViewportPosition(row));
        };
        QCOMPARE(background(0), QColor(Qt::white));
        QCOMPARE(background(1), QColor(Qt::white));
        // Group 1 (rows 2 and 3) is banded, and groups 0 and 2 stay white.
        QCOMPARE(background(2), QColor(0xd0, 0xe0, 0xf0));
        QCOMPARE(background(3), QColor(0xd0, 0xe0, 0xf0));
        QCOMPARE(background(4), QColor(Qt::white));
        QCOMPARE(topLine(2), QColor(Qt::black));
        QCOMPARE(topLine(4), QColor(Qt::black));
        // A row that continues a group has no line above it.
        QVERIFY(topLine(1) != QColor(Qt::black) && topLine(3) != QColor(Qt::black));
    }

    // ---- Thumbnails ----

    void thumbnailsComeFromTheCacheElseFromTheFile() {
        TWFixtureTree tree;
        // A 200 × 100 red PNG. Its stat modification time is what a cache entry must match.
        std::string photo = writeImage(tree, "photo.png", QSize(200, 100), Qt::red);
        struct stat info {};
        QVERIFY(::stat(photo.c_str(), &info) == 0);

        // Decoded from the file, to fit the size asked for.
        QImage decoded = TWThumbnailSource::decode(photo, 64);
        // Fitted into 64 with its 2:1 shape kept: 64 × 32.
        QCOMPARE(decoded.size(), QSize(64, 32));
        QCOMPARE(colourInTheMiddleOf(decoded), QColor(Qt::red));
        // There is no cache entry for this file yet.
        QVERIFY(TWThumbnailSource::fromCache(photo, info.st_mtime, 64).isNull());
        // A FIFO named like an image is never opened (which would wait for a writer).
        QVERIFY(TWThumbnailSource::decode(tree.fifo("pipe.png"), 64).isNull());

        // The freedesktop cache's thumbnail, when it was made for this very version.
        QStringList uris = TWThumbnailSource::cacheUris(photo);
        // The cache's folder for normal-size thumbnails.
        QString normal = TWThumbnailSource::cacheFolder() + QStringLiteral("/normal");
        QDir().mkpath(normal);
        // A blue 128 × 64 entry, so the colour tells whether the cache or the file supplied the
        // thumbnail.
        QImage cached(128, 64, QImage::Format_RGB32);
        cached.fill(Qt::blue);
        // The URI and MTime text chunks against which the entry is matched.
        cached.setText(QStringLiteral("Thumb::URI"), uris.front());
        cached.setText(QStringLiteral("Thumb::MTime"), QString::number(info.st_mtime));
        // Named as the cache expects for the first URI.
        QVERIFY(cached.save(normal + QLatin1Char('/') +
                            TWThumbnailSource::cacheFileName(uris.front())));
        QImage fromCache = TWThumbnailSource::thumbnail(photo, info.st_mtime, 64);
        // The 128 × 64 entry is scaled to fit 64: 64 × 32.
        QCOMPARE(fromCache.size(), QSize(64, 32));
        QCOMPARE(colourInTheMiddleOf(fromCache), QColor(Qt::blue));
        // Made for an older version: the file is decoded instead.
        QCOMPARE(colourInTheMiddleOf(TWThumbnailSource::thumbnail(photo, info.st_mtime + 1, 64)),
                 QColor(Qt::red));
    }

    void thumbnailCacheNamesFollowGlibAndQt() {
        // Two spellings: the first escapes ';' as %3B and the second leaves it. Space becomes %20
        // in both, and the other reserved characters stay as they are.
        QCOMPARE(TWThumbnailSource::cacheUris("/tmp/a b;c!$&'()*+,:=@~.png"),
                 (QStringList{QStringLiteral("file:///tmp/a%20b%3Bc!$&'()*+,:=@~.png"),
                              QStringLiteral("file:///tmp/a%20b;c!$&'()*+,:=@~.png")}));
        // A name's UTF-8 bytes are percent-encoded. Both spellings agree here, so only one URI is
        // listed.
        QCOMPARE(TWThumbnailSource::cacheUris("/tmp/K\xC3\xA4se.png"),
                 QStringList{QStringLiteral("file:///tmp/K%C3%A4se.png")});
        // The name is the MD5 of the URI in hex: that of "file:///home/jens/photos/me.png" is
        // the example the freedesktop.org thumbnail standard gives.
        QCOMPARE(
            TWThumbnailSource::cacheFileName(QStringLiteral("file:///home/jens/photos/me.png")),
            QStringLiteral("c6ee772d9e49320e97ec29a7eb5b1697.png"));
    }

    void largeIconsShowThumbnailsOnceLoaded() {
        TWFixtureTree tree;
        TWFolderTrash trash(tree.path("trash"));
        TWKindIconProvider kinds;
        TWGroupOfGroups groups;
        TWFilesTableModel model(groups, trash, kinds);
        TWThumbnailLoader loader;
        model.setThumbnailLoader(&loader);
        model.beginRefill();
        // Two identical red 90 × 90 images in one group.
        groups.addGroup(groupOfFiles({writeImage(tree, "a/red.png", QSize(90, 90), Qt::red),
                                      writeImage(tree, "b/red.png", QSize(90, 90), Qt::red)}));
        model.endRefill();
        auto iconColour = [&] {
            QIcon icon = model.index(0, 0).data(Qt::DecorationRole).value<QIcon>();
            return colourInTheMiddleOf(icon.pixmap(64, 64).toImage());
        };

        QVERIFY(iconColour() != QColor(Qt::red)); // at 16: the kind icon, no thumbnail asked
        // The groups hold the icon size. iconSizeChanged tells the model, which then asks the
        // loader for thumbnails at 64.
        groups.setIconSize(64, 64);
        model.iconSizeChanged();
        // The spy starts here, so it counts only changes that come from loading.
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QVERIFY(iconColour() != QColor(Qt::red)); // asked for; the kind icon until it is there
        // Loading does not finish within the read. QTRY_VERIFY runs the event loop until the model
        // reports a change.
        QTRY_VERIFY(!changed.isEmpty());
        // Only row 0 was read, so only its thumbnail was asked for and changed.
        QCOMPARE(changed.last()[0].value<QModelIndex>().row(), 0);
        QCOMPARE(iconColour(), QColor(Qt::red));
    }

    // ---- What a trash command says at its end ----

    // The filter box's test: the byte search for ASCII must agree with Qt's case folding of
    // the display text, which decides every other path and text.
    void pathFilterMatchesAsTheWindowShowsThePath() {
        const struct {
            const char* path;
            const char* text;
            bool matches;
        } cases[] = {
            {"/photos/Holiday/IMG_7.JPG", "img_7.jpg", true},
            {"/photos/Holiday/IMG_7.JPG", "HOLIDAY/img", true},
            {"/photos/Holiday/IMG_7.JPG", "holidays", false},
            {"/photos/a.jpg", "/", true},
            {"/caf\xc3\xa9/menu.txt", "CAFÉ", true},         // a text beyond ASCII
            {"/caf\xc3\xa9/menu.txt", "MENU", true},         // a path beyond ASCII
            {"/\xe2\x84\xaa/x", "k", true},                  // the Kelvin sign folds to k
            {"/latin1-\xe9/x", "latin1-\xef\xbf\xbd", true}, // an invalid byte shows as U+FFFD
            {"/latin1-\xe9/x", "latin1-e", false},
            {"/tab\there/x", "TAB\tHERE", true}, // control bytes show as themselves
        };
        for (const auto& c : cases) {
            const auto node = TWFileSystemPath::initWithAbsolutePath(c.path);
            // The text is decoded from UTF-8, so the U+FFFD case passes its three bytes as one
            // character.
            TWPathTextFilter filter(QString::fromUtf8(c.text));
            QVERIFY2(filter.matches(*node) == c.matches, c.path);
        }
    }

    void trashSummarySaysWhatWentAndWhatDidNot() {
        using NotDone = TWCleanupOperation::NotDone;
        // Every file went, or Cancel stopped the run: the status line alone.
        const TWMoveSummary went = TWMoveSummary::of(3, {});
        QVERIFY(!went.needsSheet);
        QCOMPARE(went.text, QStringLiteral("Moved 3 files to the Trash."));
        // A run with only cancelled files still needs no sheet.
        const TWMoveSummary stopped =
            TWMoveSummary::of(1, {NotDone{"/t/a", TWCleanupSkip::cancelled, 0, {}}});
        QVERIFY(!stopped.needsSheet);
        QCOMPARE(stopped.text,
                 QStringLiteral("Cancelled: moved 1 file to the Trash, 1 not moved."));

        // A stranded item, eleven files refused, two cancelled: the sheet names the first ten
        // files, its details every one, and counts the cancelled.
        std::vector<NotDone> notMoved = {
            {"/t/swapped", TWCleanupSkip::stranded, 0, "/trash/files/swapped.2"}};
        // 1 stranded + 11 failed + 2 cancelled = 14 not moved.
        for (int i = 0; i < 11; ++i)
            notMoved.push_back({"/t/f" + std::to_string(i), TWCleanupSkip::failed, EROFS, {}});
        notMoved.push_back({"/t/later1", TWCleanupSkip::cancelled, 0, {}});
        notMoved.push_back({"/t/later2", TWCleanupSkip::cancelled, 0, {}});
        const TWMoveSummary sheet = TWMoveSummary::of(4, notMoved);
        QVERIFY(sheet.needsSheet);
        QCOMPARE(sheet.text, QStringLiteral("Moved 4 files to the Trash; 14 not moved."));
        const QStringList shown = sheet.informativeText.split(QLatin1Char('\n'));
        // Twelve lines: ten named files (the stranded one and f0–f8), one line for the 2 left over
        // (f9 and f10), and one for the cancelled files.
        QCOMPARE(shown.size(), 12);
        QCOMPARE(shown[0], QStringLiteral("/t/swapped: Something else was at its name when it was "
                                          "moved and could not be put back: that item is in the "
                                          "Trash at /trash/files/swapped.2."));
        // A refused file's reason quotes the system's error text for its errno.
        const QString refused = QStringLiteral(": It could not be moved: %1.")
                                    .arg(QString::fromLocal8Bit(std::strerror(EROFS)));
        QCOMPARE(shown[1], QStringLiteral("/t/f0") + refused);
        QCOMPARE(shown[10], QStringLiteral("2 more files not moved are listed in the details."));
        QCOMPARE(shown[11],
                 QStringLiteral("2 files were not moved because the command was cancelled."));
        const QStringList details = sheet.detailedText.split(QLatin1Char('\n'));
        // The details list each stranded and failed file, 1 + 11 = 12, and leave out the cancelled
        // ones.
        QCOMPARE(details.size(), 12);
        QCOMPARE(details.back(), QStringLiteral("/t/f10") + refused);
    }

    // ---- Clipboard, URIs, status texts ----

    void clipboardCarriesExactBytes() {
        // A path that is valid UTF-8 gives plain text only.
        auto plain = TWClipboardWriter::mimeDataForPath("/home/ann/Bilder/Käse.jpg");
        QCOMPARE(plain->text(), QStringLiteral("/home/ann/Bilder/Käse.jpg"));
        QVERIFY(!plain->hasFormat(QStringLiteral("text/uri-list")));

        auto raw = TWClipboardWriter::mimeDataForPath("/tmp/caf\xe9 au lait");
        QCOMPARE(raw->text(), QStringLiteral("/tmp/caf\uFFFD au lait"));
        // In the URI list the raw byte is percent-encoded, and each entry ends in CRLF.
        QCOMPARE(raw->data(QStringLiteral("text/uri-list")),
                 QByteArray("file:///tmp/caf%E9%20au%20lait\r\n"));

        // Several paths: a line each, and every one as a URI.
        auto several = TWClipboardWriter::mimeDataForPaths({"/tmp/a b", "/tmp/caf\xe9"});
        // The text lines are joined with '\n', with U+FFFD in place of the invalid byte.
        QCOMPARE(several->text(), QStringLiteral("/tmp/a b\n/tmp/caf\uFFFD"));
        QCOMPARE(several->data(QStringLiteral("text/uri-list")),
                 QByteArray("file:///tmp/a%20b\r\nfile:///tmp/caf%E9\r\n"));

        TWClipboardWriter::copyPath("/tmp/one path");
        // copyPath writes to the application's clipboard.
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("/tmp/one path"));
        QCOMPARE(containingFolderOfRawPath("/tmp/x"), std::string("/tmp"));
        // The folder of a top-level entry is "/", not an empty string.
        QCOMPARE(containingFolderOfRawPath("/x"), std::string("/"));
    }

    void statusTextsAreTranslatedFromTheirFormat() {
        // A printf-like format, with %d for integers and %@ for a string, together with its
        // arguments.
        TWStatusText summary{"Found %d files in %d matching groups (%@).",
                             {std::int64_t(14), std::int64_t(6), std::string("15.16kb")}};
        QCOMPARE(translatedStatusText(summary),
                 QStringLiteral("Found 14 files in 6 matching groups (15.16kb)."));
        TWStatusFormatTranslator translator;
        // The translator replaces the format, and the same arguments are then filled in.
        QCoreApplication::installTranslator(&translator);
        QCOMPARE(translatedStatusText(summary),
                 QStringLiteral("14 Dateien in 6 Gruppen gefunden (15.16kb)."));
        // Removed so that later tests see untranslated texts.
        QCoreApplication::removeTranslator(&translator);
    }

    // ---- Threads ----

    void workerWaitsUntilTheMainThreadHasRunTheWork() {
        TWMainThread& main = TWQtMainThread::instance();
        std::atomic<bool> ran{false};
        std::atomic<bool> returned{false};
        QThread* runOn = nullptr;
        std::thread worker([&] {
            // true makes the worker wait until the main thread has run the work.
            main.performOnMainThread(
                [&] {
                    runOn = QThread::currentThread();
                    ran = true;
                },
                true);
            returned = ran.load(); // the work has run by the time the call returns
        });
        // The work runs only while the main thread handles events, so the test waits here before
        // join. Joining first would block the very thread that the worker is waiting on.
        QTRY_VERIFY(returned.load());
        worker.join();
        // The work ran on the application's thread, not on the worker.
        QCOMPARE(runOn, QCoreApplication::instance()->thread());

        // On the main thread a waiting call runs at once; a call that does not wait is queued.
        bool inline_ = false;
        main.performOnMainThread([&] { inline_ = true; }, true);
        QVERIFY(inline_);
        bool queued = false;
        main.performOnMainThread([&] { queued = true; }, false);
        // Right after the call the queued work has not run yet.
        QVERIFY(!queued);
        // It runs once QTRY_VERIFY turns the event loop.
        QTRY_VERIFY(queued);
    }

    // ---- Reveal ----

    void revealFallsBackToTheFolderAndThenToABeep() {
        // The session bus points at nothing here (runResultsTest).
        TWRevealService reveal;
        QList<QUrl> opened;
        int beeps = 0;
        bool folderOpens = true;
        // The first fallback opens a folder and reports whether that worked. The second counts
        // beeps.
        reveal.setFallbacks(
            [&](const QUrl& url) {
                opened << url;
                return folderOpens;
            },
            [&] { ++beeps; });
        QSignalSpy finished(&reveal, &TWRevealService::revealFinished);
        reveal.revealPath("/tmp/caf\xe9/photo.jpg");
        // revealFinished comes later, so the test waits for it.
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(opened.size(), 1);
        // Reveal fell back to opening the containing folder, with its raw byte percent-encoded.
        // There was no beep because the opener succeeded.
        QCOMPARE(opened[0].toEncoded(), QByteArray("file:///tmp/caf%E9"));
        QCOMPARE(beeps, 0);

        folderOpens = false;
        reveal.revealPath("/tmp/x");
        QTRY_COMPARE(finished.count(), 2);
        // When the folder cannot be opened either, it beeps once, and both arguments of
        // revealFinished are false.
        QCOMPARE(beeps, 1);
        QCOMPARE(finished[1][0].toBool(), false);
        QCOMPARE(finished[1][1].toBool(), false);
    }
};

int main(int argc, char** argv) {
    TWResultsPartsTest test;
    // The process exits with whatever runResultsTest returns for this test object.
    return runResultsTest(test, argc, argv);
}

#include "TWResultsPartsTest.moc"
