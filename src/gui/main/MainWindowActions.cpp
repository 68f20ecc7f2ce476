// The main window's commands: the actions with their captions, shortcuts and hints, the main
// menu, the tool panel, the operations popup and the history menus.

#include "core/browse/CatalogTree.h"
#include "gui/LanguageApplier.h"
#include "gui/Prompter.h"
#include "gui/QtText.h"
#include "gui/main/MainWindow.h"
#include "gui/models/CatalogTreeModel.h"
#include "gui/models/ObjectListModels.h"
#include "gui/platform/Icons.h"
#include "gui/platform/ProductLinks.h"

#include <QFileDialog>
#include <QMenuBar>
#include <QMessageBox>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

namespace dexorin::gui {

namespace {
// Builds Ctrl plus a key of the numeric keypad, so the Select All, Select None and Invert
// Selection shortcuts come only from the keypad's +, - and *, not from the main rows of keys.
QKeySequence keypad(Qt::Key key)
{
    return QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, key));
}

// Name of the dynamic property in which each proxy entry keeps its context; the triggered handler
// reads it back when clicked, so a context set later with setProperty is the one used.
constexpr char kContextProperty[] = "dexorinContext";

// A separator owned by parent, needed as a QAction of its own because the popup entries struct
// holds its separators as members beside the commands.
QAction* separator(QObject* parent)
{
    auto* action = new QAction(parent);
    action->setSeparator(true);
    return action;
}
} // namespace

// The object name is what runCommand announces through commandRequested when the window does no
// work for it, so each action needs a distinct name; hint and icon are optional (nullptr) and an
// empty shortcut leaves the action without a key.
QAction* MainWindow::makeAction(const char* name, const char* caption, const char* hint,
                                const QKeySequence& shortcut, const char* icon)
{
    auto* action = new QAction(QString::fromUtf8(caption), this);
    action->setObjectName(QString::fromLatin1(name));
    if (hint) setHint(action, QString::fromUtf8(hint));
    if (!shortcut.isEmpty()) action->setShortcut(shortcut);
    if (icon) action->setIcon(actionIcon(icon));
    addAction(action); // its shortcut works wherever the focus is in the window
    // Context 0 here means "none given": runCommand then takes the Rename, Remove or Properties
    // context from the current command states.
    connect(action, &QAction::triggered, this, [this, action] { runCommand(action, 0); });
    return action;
}

