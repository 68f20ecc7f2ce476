#pragma once
// The main window's commands that edit the catalog by hand: Add Group, Rename, Remove,
// Properties (with the Rename, Remove and Properties buttons of the tree's and the lists'
// toolbars), and moving objects by drag and drop in the tree and the contents list.

#include "core/browse/CommandStates.h"

#include <QObject>
#include <optional>
#include <string>

class QAction;

namespace dexorin::gui {

class Command;
class WindowContext;
enum class CommandPlace;

class EditCommands : public QObject {
    Q_OBJECT
public:
    explicit EditCommands(WindowContext& context);

    struct Actions {
        Command *AddGroup, *Rename, *Remove, *Properties;
    };
    // The toolbar buttons of the tree, the contents and the results (each acts in its own place).
    struct ListButtons {
        QAction *Rename, *Remove, *Properties;
    };
    [[nodiscard]] const Actions& actions() const { return m_act; }
    [[nodiscard]] const ListButtons& treeButtons() const { return m_treeButtons; }
    [[nodiscard]] const ListButtons& filesButtons() const { return m_filesButtons; }
    [[nodiscard]] const ListButtons& resultsButtons() const { return m_resultsButtons; }

    // Starts drags from the tree and the contents list and takes drops on them.
    void setupDragAndDrop();
    // F2 in the tree and the contents list edits the name in place over its row.
    void setupInPlaceRename();
    // What is selected in the tree, the contents and the results, with the focused view.
    [[nodiscard]] TBrowseSelection editingSelection() const;

private:
    class DragDrop;
    class InPlaceRename;

    void addGroup();
    void rename(CommandPlace place);
    void remove(CommandPlace place);
    void showProperties(CommandPlace place);
    void applyStates(const TCommandStates& s);
    [[nodiscard]] std::optional<std::string> askNewName(const std::string& initial);
    // The name F2 edits in place in the view of place, or nullopt where Rename asks with the
    // name dialog (a group, or no rename there).
    [[nodiscard]] std::optional<std::string> nameInPlace(CommandPlace place);
    void renameTo(CommandPlace place, const std::string& name);
    // Shows what an edit changed: the selection, the listing, the focused row, every view.
    void applyChange(const TBrowseChange& change);

    WindowContext& m_ctx;
    Actions m_act{};
    ListButtons m_treeButtons{}, m_filesButtons{}, m_resultsButtons{};
};

} // namespace dexorin::gui
