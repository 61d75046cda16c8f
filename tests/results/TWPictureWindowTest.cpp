/*
 * Builds one group of similar pictures from four generated files and checks how the results window
 * shows it. init writes one scene three ways (at full size, at half size and cut down) plus a
 * different scene, runs a picture search to its end and selects every group. Each test therefore
 * starts with the three similar files in the files table and the fourth left out. The helpers read
 * cells through the window's files model and find the compare pane by its object name, so the
 * tests see what the window itself shows. cleanup deletes the window before the trash and fixture
 * tree it was built with.
 */
#include "TWResultsTestSupport.h"
#include "engine/TWSearchSettings.h"
#include "results/TWFilesTableModel.h"
#include "results/TWGroupsTableModel.h"
#include "results/TWPictureComparePane.h"
#include "results/TWQtMainThread.h"
#include "results/TWResultsWindowController.h"
#include "results/TWRowSelectionModel.h"
#include "support/TWFixtureTree.h"
#include "support/TWTestPictures.h"

#include <QHeaderView>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

// Groups of similar pictures in the results window: thumbnails, the Dimensions and Similarity
// columns, and the compare pane that shows two selected pictures side by side and steps
// through the group with the arrow keys.

// One picture at its full size, the same at half size and cut down at the edges, and another.
class TWPictureWindowTest : public QObject {
    Q_OBJECT

private:
    // A fresh fixture tree for each test, made in init and removed in cleanup.
    std::unique_ptr<TWFixtureTree> tree_;
    std::unique_ptr<TWFolderTrash> trash_;
    // Owned by the test: made in init, deleted in cleanup, and null between tests.
    TWResultsWindowController* window_ = nullptr;

    TWPictureComparePane* pane() const {
        // Found by object name. This is null if the window has no child of that name, and the
        // tests then use it without a check.
        return window_->findChild<TWPictureComparePane*>(QStringLiteral("pictureComparePane"));
    }
    TWRowSelectionModel* selection() const {
        // The static_cast assumes that the files table's selection model is a TWRowSelectionModel;
        // nothing checks this.
        return static_cast<TWRowSelectionModel*>(window_->filesTable()->selectionModel());
    }
    QString textAt(int row, int column) const {
        // Reads the display role. An invalid index, such as one built from row -1, gives an empty
        // string, so a compare fails instead of crashing.
        return window_->filesModel().index(row, column).data().toString();
    }
    QString nameAt(int row) const { return textAt(row, TWFilesTableModel::displayNameColumn); }
    int rowNamed(const QString& name) const {
        for (int row = 0; row < window_->filesModel().rowCount(); ++row)
            if (nameAt(row) == name)
                return row;
        // Returns -1 when no row shows that name.
        return -1;
    }

private slots:
    void init() {
        tree_ = std::make_unique<TWFixtureTree>();
        // One scene object feeds all three variants, so only the variant differs between them. A
        // different last argument to makeScene gives the unrelated picture.
        const TWTestScene scene = makeScene(480, 320, 71);
        QVERIFY(writePicture(scene, TWPictureVariant::asIs, tree_->path("large.png")));
        QVERIFY(writePicture(scene, TWPictureVariant::halfSize, tree_->path("half.jpg")));
        QVERIFY(writePicture(scene, TWPictureVariant::cropped5, tree_->path("cut.jpg")));
        QVERIFY(writePicture(makeScene(480, 320, 72), TWPictureVariant::asIs,
                             tree_->path("other.jpg")));
        trash_ = std::make_unique<TWFolderTrash>(tree_->path("trash-files"));
        TWSearchParams params;
        params[TWParamKey::kPicturesMatch] = TWParamKey::kNormal;
        window_ = new TWResultsWindowController({tree_->root()}, params, *trash_,
                                                TWQtMainThread::instance());
        window_->resize(1000, 800);
        window_->show();
        // The spy is made before startSearch so that a searchEnded sent early is still counted.
        // The wait allows up to 60000 ms.
        QSignalSpy ended(window_, &TWResultsWindowController::searchEnded);
        window_->startSearch();
        QVERIFY(ended.wait(60000));
        // other.jpg must not match the scene closely enough to join, so there is a single group.
        QCOMPARE(window_->groupsModel().rowCount(), 1);
        window_->groupsTable()->selectAll();
        // Selecting every group fills the files table with that group's three pictures.
        QCOMPARE(window_->filesModel().rowCount(), 3);
    }
    void cleanup() {
        // The window was built with *trash_, so it is deleted before the trash and the tree.
        delete window_;
        window_ = nullptr;
        trash_.reset();
        tree_.reset();
    }

