/*
 * Gives kind texts and icons by the MIME type decided from an item's name alone, caching both per
 * type name. Icon lookups fall from the type's theme icon to its generic icon, then a generic text
 * icon, and last the platform provider's generic file icon; folders, the root and the home folder
 * have their own theme names. installIconThemeFallback sets up a usable theme before any lookup is
 * made.
 */
#include "results/TWKindIconProvider.h"

#include "platform/TWDisplayText.h"
#include "platform/TWHomeFolder.h"
#include "platform/TWPathText.h"

#include <sys/stat.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

const QString kDirectoryType = QStringLiteral("inode/directory");

bool iconThemeExists(const QString& name) {
    // An empty name or hicolor alone counts as no usable theme.
    if (name.isEmpty() || name == QLatin1String("hicolor"))
        return false;
    // A theme counts only when some search path holds its index.theme.
    const QStringList searchPaths = QIcon::themeSearchPaths();
    for (const QString& folder : searchPaths)
        if (QFileInfo::exists(folder + QLatin1Char('/') + name + QLatin1String("/index.theme")))
            return true;
    return false;
}

} // namespace

TWKindIconProvider::TWKindIconProvider() {
    // The per-file lookups of the platform provider would read contents; it is only asked for
    // its generic icons.
    platformIcons_.setOptions(QFileIconProvider::DontUseCustomDirectoryIcons);
}

void TWKindIconProvider::installIconThemeFallback() {
    static const QString kFallback = QStringLiteral("Adwaita");
    if (!iconThemeExists(QIcon::themeName()))
        QIcon::setThemeName(kFallback);
    // The fallback theme is also replaced when it is hicolor, so lookups missing from the main
    // theme still have a full theme to fall back on.
    if (QIcon::fallbackThemeName().isEmpty() ||
        QIcon::fallbackThemeName() == QLatin1String("hicolor"))
        QIcon::setFallbackThemeName(kFallback);
}

QString TWKindIconProvider::mimeTypeNameFor(const std::string& rawName, bool isDirectory) const {
    if (isDirectory)
        return kDirectoryType;
    QString name = QString::fromStdString(displayTextForBytes(rawName));
    // MatchExtension decides by name only and never opens the file; raw name bytes are first
    // turned into displayable text.
    return database_.mimeTypeForFile(name, QMimeDatabase::MatchExtension).name();
}

QString TWKindIconProvider::kindForMimeType(const QString& mimeTypeName) {
    // Kinds are cached per MIME type name, so the database is asked once per type however many
    // rows show it.
    auto found = kindByType_.constFind(mimeTypeName);
    if (found != kindByType_.constEnd())
        return *found;
    // A folder (a whole folder of its group, or a package) is a "Folder", as the window calls
    // folders elsewhere; the shared database's comment says "folder".
    QString kind = mimeTypeName == kDirectoryType
                       ? QCoreApplication::translate("TWKindIconProvider", "Folder")
                       : database_.mimeTypeForName(mimeTypeName).comment();
    kindByType_.insert(mimeTypeName, kind);
    return kind;
}

QIcon TWKindIconProvider::iconForMimeType(const QString& mimeTypeName) {
    auto found = iconByType_.constFind(mimeTypeName);
    if (found != iconByType_.constEnd())
        return *found;
    QIcon icon;
    if (mimeTypeName == kDirectoryType) {
        icon = QIcon::fromTheme(QStringLiteral("folder"),
                                platformIcons_.icon(QAbstractFileIconProvider::Folder));
    } else {
        QMimeType type = database_.mimeTypeForName(mimeTypeName);
        icon = QIcon::fromTheme(type.iconName());
        // Tries the type's own icon, then its generic icon, then a generic text icon whose own
        // fallback is the platform file icon; the result is cached even so, so a type is looked up
        // once.
        if (icon.isNull())
            icon = QIcon::fromTheme(type.genericIconName());
        if (icon.isNull())
            icon = QIcon::fromTheme(QStringLiteral("text-x-generic"),
                                    platformIcons_.icon(QAbstractFileIconProvider::File));
    }
    iconByType_.insert(mimeTypeName, icon);
    return icon;
}

QIcon TWKindIconProvider::iconForPath(const std::string& rawAbsolutePath) {
    // The root gets a drive icon before any stat.
    if (rawAbsolutePath == "/")
        return QIcon::fromTheme(QStringLiteral("drive-harddisk"),
                                platformIcons_.icon(QAbstractFileIconProvider::Drive));
    struct stat info {};
    // stat follows links, so a link to a folder counts as a folder here; a failed stat counts as a
    // file.
    bool isDirectory = ::stat(rawAbsolutePath.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    // The home folder is matched by its raw path bytes and gets the user-home icon, else the
    // folder icon.
    if (isDirectory && homeFolder() == rawAbsolutePath)
        return QIcon::fromTheme(QStringLiteral("user-home"), iconForMimeType(kDirectoryType));
    // Anything else is decided by its last path component, as in the table.
    return iconForName(TWPathText::lastName(rawAbsolutePath), isDirectory);
}

QIcon TWKindIconProvider::trashFullIcon() {
    // Each of these returns the theme icon when the theme has it, else an image built into the
    // application.
    return QIcon::fromTheme(QStringLiteral("user-trash-full"),
                            QIcon(QStringLiteral(":/twinfind/trash_full.png")));
}

QIcon TWKindIconProvider::stopImage() {
    return QIcon::fromTheme(QStringLiteral("process-stop"),
                            QIcon(QStringLiteral(":/twinfind/stop_button.png")));
}

QIcon TWKindIconProvider::redoImage() {
    return QIcon::fromTheme(QStringLiteral("view-refresh"),
                            QIcon(QStringLiteral(":/twinfind/redo_button.png")));
}
