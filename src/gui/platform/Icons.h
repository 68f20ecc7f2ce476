#pragma once
// Icons by role: the desktop's icon theme first (freedesktop names), our own drawings when the
// theme has none, so the program looks whole on a desktop without an icon theme.

#include <QIcon>

namespace dexorin::gui {

// The icons of the tree's nodes and of the contents list's containers, by the node image index
// (niCatalog .. niNetwork); files take fileIcon().
[[nodiscard]] QIcon nodeIcon(int image);
[[nodiscard]] QIcon fileIcon();
// The icon of a file or archive by the type its name suggests (the MIME database, matched by
// extension only: catalogued files are not at hand); fallback when the theme has none.
// Cached per extension.
[[nodiscard]] QIcon fileTypeIcon(const QString& fileName, const QIcon& fallback);

// The program's own icon.
[[nodiscard]] QIcon programIcon();

// Command icons, by freedesktop action name ("document-new", "go-previous", ...). The fallback
// is the style's standard pixmap of the same meaning, else a drawing of ours.
[[nodiscard]] QIcon actionIcon(const char* themeName);

} // namespace dexorin::gui