    void picturesShowThumbnailsDimensionsAndSimilarity() {
        // Picture results put the window at its largest icon size so that the thumbnails show.
        QCOMPARE(window_->iconSize(), TWResultsWindowController::kLargestIconSize);
        const QHeaderView* header = window_->filesTable()->horizontalHeader();
        QVERIFY(!header->isSectionHidden(TWFilesTableModel::dimensionsColumn));
        QVERIFY(!header->isSectionHidden(TWFilesTableModel::similarityColumn));
        // The first picture has the most pixels.
        QCOMPARE(nameAt(0), QStringLiteral("large.png"));
        QCOMPARE(textAt(0, TWFilesTableModel::dimensionsColumn), QStringLiteral("480 × 320"));
        QCOMPARE(textAt(0, TWFilesTableModel::similarityColumn), QStringLiteral("first"));
        QCOMPARE(textAt(rowNamed(QStringLiteral("half.jpg")), TWFilesTableModel::dimensionsColumn),
                 QStringLiteral("240 × 160"));
        // 432 × 288 is nine tenths of each side of 480 × 320.
        QCOMPARE(textAt(rowNamed(QStringLiteral("cut.jpg")), TWFilesTableModel::dimensionsColumn),
                 QStringLiteral("432 × 288"));
        // Rows 1 and 2 are the pictures compared with row 0. Each shows a percentage, and the
        // failure message prints the text found.
        for (int row : {1, 2})
            QVERIFY2(textAt(row, TWFilesTableModel::similarityColumn).endsWith(QLatin1String(" %")),
                     qPrintable(textAt(row, TWFilesTableModel::similarityColumn)));
    }

    void twoSelectedPicturesAreShownSideBySide() {
        // The pane stays hidden until exactly two rows are selected.
        QVERIFY(pane()->isHidden());
        selection()->setSelectedRows(std::vector<int>{0, 1});
        QVERIFY(!pane()->isHidden());
        QVERIFY(pane()->captionText(0).contains(QLatin1String("large.png")));
        QVERIFY(pane()->captionText(0).contains(QStringLiteral("480 × 320 pixels")));
        // The order of rows 1 and 2 is not fixed here, so the second caption is checked against
        // whatever row 1 holds.
        const QString second = textAt(1, TWFilesTableModel::dimensionsColumn);
        QVERIFY(pane()->captionText(1).contains(nameAt(1)));
        QVERIFY(pane()->captionText(1).contains(second + QLatin1String(" pixels")));
        QVERIFY(pane()->showsPicture(0));
        QVERIFY(pane()->showsPicture(1));
        // One file, or three, are no pair to compare.
        selection()->setSelectedRows(std::vector<int>{1});
        QVERIFY(pane()->isHidden());
        selection()->setSelectedRows(std::vector<int>{0, 1, 2});
        QVERIFY(pane()->isHidden());
    }

    void theArrowKeysStepThroughTheGroup() {
        selection()->setSelectedRows(std::vector<int>{0, 1});
        pane()->setFocus();
        QTest::keyClick(pane(), Qt::Key_Right);
        // Right replaces the right-hand picture with the next row of the group, from 1 to 2, and
        // leaves row 0 on the left.
        QCOMPARE(selection()->selectedRowList(), (std::vector<int>{0, 2}));
        QVERIFY(pane()->captionText(1).contains(nameAt(2)));
        // Round the group, passing over the picture on the left.
        QTest::keyClick(pane(), Qt::Key_Right);
        // From {0, 2}, the next row after wrapping would be 0. That is the left picture, so the
        // step goes on to 1.
        QCOMPARE(selection()->selectedRowList(), (std::vector<int>{0, 1}));
        QTest::keyClick(pane(), Qt::Key_Left);
        // Left goes back the same way: from 1, past 0, round to 2.
        QCOMPARE(selection()->selectedRowList(), (std::vector<int>{0, 2}));
    }
};

int main(int argc, char** argv) {
    TWPictureWindowTest test;
    // The process exits with whatever runResultsTest returns for this test object.
    return runResultsTest(test, argc, argv);
}

#include "TWPictureWindowTest.moc"
