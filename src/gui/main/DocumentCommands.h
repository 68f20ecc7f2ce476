#pragma once
// The File commands of the main window: New, Open, Save, Save As, Catalog Information, the recent
// catalogs of the File menu, and the open catalog as a document (the caption, the progress window
// of loads and saves, the password prompt and read-only mode). The sequences themselves live in
// the core's TDocumentController; this part answers its questions.

#include "core/document/DocumentController.h"

#include <QObject>
#include <QString>
#include <memory>
#include <string>

class QAction;
class QMenu;

namespace dexorin::gui {

class Command;
class WindowContext;

class DocumentCommands : public QObject {
    Q_OBJECT
public:
    explicit DocumentCommands(WindowContext& context);
    ~DocumentCommands() override;

    struct Actions {
        Command *New, *Open, *Save, *SaveAs, *CatalogInfo;
    };
    [[nodiscard]] const Actions& actions() const { return m_act; }
    [[nodiscard]] TDocumentController& document() { return *m_document; }

    // The recent catalogs go into menu before separator.
    void setRecentPlace(QMenu* menu, QAction* separator);
    // The recent catalogs, numbered, between Catalog Information and Exit: the current one is
    // left out; captions are shortened paths, the hints the full ones.
    void buildRecentMenu();
    // Opens a catalog file in place of the current one. A path that does not exist opens nothing
    // (false, silently); a file that cannot be read shows "Unable to open this file!".
    bool openCatalog(const std::string& path);
    // Opens path in place of the current catalog after asking to save that one, as Open does;
    // false when the user cancelled or the file did not open.
    bool openAsked(const std::string& path);

Q_SIGNALS:
    // A catalog file was opened or saved (saved), and its name is path.
    void catalogStored(const std::string& path, bool saved);
    // The catalog was replaced (New, Open): the views show the new one.
    void catalogReplaced();
    // The file name, read-only mode or recent list changed.
    void documentChanged();

private:
    class DocumentUi;

    void newCatalog();
    void open();
    void save();
    void saveAs();
    void openRecent(const std::string& path);
    void showCatalogInformation();
    // The browse pages, and the tree has the focus.
    void showBrowsePages();
    [[nodiscard]] QString shortenedPath(const QString& path) const;

    WindowContext& m_ctx;
    Actions m_act{};
    QMenu* m_fileMenu = nullptr;
    QAction* m_recentSeparator = nullptr;
    QList<QAction*> m_recentEntries;
    // Declared last: they go first, before what they refer to.
    std::unique_ptr<DocumentUi> m_documentUi;
    std::unique_ptr<TDocumentController> m_document;
};

} // namespace dexorin::gui