void MainWindow::createActions()
{
    // Hints are written as a short part and a long part split by "|", and each is passed to
    // setHint as it stands.
    auto& a = m_act;
    a.New = makeAction("actNew", "&New", "New|Create new catalog", QKeySequence(Qt::CTRL | Qt::Key_N),
                       "document-new");
    a.Open = makeAction("actOpen", "&Open...", "Open|Open existing catalog",
                        QKeySequence(Qt::CTRL | Qt::Key_O), "document-open");
    a.Save = makeAction("actSave", "&Save...", "Save|Save current catalog",
                        QKeySequence(Qt::CTRL | Qt::Key_S), "document-save");
    a.SaveAs = makeAction("actSaveAs", "Save &As...", "Save As|Save current catalog with another name",
                          QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), "document-save-as");
    a.CatalogInfo = makeAction("actCatalogInfo", "Catalog Information...",
                               "Catalog Information|Show information for current catalog", {}, "help-about");
    a.AddGroup = makeAction("actAddGroup", "Add &Group...", "Add Group|Add new group into the catalog",
                            QKeySequence(Qt::Key_F7), "folder-new");
    a.AddVolume =
        makeAction("actAddVolume", "Add &Volume...", "Add New|Add new disk, folder or file into the catalog",
                   QKeySequence(Qt::Key_F9), "list-add");
    a.AddFolder = makeAction("actAddFolder", "Add &Folder...", "Add Folder|Add new folder into the catalog",
                             QKeySequence(Qt::Key_F10), "folder-open");
    a.AddFile = makeAction("actAddFile", "Add F&ile...", "Add File|Add new file(s) into the catalog",
                           QKeySequence(Qt::Key_F11), "document-new");
    a.Sync =
        makeAction("actSync", "Synchronize...", "Synchronize|Synchronize selected object with actual one",
                   QKeySequence(Qt::Key_F5), "view-refresh");
    a.Rename = makeAction("actRename", "Rename", "Rename|Rename selected item", QKeySequence(Qt::Key_F2),
                          "edit-rename");
    a.Remove = makeAction("actRemove", "Remove", "Remove|Remove selected item(s) from catalog",
                          QKeySequence(Qt::Key_Delete), "edit-delete");
    a.Properties = makeAction("actProperties", "Properties", "Properties|Show properties for selected object",
                              QKeySequence(Qt::ALT | Qt::Key_Return), "document-properties");
    a.ToTheRoot = makeAction("actToTheRoot", "To The &Root", "To The Root|Go to the root of the catalog",
                             QKeySequence(Qt::CTRL | Qt::Key_Space), "go-top");
    a.LevelUp = makeAction("actLevelUp", "Level &Up", "Level Up|Go one level up",
                           QKeySequence(Qt::CTRL | Qt::Key_Left), "go-up");
    a.Back = makeAction("actBack", "Back", "Back|Go to the previous location",
                        QKeySequence(Qt::ALT | Qt::Key_Left), "go-previous");
    a.Forward = makeAction("actForward", "Forward", "Forward|Go to the next location",
                           QKeySequence(Qt::ALT | Qt::Key_Right), "go-next");
    a.SelectAll =
        makeAction("actSelectAll", "Select All", "Select All|Set all objects states in selected mode",
                   keypad(Qt::Key_Plus), "edit-select-all");
    a.SelectNone = makeAction("actSelectNone", "Select None",
                              "Select None|Set all objects state in unselected mode", keypad(Qt::Key_Minus));
    a.InvertSelection = makeAction("actInvertSelection", "Invert Selection",
                                   "Invert Selection|Mark unselected objects, unselect marked objects",
                                   keypad(Qt::Key_Asterisk));
    a.AddBookmark = makeAction("actAddBookmark", "Add to Bookmarks...",
                               "Add to Bookmarks|Add selected object to bookmarks", {}, "bookmark-new");
    a.BookmarksRename =
        makeAction("actBookmarksRename", "Rename", "Rename|Rename selected bookmark", {}, "edit-rename");
    a.BookmarksRemove =
        makeAction("actBookmarksRemove", "Remove", "Remove|Remove selected bookmark", {}, "edit-delete");
    a.LocateInCatalog =
        makeAction("actLocateInCatalog", "Locate In Catalog",
                   "Locate In Catalog|Locate selected object in current catalog", {}, "edit-find");
    a.Execute = makeAction("actExecute", "Execute...", "Open selected object(s) using associated application",
                           {}, "system-run");
    a.OpeninExplorer = makeAction("actOpeninExplorer", "Open In Explorer...", nullptr, {}, "folder-open");
    // An action with no caption, used only for its Escape key.
    a.CloseDateEditor = makeAction("actCloseDateEditor", "", nullptr, QKeySequence(Qt::Key_Escape));
    a.HelpHomePage =
        makeAction("actHelpHomePage", "Visit Homepage...", "Homepage|Visit the Dexorin home page", {});
    a.Options = makeAction("actOptions", "&Options...", "Options|Change program parameters", {},
                           "preferences-system");
    a.Exit =
        makeAction("mmiFileExit", "E&xit", nullptr, QKeySequence(Qt::ALT | Qt::Key_X), "application-exit");
    // Esc closes the date editor only; in the main window it must not swallow the key.
    a.CloseDateEditor->setShortcutContext(Qt::WidgetShortcut);
    // Alt with either the main Return key or the keypad Enter key opens the properties; the second
    // setShortcuts call replaces the single key makeAction gave.
    a.Properties->setShortcuts(
        {QKeySequence(Qt::ALT | Qt::Key_Return), QKeySequence(Qt::ALT | Qt::Key_Enter)});

    // One set of Rename, Remove and Properties buttons for each of the tree, the contents and the
    // results, each fixed to its own context. Their names start with "tbtn", so syncProxies still
    // refreshes their texts.
    m_treeButtons = {proxy(a.Rename, acTree, "tbtnTreeRename"), proxy(a.Remove, acTree, "tbtnTreeRemove"),
                     proxy(a.Properties, acTree, "tbtnTreeProperties")};
    m_filesButtons = {proxy(a.Rename, acContents, "tbtnFilesRename"),
                      proxy(a.Remove, acContents, "tbtnFilesRemove"),
                      proxy(a.Properties, acContents, "tbtnFilesProperties")};
    m_resultsButtons = {proxy(a.Rename, acResults, "tbtnResultsRename"),
                        proxy(a.Remove, acResults, "tbtnResultsRemove"),
                        proxy(a.Properties, acResults, "tbtnResultsProperties")};
}

