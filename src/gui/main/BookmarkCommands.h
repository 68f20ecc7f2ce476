#pragma once
// The bookmark page and its commands: the catalog's bookmarks as a list whose row under the
// pointer is underlined with a hand cursor and the path as its hint; a click (or "Go To") selects
// the bookmarked node; Rename and Remove; and Add to Bookmarks, by command or by dropping contents
// rows on the page.

#include "core/browse/CommandStates.h"

#include <QObject>

class QMenu;

namespace dexorin::gui {

class BookmarksModel;
class Command;
class WindowContext;

class BookmarkCommands : public QObject {
    Q_OBJECT
public:
    explicit BookmarkCommands(WindowContext& context);

    struct Actions {
        Command *AddBookmark, *BookmarksRename, *BookmarksRemove;
    };
    [[nodiscard]] const Actions& actions() const { return m_act; }

    // Gives the page its model, its popup, its drops and its signals.
    void setupPage();

private:
    void applyStates(const TCommandStates& s);
    [[nodiscard]] int selectedBookmark() const;
    // focus: where the container to bookmark is chosen (see BookmarkTarget).
    void addBookmark(TFocus focus);
    void goToBookmark();
    void renameBookmark();
    void removeBookmark();
    void bookmarksChanged(const TBrowseChange& change);

    WindowContext& m_ctx;
    Actions m_act{};
    BookmarksModel* m_model = nullptr;
    QMenu* m_popup = nullptr;
};

} // namespace dexorin::gui
