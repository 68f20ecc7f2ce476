// The main window's menu bar, tool panel and operations popup, made of the parts' commands.

#include "core/browse/FocusedCommands.h"
#include "gui/LanguageApplier.h"
#include "gui/library/LibraryCommands.h"
#include "gui/main/BookmarkCommands.h"
#include "gui/main/Command.h"
#include "gui/main/DocumentCommands.h"
#include "gui/main/EditCommands.h"
#include "gui/main/ListCommands.h"
#include "gui/main/MainWindow.h"
#include "gui/main/MediaCommands.h"
#include "gui/main/TrayAndShellCommands.h"
#include "gui/models/CatalogTreeModel.h"
#include "gui/models/ObjectListModels.h"
#include "gui/platform/Icons.h"

#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

namespace dexorin::gui {

namespace {
// Builds a bare separator action owned by parent; buildPopup makes one for each of the five
// separators in m_pop, so showOperationsPopup can show or hide each one on its own.
QAction* separator(QObject* parent)
{
    auto* action = new QAction(parent);
    action->setSeparator(true);
    return action;
}
} // namespace

void MainWindow::buildMenus()
{
    QMenuBar* bar = menuBar();
    // Adds a titled menu to the bar and gives it a fixed Latin-1 object name, which stays the same
    // whatever the title reads.
    const auto menu = [bar](const char* name, const char* title) {
        QMenu* m = bar->addMenu(QString::fromUtf8(title));
        m->setObjectName(QString::fromLatin1(name));
        return m;
    };
    // The menus reuse the command parts' own actions, so enabling or disabling a command there
    // changes it in every menu and tool bar that holds it.
    const DocumentCommands::Actions& document = m_documents->actions();
    const EditCommands::Actions& edit = m_editing->actions();
    const MediaCommands::Actions& scan = m_media->actions();
    const ListCommands::Actions& lists = m_lists->actions();
    const TrayAndShellCommands::Actions& shell = m_shell->actions();

    QMenu* file = menu("mmiFile", "&File");
    file->addActions({document.New, document.Open});
    file->addSeparator();
    file->addActions({document.Save, document.SaveAs});
    file->addSeparator();
    file->addAction(document.CatalogInfo);
    file->addAction(m_library->showLibrary());
    // The separator added here, ahead of Exit, is handed to the document commands together with
    // the File menu.
    m_documents->setRecentPlace(file, file->addSeparator());
    file->addAction(shell.Exit);

    QMenu* actions = menu("mmiActions", "&Actions");
    actions->addAction(edit.AddGroup);
    actions->addSeparator();
    // The Actions menu takes its own entry from the command under the object name given here; the
    // text and hint below are set on that entry, and the text is copied from the command.
    QAction* addVolume = scan.AddVolume->menuEntry("mmiAddVolume");
    addVolume->setText(scan.AddVolume->text());
    setHint(addVolume, QStringLiteral("Add New|Add new disk into the catalog"));
    actions->addAction(addVolume);
    // Add Volume becomes the menu's default entry, which Qt's styles usually draw in bold.
    actions->setDefaultAction(addVolume);
    actions->addActions({scan.AddFolder, scan.AddFile});
    actions->addSeparator();
    actions->addAction(scan.Sync);
    QAction* removeSelected = edit.Remove->menuEntry("mmiRemoveSelected");
    removeSelected->setText(QStringLiteral("&Remove Selected"));
    actions->addAction(removeSelected);
    actions->addSeparator();
    actions->addAction(edit.Rename);
    QAction* showProperties = edit.Properties->menuEntry("mmiShowProperties");
    showProperties->setText(QStringLiteral("Show &Properties..."));
    actions->addAction(showProperties);

    QMenu* navigation = menu("mmiNavigation", "&Navigation");
    navigation->addActions({lists.ToTheRoot, lists.LevelUp});
    navigation->addSeparator();
    navigation->addActions({lists.Back, lists.Forward});
    navigation->addSeparator();
    navigation->addActions({lists.SelectAll, lists.SelectNone, lists.InvertSelection});

    QMenu* view = menu("mmiView", "&View");
    // Each View toggle starts checked and calls setPanelShown with its panel number on toggled.
    // The numbers 0 to 3 follow the address, information, status and tool order that setPanelShown
    // switches on. Because toggled fires only on a change, applyOptions also calls setPanelShown
    // directly.
    const auto toggle = [this, view](const char* name, const char* title, int panel) {
        QAction* entry = view->addAction(QString::fromUtf8(title));
        entry->setObjectName(QString::fromLatin1(name));
        entry->setCheckable(true);
        entry->setChecked(true);
        connect(entry, &QAction::toggled, this, [this, panel](bool shown) { setPanelShown(panel, shown); });
        return entry;
    };
    // The toggles are kept in m_view so applyOptions can set their check marks from the options.
    m_view.AddressLabel = toggle("mmiViewAddressLabel", "&Address Label", 0);
    m_view.InfoPanel = toggle("mmiViewInfoPanel", "&Information Panel", 1);
    m_view.StatusPanel = toggle("mmiViewStatusPanel", "&Status Panel", 2);
    m_view.ToolPanel = toggle("mmiViewToolPanel", "&Tool Panel", 3);
    view->addSeparator();
    view->addAction(shell.Options);

    QMenu* tools = menu("mmiTools", "&Tools");
    tools->addAction(shell.Report);
    // Network drives are mapped by the desktop on Linux: the two entries exist for the language
    // files but are never shown.
    QAction* networkSeparator = tools->addSeparator();
    QAction* connectDrive = tools->addAction(QStringLiteral("Connect Network Drive..."));
    connectDrive->setObjectName(QStringLiteral("mmiConnectNetworkDrive"));
    QAction* disconnectDrives = tools->addAction(QStringLiteral("Disconnect Network Drives..."));
    disconnectDrives->setObjectName(QStringLiteral("mmiDisconnectNetworkDrives"));
    // Hiding the separator along with both entries leaves no stray divider after Report.
    for (QAction* hidden : {networkSeparator, connectDrive, disconnectDrives})
        hidden->setVisible(false);

    QMenu* help = menu("mmiHelp", "&Help");
    help->addAction(shell.HelpContents);
    help->addAction(shell.HelpHomePage);
    help->addSeparator();
    help->addAction(shell.About);
}

void MainWindow::buildMainToolBar()
{
    // The tool bar is created once here; setPanelShown shows and hides it through m_mainToolBar.
    m_mainToolBar = addToolBar(QStringLiteral("Tool Panel"));
    m_mainToolBar->setObjectName(QStringLiteral("tbMain"));
    m_mainToolBar->setIconSize(QSize(24, 24));
    m_mainToolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_mainToolBar->setMovable(false);
    // With its own toggle hidden, the tool bar does not appear in the window's context menu, and
    // the View menu's Tool Panel entry is the only switch for it.
    m_mainToolBar->toggleViewAction()->setVisible(false);
    const DocumentCommands::Actions& document = m_documents->actions();
    const MediaCommands::Actions& scan = m_media->actions();
    const ListCommands::Actions& lists = m_lists->actions();
    m_mainToolBar->addActions({document.New, document.Open, document.Save});
    m_mainToolBar->addSeparator();
    // The Add menu is owned by the window and attached to the Add Volume action. This lets that
    // tool button's arrow offer the group, folder and file additions too.
    auto* addMenu = new QMenu(this);
    addMenu->setObjectName(QStringLiteral("pmAdd"));
    addMenu->addAction(m_editing->actions().AddGroup);
    addMenu->addSeparator();
    addMenu->addActions({scan.AddVolume, scan.AddFolder, scan.AddFile});
    addMenu->setDefaultAction(scan.AddVolume);
    scan.AddVolume->setMenu(addMenu);
    m_mainToolBar->addAction(scan.AddVolume);
    m_mainToolBar->addAction(scan.Sync);
    m_mainToolBar->addSeparator();
    m_mainToolBar->addActions({lists.Back, lists.Forward}); // with their history menus
    m_mainToolBar->addSeparator();
    m_mainToolBar->addAction(m_shell->actions().Options);
    // widgetForAction only finds a button after the action has been added, so this runs last.
    // MenuButtonPopup splits the button: a click runs the command and the arrow opens its menu. An
    // action without a tool button is skipped by the cast.
    for (QAction* withMenu : {static_cast<QAction*>(scan.AddVolume), static_cast<QAction*>(lists.Back),
                              static_cast<QAction*>(lists.Forward)})
        if (auto* button = qobject_cast<QToolButton*>(m_mainToolBar->widgetForAction(withMenu)))
            button->setPopupMode(QToolButton::MenuButtonPopup);
}

// The operations popup shared by the tree and the two lists, in its fixed order.
void MainWindow::buildPopup()
{
    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("pmOperations"));
    const EditCommands::Actions& edit = m_editing->actions();
    const MediaCommands::Actions& scan = m_media->actions();
    // Every popup entry is the one its command gives for CommandPlace::Focused, not the command's
    // menu or tool bar action.
    const auto entry = [](Command* command) { return command->entry(CommandPlace::Focused); };
    auto& p = m_pop;
    p = {entry(edit.AddGroup),
         separator(this),
         entry(scan.AddVolume),
         entry(scan.AddFolder),
         entry(scan.AddFile),
         separator(this),
         entry(scan.Sync),
         separator(this),
         entry(scan.OpeninExplorer),
         entry(scan.Execute),
         separator(this),
         entry(edit.Rename),
         entry(edit.Remove),
         entry(edit.Properties),
         separator(this),
         entry(m_bookmarks->actions().AddBookmark)};
    // The entries go into the popup in the order shown, with separators between the groups.
    // showOperationsPopup later hides whichever ones do not apply.
    m_popup->addActions({p.AddGroup, p.Sep1, p.AddVolume, p.AddFolder, p.AddFile, p.Sep2, p.Sync, p.Sep3,
                         p.OpenInExplorer, p.Execute, p.Sep4, p.Rename, p.Remove, p.Properties, p.Sep5,
                         p.AddBookmark});
}