// An entry that stands for target in a place of its own (a toolbar, a menu under another caption,
// the popup). It has its own enabled state and visibility; it takes target's texts and icon
// unless it has a name (and so texts) of its own, and runs target with its context.
QAction* MainWindow::proxy(QAction* target, int context, const char* name)
{
    // Icon and text are copied once here; later language changes reach the entry only through
    // syncProxies.
    auto* entry = new QAction(target->icon(), target->text(), this);
    if (name) entry->setObjectName(QString::fromLatin1(name));
    setHint(entry, target->property(kHintProperty).toString());
    // The menus show target's key; it still belongs to target alone.
    entry->setShortcut(target->shortcut());
    entry->setShortcutContext(Qt::WidgetShortcut);
    // The context travels with the entry, so one target can run for the tree, the contents or the
    // results depending on which entry was clicked.
    entry->setProperty(kContextProperty, context);
    // Both the entry and the target must be enabled: the entry is checked here, the target in
    // runCommand.
    connect(entry, &QAction::triggered, this, [this, target, entry] {
        if (entry->isEnabled()) runCommand(target, entry->property(kContextProperty).toInt());
    });
    // Recorded so that syncProxies can find every entry again with its target.
    m_proxies.append({entry, target, context});
    return entry;
}

// After a language is applied: unnamed entries take their targets' new texts.
void MainWindow::syncProxies()
{
    // Entries named other than "tbtn..." (such as mmiAddVolume or mmiRemoveSelected) keep texts of
    // their own and are skipped; unnamed entries and the tbtn buttons copy the target's text and
    // hint.
    for (const Proxy& p : std::as_const(m_proxies)) {
        if (!p.Entry->objectName().isEmpty() && !p.Entry->objectName().startsWith(QLatin1String("tbtn")))
            continue;
        p.Entry->setText(p.Target->text());
        setHint(p.Entry, p.Target->property(kHintProperty).toString());
    }
}

