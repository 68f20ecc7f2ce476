#pragma once
// Catalog files opened by Dexorin from the file manager: a shared-mime-info package naming the
// two catalog types, a desktop entry that opens them, and the user's default application for them.
//
// The installed program ships the same MIME package and a desktop entry system-wide; the Options
// box writes them into the user's own data folder (and removes them again), so it works without
// root and for a program run from a build tree. Removal touches only what this code wrote: files
// carrying our marker and the default-application lines that name our entry.

#include <QString>
#include <QStringList>

namespace dexorin::gui {

inline constexpr char kCatalogMimeType[] = "application/x-dexorin-catalog";
inline constexpr char kEncryptedCatalogMimeType[] = "application/x-dexorin-encrypted-catalog";
// The file names written under the user's folders.
inline constexpr char kAssociationMimeFile[] = "dexorin-catalogs.xml";
inline constexpr char kAssociationDesktopFile[] = "dexorin-catalogs.desktop";

// The user's folders the association lives in, without a trailing "/".
struct AssociationFolders {
    QString DataHome;   // $XDG_DATA_HOME (~/.local/share)
    QString ConfigHome; // $XDG_CONFIG_HOME (~/.config), which holds mimeapps.list
};
[[nodiscard]] AssociationFolders userAssociationFolders();

// The MIME package: both types with their globs, comments and icon. The same text is installed as
// the system-wide package.
[[nodiscard]] QString mimePackageText();
// A desktop entry that opens catalog files with program (hidden from menus: the installed entry is
// the one menus show). The path is quoted as desktop entries require.
[[nodiscard]] QString associationDesktopEntry(const QString& program);

// mimeapps.list text with our entry as the default application of both types (replacing other
// defaults of these two types only), and the same text with every mention of our entry removed.
[[nodiscard]] QString withOurDefaults(const QString& mimeapps);
[[nodiscard]] QString withoutOurDefaults(const QString& mimeapps);

// Writes the MIME package and the desktop entry under folders.DataHome, refreshes the desktop's
// caches (update-mime-database, update-desktop-database) and makes the entry the default
// (xdg-mime default, or mimeapps.list directly without xdg-mime). A file of the same name that
// we did not write is left alone. False when a file could not be written.
bool registerAssociation(const AssociationFolders& folders, const QString& program);
// Deletes the two files when they are ours, refreshes the caches and removes our default lines.
void removeAssociation(const AssociationFolders& folders);

// The system's data folders ($XDG_DATA_DIRS; /usr/local/share and /usr/share without it), where
// the installed package puts its MIME package and desktop entry.
[[nodiscard]] QStringList systemDataFolders();
// Whether catalog files open with Dexorin for this user: the catalog type is known (our package
// under folders.DataHome, or the installed one in a system folder), a desktop entry of ours opens
// it (the user's association entry, or the installed dexorin.desktop), and the user's default
// application for catalogs, when one is set, is one of those entries.
[[nodiscard]] bool associationInPlace(const AssociationFolders& folders, const QStringList& systemFolders);

} // namespace dexorin::gui