// The popup decides its entries from the focused control and its object, then shows exactly the
// enabled ones, separators included.
void MainWindow::showOperationsPopup(QWidget* view, const QPoint& pos)
{
    const WindowViews& v = m_ctx->Views;
    // Every view passed in is used as a QTreeView, so indexAt and viewport can be called on it.
    auto* list = static_cast<QTreeView*>(view);
    // A right click on a tree node selects it before the popup opens. The object lists did their
    // selecting on the press already (ListMouse), which may keep several rows selected.
    const QModelIndex at = list->indexAt(pos);
    // Only a click on a real tree node moves the current node. A click on empty space keeps the
    // current one.
    if (view == v.Tree && at.isValid()) list->setCurrentIndex(at);
    // Focus moves before the command states are refreshed, so focusedList and the states reflect
    // the view that was clicked.
    view->setFocus(Qt::PopupFocusReason);
    m_ctx->updateCommandStates();
    const TFocus focus = m_ctx->focusedList();
    // The object stays nullptr when no tree node is selected or when focus is on neither list.
    const TFileObject* object = nullptr;
    if (focus == TFocus::Tree) {
        const TTreeNode* node = m_ctx->selectedNode();
        object = node ? node->Data : nullptr;
    } else if (focus == TFocus::Contents) {
        object = v.Contents->objectAt(v.Files->currentIndex().row());
    } else if (focus == TFocus::Results) {
        object = v.ResultsList->objectAt(v.Results->currentIndex().row());
    }
    // The previous states are passed in and the result is stored back, so the next popup starts
    // from this one.
    const TPopupStates p = PopupStates(focus, object, m_ctx->ReadOnly, m_popupStates);
    m_popupStates = p;
    // A disabled entry is also hidden, so the popup lists only the entries it can run.
    const auto set = [](QAction* entry, bool on) {
        entry->setEnabled(on);
        entry->setVisible(on);
    };
    auto& e = m_pop;
    for (QAction* add : {e.AddGroup, e.AddVolume, e.AddFolder, e.AddFile})
        set(add, p.Add);
    set(e.Sync, p.Sync);
    set(e.OpenInExplorer, p.OpenInExplorer);
    set(e.Execute, p.Execute);
    set(e.Rename, p.Rename);
    set(e.Remove, p.Rename);
    set(e.Properties, p.Properties);
    set(e.AddBookmark, p.AddBookmark);
    set(e.Sep1, p.Sep1);
    set(e.Sep2, p.Sep2);
    set(e.Sep3, p.Sep3);
    set(e.Sep4, p.Sep3);
    set(e.Sep5, p.Sep5);
    // Every entry, separators included, is given the place derived from the popup's context before
    // it opens.
    for (QAction* entry : m_popup->actions())
        setEntryPlace(entry, placeOf(p.Context));
    // popup opens the menu without blocking, and the entries run through their actions afterwards.
    m_popup->popup(list->viewport()->mapToGlobal(pos)); // pos is in the viewport's coordinates
}

} // namespace dexorin::gui