void MainWindow::buildMenus()
{
    QMenuBar* bar = menuBar();
    const auto menu = [this, bar](const char* name, const char* title) {
        QMenu* m = bar->addMenu(QString::fromUtf8(title));
        m->setObjectName(QString::fromLatin1(name));
        return m;
    };
    auto& a = m_act;
    m_fileMenu = menu("mmiFile", "&File");
    m_fileMenu->addActions({a.New, a.Open});
    m_fileMenu->addSeparator();
    m_fileMenu->addActions({a.Save, a.SaveAs});
    m_fileMenu->addSeparator();
    m_fileMenu->addAction(a.CatalogInfo);
    // Kept as the position between Catalog Information and Exit.
    m_recentSeparator = m_fileMenu->addSeparator();
    m_fileMenu->addAction(a.Exit);

    QMenu* actions = menu("mmiActions", "&Actions");
    actions->addAction(a.AddGroup);
    actions->addSeparator();
    // A named proxy, so syncProxies leaves it alone. Its text is copied once from Add Volume, and
    // its hint differs from the toolbar's ("Add new disk" rather than "disk, folder or file").
    QAction* addVolume = proxy(a.AddVolume, 0, "mmiAddVolume");
    addVolume->setText(a.AddVolume->text());
    setHint(addVolume, QStringLiteral("Add New|Add new disk into the catalog"));
    actions->addAction(addVolume);
    // The default action is drawn emphasised in the menu.
    actions->setDefaultAction(addVolume);
    actions->addActions({a.AddFolder, a.AddFile});
    actions->addSeparator();
    actions->addAction(a.Sync);
    // Given context 0, so runCommand picks the Remove context from the command states, the same as
    // the Delete key.
    QAction* removeSelected = proxy(a.Remove, 0, "mmiRemoveSelected");
    removeSelected->setText(QStringLiteral("&Remove Selected"));
    actions->addAction(removeSelected);
    actions->addSeparator();
    actions->addAction(a.Rename);
    QAction* showProperties = proxy(a.Properties, 0, "mmiShowProperties");
    showProperties->setText(QStringLiteral("Show &Properties..."));
    actions->addAction(showProperties);

    QMenu* navigation = menu("mmiNavigation", "&Navigation");
    navigation->addActions({a.ToTheRoot, a.LevelUp});
    navigation->addSeparator();
    navigation->addActions({a.Back, a.Forward});
    navigation->addSeparator();
    navigation->addActions({a.SelectAll, a.SelectNone, a.InvertSelection});

    QMenu* view = menu("mmiView", "&View");
    // Each View entry starts checked and passes its panel number to setPanelShown whenever it is
    // toggled.
    const auto toggle = [this, view](const char* name, const char* title, int panel) {
        QAction* entry = view->addAction(QString::fromUtf8(title));
        entry->setObjectName(QString::fromLatin1(name));
        entry->setCheckable(true);
        entry->setChecked(true);
        connect(entry, &QAction::toggled, this, [this, panel](bool shown) { setPanelShown(panel, shown); });
        return entry;
    };
    // Panel numbers: 0 address label, 1 information panel, 2 status panel, 3 tool panel.
    m_view.AddressLabel = toggle("mmiViewAddressLabel", "&Address Label", 0);
    m_view.InfoPanel = toggle("mmiViewInfoPanel", "&Information Panel", 1);
    m_view.StatusPanel = toggle("mmiViewStatusPanel", "&Status Panel", 2);
    m_view.ToolPanel = toggle("mmiViewToolPanel", "&Tool Panel", 3);
    view->addSeparator();
    view->addAction(a.Options);

    QMenu* tools = menu("mmiTools", "&Tools");
    QAction* report = tools->addAction(actionIcon("document-print"), QStringLiteral("Generate &Report..."));
    report->setObjectName(QStringLiteral("mmiToolsReport"));
    // Announced directly instead of going through runCommand, so no enabled check is made and no
    // state update is scheduled for it.
    connect(report, &QAction::triggered, this,
            [this] { Q_EMIT commandRequested(QStringLiteral("mmiToolsReport"), 0); });
    // Network drives are mapped by the desktop on Linux: the two entries exist for the language
    // files but are never shown.
    QAction* networkSeparator = tools->addSeparator();
    QAction* connectDrive = tools->addAction(QStringLiteral("Connect Network Drive..."));
    connectDrive->setObjectName(QStringLiteral("mmiConnectNetworkDrive"));
    QAction* disconnectDrives = tools->addAction(QStringLiteral("Disconnect Network Drives..."));
    disconnectDrives->setObjectName(QStringLiteral("mmiDisconnectNetworkDrives"));
    // Created and named but kept hidden, together with their separator.
    for (QAction* hidden : {networkSeparator, connectDrive, disconnectDrives})
        hidden->setVisible(false);

    QMenu* help = menu("mmiHelp", "&Help");
    QAction* contents = help->addAction(actionIcon("help-contents"), QStringLiteral("&Contents..."));
    contents->setObjectName(QStringLiteral("mmiHelpContents"));
    // F1 is set on the menu action itself, so it works while the menu bar is shown.
    contents->setShortcut(QKeySequence(Qt::Key_F1));
    connect(contents, &QAction::triggered, this,
            [this] { Q_EMIT commandRequested(QStringLiteral("mmiHelpContents"), 0); });
    help->addAction(a.HelpHomePage);
    help->addSeparator();
    QAction* about = help->addAction(actionIcon("help-about"), QStringLiteral("&About..."));
    about->setObjectName(QStringLiteral("mmiHelpAbout"));
    // About is handled by the window directly, not announced.
    connect(about, &QAction::triggered, this, &MainWindow::showAbout);

    // The operations popup shared by the tree and the two lists, in its fixed order.
    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("pmOperations"));
    auto& p = m_pop;
    // Aggregate initialisation fills the struct in its member order, so this list must follow the
    // field order exactly. The entries are unnamed proxies with context 0: they follow language
    // changes and take their context from the command states.
    p = {proxy(a.AddGroup, 0),       separator(this),        proxy(a.AddVolume, 0), proxy(a.AddFolder, 0),
         proxy(a.AddFile, 0),        separator(this),        proxy(a.Sync, 0),      separator(this),
         proxy(a.OpeninExplorer, 0), proxy(a.Execute, 0),    separator(this),       proxy(a.Rename, 0),
         proxy(a.Remove, 0),         proxy(a.Properties, 0), separator(this),       proxy(a.AddBookmark, 0)};
    // The popup shows the entries in the same fixed order as the struct.
    m_popup->addActions({p.AddGroup, p.Sep1, p.AddVolume, p.AddFolder, p.AddFile, p.Sep2, p.Sync, p.Sep3,
                         p.OpenInExplorer, p.Execute, p.Sep4, p.Rename, p.Remove, p.Properties, p.Sep5,
                         p.AddBookmark});
}

