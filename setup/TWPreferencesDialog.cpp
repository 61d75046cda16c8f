/*
 * Builds the Preferences dialog from three parts: a check box that writes the digest-cache
 * preference as soon as it is toggled, an explanation naming the cache file, and a status row that
 * counts what the cache keeps and can empty it. The status is read when the dialog is built and
 * again after each clearing, but toggling the box does not refresh it. Close only rejects the
 * dialog, because no setting waits to be applied.
 */
#include "setup/TWPreferencesDialog.h"

#include "model/TWDigestCache.h"
#include "model/TWSizeText.h"
#include "setup/TWPreferences.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The cache's default path, turned from raw bytes into text in the file system's encoding so the
// explanation label can show it.
QString cachePathText() {
    return QFile::decodeName(QByteArray::fromStdString(TWDigestCache::defaultPath()));
}

} // namespace

TWPreferencesDialog::TWPreferencesDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("preferencesDialog"));
    setWindowTitle(tr("Preferences"));

    digestCacheBox_ =
        new QCheckBox(tr("&Keep the digests of compared files between searches"), this);
    digestCacheBox_->setObjectName(QStringLiteral("digestCacheBox"));
    // This is set before the toggled connection is made, so showing the stored value does not
    // write it back.
    digestCacheBox_->setChecked(TWPreferences::digestCacheEnabled());
    connect(digestCacheBox_, &QCheckBox::toggled, this,
            [](bool on) { TWPreferences::setDigestCacheEnabled(on); });

    auto* explanation = new QLabel(
        tr("A search for identical contents then reads only the files that are new or have "
           "changed since an earlier search. A file counts as unchanged only while its file "
           "system, inode, size, modification and change times are exactly what they were, "
           "and only a SHA-256 digest of all its bytes stands for its contents. The digests "
           "are kept in %1.")
            .arg(cachePathText()),
        this);
    explanation->setWordWrap(true);
    explanation->setTextInteractionFlags(Qt::TextSelectableByMouse);

    cacheStatusLabel_ = new QLabel(this);
    cacheStatusLabel_->setObjectName(QStringLiteral("cacheStatusLabel"));
    clearCacheButton_ = new QPushButton(tr("&Clear Cache"), this);
    clearCacheButton_->setObjectName(QStringLiteral("clearCacheButton"));
    connect(clearCacheButton_, &QPushButton::clicked, this, &TWPreferencesDialog::clearCache);
    auto* statusRow = new QHBoxLayout;
    statusRow->addWidget(cacheStatusLabel_, 1);
    statusRow->addWidget(clearCacheButton_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(digestCacheBox_);
    layout->addWidget(explanation);
    layout->addLayout(statusRow);
    layout->addStretch(1);
    layout->addWidget(buttons);
    resize(520, sizeHint().height());
    showCacheStatus();
}

void TWPreferencesDialog::showCacheStatus() {
    const std::string path = TWDigestCache::defaultPath();
    const QString fileName = QFile::decodeName(QByteArray::fromStdString(path));
    // An empty path or a missing file means there is nothing to count, so no TWDigestCache is made
    // for it.
    if (path.empty() || !QFileInfo::exists(fileName)) {
        cacheStatusLabel_->setText(tr("The cache is empty."));
        clearCacheButton_->setEnabled(false);
        return;
    }
    TWDigestCache cache(path);
    const std::uint64_t count = cache.fileCount();
    qint64 bytes = 0;
    // The size on disk adds the cache file and the file of the same name with "-wal" appended.
    // QFileInfo::size gives 0 for a file that does not exist, so a missing "-wal" file adds
    // nothing.
    for (const char* suffix : {"", "-wal"})
        bytes += QFileInfo(fileName + QLatin1String(suffix)).size();
    // A file that exists but keeps no files still reads as empty and leaves the button disabled.
    // %L1 groups the count's digits by locale, for example 12345 becomes "12,345" in English.
    cacheStatusLabel_->setText(count == 0 ? tr("The cache is empty.")
                                          : tr("Files kept: %L1 (%2 on disk).")
                                                .arg(count)
                                                .arg(QString::fromStdString(stringForFileSize(
                                                    static_cast<std::uint64_t>(bytes)))));
    clearCacheButton_->setEnabled(count > 0);
}

void TWPreferencesDialog::clearCache() {
    // The cache is opened at its default path only for this call. Once it is cleared, the status
    // row is read again.
    TWDigestCache(TWDigestCache::defaultPath()).clear();
    showCacheStatus();
}
