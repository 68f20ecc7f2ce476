#pragma once
// The main window's navigation and list commands: To The Root, Level Up, Back and Forward with
// their history menus, Select All, Select None and Invert Selection on the visible list, and a
// contents row's activation (Enter or double-click). The lists' mouse rules are ListMouse's.

#include "core/browse/CommandStates.h"

#include <QObject>
#include <optional>
#include <string>

class QMenu;
class QModelIndex;
class QTreeView;

namespace dexorin::gui {

class Command;
class WindowContext;

class ListCommands : public QObject {
    Q_OBJECT
public:
    // A file row's activation runs execute, explore or properties, as the option says.
    ListCommands(WindowContext& context, Command* execute, Command* explore, Command* properties);

    struct Actions {
        Command *ToTheRoot, *LevelUp, *Back, *Forward, *SelectAll, *SelectNone, *InvertSelection;
    };
    [[nodiscard]] const Actions& actions() const { return m_act; }

    // The mouse rules of an object list, and for the contents list its activation.
    void setupList(QTreeView* list);

private:
    void applyStates(const TCommandStates& s);
    void toTheRoot();
    void levelUp();
    void back();
    void forward();
    [[nodiscard]] QTreeView* visibleList() const;
    void selectAllRows();
    void selectNoRows();
    void invertSelection();
    void activateRow(const QModelIndex& row);
    void focusContentsRow(const TFileObject* object);
    void fillHistoryMenu(QMenu* menu, bool back);
    void goToNode(const std::optional<std::string>& path);

    WindowContext& m_ctx;
    Command* m_execute;
    Command* m_explore;
    Command* m_properties;
    Actions m_act{};
};

} // namespace dexorin::gui