void MainWindow::buildMainToolBar()
{
    m_mainToolBar = addToolBar(QStringLiteral("Tool Panel"));
    m_mainToolBar->setObjectName(QStringLiteral("tbMain"));
    m_mainToolBar->setIconSize(QSize(24, 24));
    m_mainToolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_mainToolBar->setMovable(false);
    // The toolbar's own show/hide action is hidden; its visibility is driven by View > Tool Panel
    // (panel 3).
    m_mainToolBar->toggleViewAction()->setVisible(false);
    auto& a = m_act;
    m_mainToolBar->addActions({a.New, a.Open, a.Save});
    m_mainToolBar->addSeparator();
    auto* addMenu = new QMenu(this);
    addMenu->setObjectName(QStringLiteral("pmAdd"));
    addMenu->addAction(a.AddGroup);
    addMenu->addSeparator();
    addMenu->addActions({a.AddVolume, a.AddFolder, a.AddFile});
    addMenu->setDefaultAction(a.AddVolume);
    // The menu is attached to the Add Volume action itself. The Actions menu shows a proxy
    // instead, and the proxy carries no menu.
    a.AddVolume->setMenu(addMenu);
    m_mainToolBar->addAction(a.AddVolume);
    m_mainToolBar->addAction(a.Sync);
    m_mainToolBar->addSeparator();
    // Back and Forward each get a history menu that is rebuilt every time it is about to show, so
    // it always reflects the current history.
    for (const bool back : {true, false}) {
        QAction* action = back ? a.Back : a.Forward;
        auto* history = new QMenu(this);
        connect(history, &QMenu::aboutToShow, this,
                [this, history, back] { fillHistoryMenu(history, back); });
        action->setMenu(history);
        m_mainToolBar->addAction(action);
    }
    m_mainToolBar->addSeparator();
    m_mainToolBar->addAction(a.Options);
    // Must come after the actions are added, because widgetForAction finds no button before then.
    // With MenuButtonPopup, the button face runs the action and the arrow opens the menu.
    for (QAction* withMenu : {a.AddVolume, a.Back, a.Forward})
        if (auto* button = qobject_cast<QToolButton*>(m_mainToolBar->widgetForAction(withMenu)))
            button->setPopupMode(QToolButton::MenuButtonPopup);
}

