/*
 * Carries out Save Results, Export as CSV and Open Results for a window. Save and export pass
 * through the same steps: finishedSearch decides whether there is anything to write, suggestedPath
 * proposes a name, and chooser_ asks for the file. resultsWithKeptMarks then builds the data with
 * its keep marks, and a writer's error number becomes an alert. Open only asks for a file and
 * emits openResultsRequested, leaving the reading to its receiver. The search is fetched through a
 * function on each call, so a window that has let its search go gets null and writes nothing.
 */
#include "results/TWResultsFileCommands.h"

#include "engine/TWResultsCsv.h"
#include "engine/TWSavedResults.h"
#include "engine/TWSearchController.h"
#include "platform/TWDisplayText.h"
#include "platform/TWPathText.h"
#include "results/TWWindowAlert.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>

#include <cstring>

namespace {

// Only files still in one of the saved groups get a kept mark: a pointer in kept whose file is in
// no group is not written.
TWSavedResults resultsWithKeptMarks(const TWSearchController& search,
                                    const std::unordered_set<const TWFileSystemPath*>& kept) {
    TWSavedResults results = savedResultsOf(search);
    for (const TWDuplicateGroupRef& group : results.groups)
        for (const TWFileSystemPathRef& node : group->fsNodes())
            if (kept.contains(node.get()))
                results.kept.insert(node.get());
    return results;
}

} // namespace

TWResultsFileCommands::TWResultsFileCommands(
    QWidget* window, std::function<std::shared_ptr<TWSearchController>()> search,
    const std::unordered_set<const TWFileSystemPath*>& kept)
    : QObject(window), window_(window), search_(std::move(search)), kept_(kept) {}

// Null when there is no search or it is still running; CSV passes false and so skips the folder
// check below.
std::shared_ptr<TWSearchController> TWResultsFileCommands::finishedSearch(bool forResultsFile) {
    std::shared_ptr<TWSearchController> search = search_();
    if (!search || search->isRunning())
        return nullptr;
    if (!forResultsFile)
        return search;
    // A results file keeps files and their versions; a whole folder's recorded contents, which
    // its checks before a move need, would be lost.
    for (const TWDuplicateGroupRef& group : search->allGroups()) {
        // Only the first member of each group is looked at, and the first such group stops the
        // save with a single alert.
        if (group->firstNode()->recordedFolder()) {
            showWindowAlert(window_,
                            tr("These results hold whole folders, which a results file cannot "
                               "keep. To save results, search without \"Whole folders\"."),
                            QStringLiteral("saveWholeFoldersAlert"));
            return nullptr;
        }
    }
    return search;
}

// One start folder lends its last name, so a single folder named Photos yields "Duplicates in
// Photos.json" in the home folder; several folders, none, or the root keep the plain "Duplicates".
QString TWResultsFileCommands::suggestedPath(const char* extension) const {
    const std::shared_ptr<TWSearchController> search = search_();
    QString name = tr("Duplicates");
    // Named after the one folder searched, if one was; reference folders come after it.
    const std::vector<std::string> searched =
        search ? startFoldersOf(*search) : std::vector<std::string>();
    if (searched.size() == 1) {
        // The root has no name of its own to go in the file's.
        const std::string folder = TWPathText::splitPath(searched.front()).name;
        if (!folder.empty())
            name = tr("Duplicates in %1").arg(QString::fromStdString(displayTextForBytes(folder)));
    }
    // A slash cannot be part of a name.
    name.replace(QLatin1Char('/'), QLatin1Char('-'));
    // Always in the home folder; the chooser may move it elsewhere.
    return QDir::home().filePath(name + QLatin1Char('.') + QLatin1String(extension));
}

// False on every path but a written file: no finished search, a cancelled dialog or a failed
// write.
bool TWResultsFileCommands::saveResults() {
    const std::shared_ptr<TWSearchController> search = finishedSearch(true);
    if (!search)
        return false;
    const QString file = chooser_(window_, Kind::saveResults, suggestedPath("json"));
    if (file.isEmpty())
        return false;
    const TWSavedResults results = resultsWithKeptMarks(*search, kept_);
    // encodeName turns the chosen name into the file system's bytes; a non-zero result is an errno
    // value, shown through strerror.
    if (const int error = saveResultsToFile(QFile::encodeName(file).toStdString(), results)) {
        showWindowAlert(window_,
                        tr("Couldn't save the results to %1: %2")
                            .arg(file, QString::fromLocal8Bit(std::strerror(error))),
                        QStringLiteral("saveAlert"));
        return false;
    }
    return true;
}

// Same steps as saveResults, except that results holding whole folders can still be exported.
bool TWResultsFileCommands::exportCsv() {
    const std::shared_ptr<TWSearchController> search = finishedSearch(false);
    if (!search)
        return false;
    const QString file = chooser_(window_, Kind::exportCsv, suggestedPath("csv"));
    if (file.isEmpty())
        return false;
    const TWSavedResults results = resultsWithKeptMarks(*search, kept_);
    if (const int error = exportResultsCsv(QFile::encodeName(file).toStdString(), results)) {
        showWindowAlert(window_,
                        tr("Couldn't export the results to %1: %2")
                            .arg(file, QString::fromLocal8Bit(std::strerror(error))),
                        QStringLiteral("exportAlert"));
        return false;
    }
    return true;
}

// Needs no search, so it works in any window; a cancelled dialog emits nothing.
void TWResultsFileCommands::openResults() {
    const QString file = chooser_(window_, Kind::openResults, QString());
    if (!file.isEmpty())
        emit openResultsRequested(file);
}

// The default chooser; setDefaultSuffix is what adds .json or .csv when the user types a name
// without an extension.
QString TWResultsFileCommands::chooseWithDialog(QWidget* parent, Kind kind,
                                                const QString& suggested) {
    QFileDialog dialog(parent);
    switch (kind) {
    case Kind::openResults:
        dialog.setWindowTitle(tr("Open Results"));
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setNameFilters({tr("Twinfind results (*.json)"), tr("All files (*)")});
        break;
    case Kind::saveResults:
        dialog.setWindowTitle(tr("Save Results"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setNameFilters({tr("Twinfind results (*.json)"), tr("All files (*)")});
        dialog.setDefaultSuffix(QStringLiteral("json"));
        break;
    case Kind::exportCsv:
        dialog.setWindowTitle(tr("Export as CSV"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setNameFilters({tr("Comma-separated values (*.csv)"), tr("All files (*)")});
        dialog.setDefaultSuffix(QStringLiteral("csv"));
        break;
    }
    // The suggested path is split into the folder to open and the name to preselect.
    if (!suggested.isEmpty()) {
        dialog.setDirectory(QFileInfo(suggested).absolutePath());
        dialog.selectFile(QFileInfo(suggested).fileName());
    }
    // Runs modally; a rejected dialog, or one with no file, gives an empty string, which callers
    // read as cancelled.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().front();
}
