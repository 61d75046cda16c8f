/*
 * Reads and writes the two stored preferences through a default QSettings made afresh on each
 * call, so each read sees the last write. The excluded folders are stored as a list of byte
 * arrays, one per folder.
 */
#include "setup/TWPreferences.h"

#include <QByteArray>
#include <QSettings>
#include <QVariantList>

namespace TWPreferences {

bool digestCacheEnabled() {
    return QSettings().value(QLatin1String(kDigestCacheKey), false).toBool();
}

void setDigestCacheEnabled(bool enabled) {
    QSettings().setValue(QLatin1String(kDigestCacheKey), enabled);
}

std::vector<std::string> excludedFolders() {
    std::vector<std::string> folders;
    const QVariantList stored = QSettings().value(QLatin1String(kExcludedFoldersKey)).toList();
    // An entry that comes back as an empty byte array is dropped rather than listed as a folder
    // with no name.
    for (const QVariant& folder : stored)
        if (QByteArray bytes = folder.toByteArray(); !bytes.isEmpty())
            folders.push_back(bytes.toStdString());
    return folders;
}

void setExcludedFolders(const std::vector<std::string>& folders) {
    QVariantList stored;
    for (const std::string& folder : folders)
        stored << QByteArray::fromStdString(folder);
    QSettings().setValue(QLatin1String(kExcludedFoldersKey), stored);
}

} // namespace TWPreferences