// Entries are chosen by position, so two paths that differ only in case stay apart; an "&" in a
// path is doubled so that it shows as itself instead of marking a shortcut.
void MainWindow::fillHistoryMenu(QMenu* menu, bool back)
{
    // The menu is refilled on every show, so the old entries are dropped first.
    menu->clear();
    const std::vector<THistoryMenuEntry> entries = back ? m_history.BackMenu() : m_history.ForwardMenu();
    // With no history at all, the menu stays empty, without even the clear entry.
    if (m_history.Entries().empty()) return;
    for (const THistoryMenuEntry& e : entries) {
        // The position is captured by value, so each entry goes to the place it stood in when the
        // menu was built.
        const std::size_t position = e.Position;
        QString caption = toQ(e.Caption);
        // For example, a caption "A&B" becomes "A&&B", which the menu shows as "A&B".
        caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
        // EntryAt gives an optional path; goToNode ignores an empty one.
        menu->addAction(caption, this, [this, position] { goToNode(m_history.EntryAt(position)); });
    }
    menu->addSeparator();
    menu->addAction(toQ(m_messages.Message("STR_CLEARHISTORY")), this, [this] {
        m_history.Clear();
        // After clearing, the current node's path is recorded again, so the history starts at the
        // location still on screen.
        if (TTreeNode* node = selectedNode()) m_history.Record(TreePath(node));
        // Back and Forward depend on the history, so their enabled states must be recomputed.
        scheduleCommandStates();
    });
}

// Selects the node at a tree path when it is still found; the selection records the path in the
// history again and lists the node with its first row selected.
void MainWindow::goToNode(const std::optional<std::string>& path)
{
    if (!path) return;
    // Paths are split at backslashes. A path whose node has gone finds nothing, and the selection
    // stays as it was.
    if (TTreeNode* node = FindNodeByPath(*path, '\\', m_browse.Tree)) selectNode(node);
}

// The work of the commands that belong to the window itself; every other command is announced
// for the part of the program that does it.
void MainWindow::runCommand(QAction* action, int context)
{
    // A disabled target does nothing, even when one of its proxies was enabled.
    if (!action->isEnabled()) return;
    auto& a = m_act;
    // Only a missing context is filled in. For example, F2 arrives with 0 and takes
    // m_states.RenameContext, while a tree button's acTree is kept.
    if (context == 0) {
        if (action == a.Rename) context = m_states.RenameContext;
        if (action == a.Remove) context = m_states.RemoveContext;
        if (action == a.Properties) context = m_states.PropertiesContext;
    }
    if (action == a.Exit) {
        close();
    } else if (action == a.HelpHomePage) {
        openAddress(homePageAddress()); // the build's address, which no language file changes
    } else if (runSearchCommand(action, context)) {
    } else if (runListCommand(action, context)) {
    } else if (runDocumentCommand(action, context) || runEditingCommand(action, context)) {
    } else if (runScanCommand(action, context)) {
    } else {
        // Whatever no handler here claims is announced by object name, for example "actOptions",
        // with its resolved context.
        Q_EMIT commandRequested(action->objectName(), context);
    }
    // Every path ends here, including Exit and the announced commands, so the enabled states are
    // recomputed once soon after.
    scheduleCommandStates();
}

} // namespace dexorin::gui
