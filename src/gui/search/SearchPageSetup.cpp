// The set-up side of the Search page: the "Add Condition" menu, the "Look in" scopes and the
// stored queries.

#include "core/browse/BrowseModel.h"
#include "core/browse/CatalogTree.h"
#include "core/search/DateText.h"
#include "core/settings/Columns.h"
#include "core/settings/MessageTable.h"
#include "core/settings/SettingsFile.h"
#include "core/util/Format.h"
#include "gui/Prompter.h"
#include "gui/QtText.h"
#include "gui/library/LibrarySearch.h"
#include "gui/platform/Icons.h"
#include "gui/search/CatalogTreeDialog.h"
#include "gui/search/ConditionPanel.h"
#include "gui/search/DateEditor.h"
#include "gui/search/SearchPage.h"
#include "gui/search/TemplatesDialog.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>

namespace dexorin::gui {

namespace {
struct InfoMenu {
    const char* Name;
    const char* Group; // TInfoColumn::Group
    const char* Caption;
};
constexpr InfoMenu kInfoMenus[] = {
    {"pmiCondAudio", "Audio", "Audio File Information"},
    {"pmiCondVideo", "Video", "Video File Information"},
    {"pmiCondExecutable", "Executables", "Executable File Information"},
    {"pmiCondImage", "Images", "Image File Information"},
};

// Menus treat "&" as the accelerator mark: a name shown in a menu doubles it.
QString menuText(const QString& text)
{
    QString escaped = text;
    return escaped.replace(QLatin1Char('&'), QLatin1String("&&"));
}

QString withoutAmpersands(QString text)
{
    return text.remove(QLatin1Char('&'));
}

// "My Catalog" whatever the language: the tree path of the root.
QString rootCaption()
{
    return QString::fromLatin1(kRootCaption);
}
} // namespace

// --- the Add Condition menu ---

void SearchPage::buildAddConditionMenu(const std::vector<TPluginEntry>& plugins)
{
    // The fixed part of the menu is built only on the first call. Later calls only rebuild the
    // plugin submenus, which follow m_pluginSeparator.
    if (m_addMenu->isEmpty()) {
        // Each fixed entry gets an object name, so findChild can locate it later.
        const auto entry = [](QMenu* menu, const char* name, const char* caption) {
            QAction* a = menu->addAction(QString::fromLatin1(caption));
            a->setObjectName(QString::fromLatin1(name));
            return a;
        };
        connect(entry(m_addMenu, "pmiCondFileSize", "File Size"), &QAction::triggered, this,
                [this] { addCondition(ckFileSize); });
        connect(entry(m_addMenu, "pmiCondFileDate", "File Date"), &QAction::triggered, this,
                [this] { addCondition(ckFileDate); });
        connect(entry(m_addMenu, "pmiCondComments", "Word Or Phrase In Comments"), &QAction::triggered, this,
                [this] { addCondition(ckComments); });
        // A column is offered only in the submenu whose Group equals its own; a column whose group
        // matches no row of kInfoMenus gets no entry.
        const std::span<const TInfoColumn> columns = InfoColumns();
        for (const InfoMenu& group : kInfoMenus) {
            QMenu* sub = m_addMenu->addMenu(QString::fromLatin1(group.Caption));
            sub->setObjectName(QString::fromLatin1(group.Name));
            for (const TInfoColumn& column : columns) {
                if (column.Group != group.Group) continue;
                // The code is captured by value, so each action keeps its own std::string.
                const std::string code(column.Code);
                QAction* a = sub->addAction(toQ(column.Caption));
                a->setObjectName(QStringLiteral("pmiCondInfo") + toQ(code));
                // The caption is built when the action fires, from the current submenu title and
                // entry text, e.g. "Audio File Information - " followed by the column caption,
                // with ampersands removed.
                connect(a, &QAction::triggered, this, [this, sub, a, code] {
                    addCondition(ckFileInfo, code,
                                 withoutAmpersands(sub->title() + QStringLiteral(" - ") + a->text()));
                });
            }
        }
        // In code order, whatever the order of the submenus.
        for (const TInfoColumn& column : columns)
            m_infoEntries.append(
                m_addMenu->findChild<QAction*>(QStringLiteral("pmiCondInfo") + toQ(column.Code)));
        // Plugin submenus are appended after this separator, which is hidden while there are none.
        m_pluginSeparator = m_addMenu->addSeparator();
    }
    // The previous plugin submenus are deleted before rebuilding, so repeated calls do not stack
    // duplicate submenus.
    qDeleteAll(m_pluginMenus);
    m_pluginMenus.clear();
    for (const TPluginEntry& plugin : plugins) {
        // Plugins without fields get no submenu.
        if (plugin.Fields.empty()) continue;
        // The caption drops the text from the last '.', e.g. "mp3info.so" becomes "MP3INFO". A
        // name without '.' stays whole, because rfind gives npos and substr(0, npos) takes
        // everything.
        std::string caption = plugin.Name.substr(0, plugin.Name.rfind('.'));
        QMenu* sub = m_addMenu->addMenu(menuText(toQ(UpperAscii(caption))));
        m_pluginMenus.append(sub);
        // Each field's Key becomes the ckFileInfo code, so plugin fields and built-in info columns
        // share one condition kind.
        for (const TPluginEntry& field : plugin.Fields) {
            QAction* a = sub->addAction(menuText(toQ(field.Name)));
            const std::string code = field.Key;
            connect(a, &QAction::triggered, this, [this, sub, a, code] {
                addCondition(ckFileInfo, code,
                             withoutAmpersands(sub->title() + QStringLiteral(" - ") + a->text()));
            });
        }
    }
    m_pluginSeparator->setVisible(!m_pluginMenus.isEmpty());
}

// Captions of the built-in info entries, in column code order, each as "<submenu title> - <entry
// text>" without ampersands. loadQuery passes them to ConditionCaption to name stored file-info
// conditions. Plugin entries are not included.
std::vector<std::string> SearchPage::infoCaptions() const
{
    std::vector<std::string> captions;
    for (const QAction* a : m_infoEntries) {
        // An entry's parent is the submenu that created it. The null check yields " - text" when
        // the parent is not a QMenu.
        const auto* sub = qobject_cast<const QMenu*>(a->parent());
        captions.push_back(
            toStd(withoutAmpersands((sub ? sub->title() : QString()) + QStringLiteral(" - ") + a->text())));
    }
    return captions;
}

void SearchPage::addCondition(TConditionKind kind, const std::string& code, const QString& caption)
{
    // Today's date, in the short date format of the current settings, is handed to NewCondition.
    TSearchCondition c = NewCondition(kind, m_messages, code, TodayAsText(FormatSettings().ShortDateFormat));
    // File-info conditions keep the menu-derived caption from the caller; every other kind is
    // named by ConditionCaption.
    const QString shown = kind == ckFileInfo ? caption : toQ(ConditionCaption(c, m_messages));
    m_panel->addCondition(std::move(c), shown);
}

// --- "Look in" ---

void SearchPage::resetLookIn()
{
    // The library's entry stays chosen: it does not depend on the catalog open.
    const bool library = libraryChosen();
    // After the rebuild, item 0 is the catalog root, then the browse entry, then the library entry
    // when a library search is set. m_lookInPaths holds only the root's path, so the browse and
    // library items have no path, and lookInPath reads them as kDefaultLookInPath.
    m_w.LookIn->clear();
    m_w.LookIn->addItem(nodeIcon(niCatalog), rootCaption());
    m_w.LookIn->addItem(message("STR_COMBOEXBROWSE"));
    if (m_library) m_w.LookIn->addItem(nodeIcon(niCatalog), message("STR_LOOKINLIBRARY"));
    m_w.LookIn->setCurrentIndex(0);
    m_lookInPaths = {kDefaultLookInPath};
    m_lastScope = 0;
    // libraryChosen was read before clear(), because clearing the combo resets its current index.
    if (library) chooseLibrary();
}

void SearchPage::setLibrarySearch(LibrarySearch* search)
{
    // The finished signal is connected before resetLookIn, which adds the library entry now that
    // m_library is set.
    m_library = search;
    connect(m_library, &LibrarySearch::finished, this, &SearchPage::libraryFinished);
    resetLookIn();
}

bool SearchPage::libraryChosen() const
{
    // The library entry sits right after the browse entry. Picked scopes are inserted before the
    // browse entry, so this offset stays valid.
    return m_library && m_w.LookIn->currentIndex() == browseIndex() + 1;
}

void SearchPage::chooseLibrary()
{
    if (!m_library) return;
    m_w.LookIn->setCurrentIndex(browseIndex() + 1);
    m_lastScope = m_w.LookIn->currentIndex();
}

std::string SearchPage::lookInPath() const
{
    // Indexes past the stored paths (browse, library), and -1 for an empty combo, read as
    // kDefaultLookInPath.
    const int i = m_w.LookIn->currentIndex();
    return i >= 0 && std::size_t(i) < m_lookInPaths.size() ? m_lookInPaths[std::size_t(i)]
                                                           : std::string(kDefaultLookInPath);
}

void SearchPage::chooseScope(const TTreeNode* node)
{
    // A newly picked scope is inserted at the browse entry's index, which pushes browse and
    // library down, and its path is appended to m_lookInPaths. Item i therefore keeps matching
    // m_lookInPaths[i]. For example, items root, browse, library become root, X, browse, library,
    // while the paths become root, X.
    const int browse = browseIndex();
    if (!node) {
        // With no node (the dialog was cancelled), the item just before browse is selected,
        // meaning the last added scope or the root. For example, with the root and one picked
        // folder, browse is 2 and item 1 is chosen.
        m_w.LookIn->setCurrentIndex(std::max(0, browse - 1));
        m_lastScope = m_w.LookIn->currentIndex();
        return;
    }
    const std::string path = TreePath(node);
    // The match ignores case, so a path that is already listed is reselected instead of being
    // added twice.
    for (std::size_t i = 0; i < m_lookInPaths.size(); ++i)
        if (SameTextIgnoringCase(m_lookInPaths[i], path)) {
            m_w.LookIn->setCurrentIndex(int(i));
            m_lastScope = int(i);
            return;
        }
    m_lookInPaths.push_back(path);
    // Nodes without data get the catalog icon.
    const QIcon icon = node->Data ? nodeIcon(NodeImage(*node->Data)) : nodeIcon(niCatalog);
    m_w.LookIn->insertItem(browse, icon, toQ(node->Text));
    m_w.LookIn->setCurrentIndex(browse);
    m_lastScope = browse;
}

void SearchPage::browseForScope()
{
    // The dialog opens at the current scope when its '\\'-separated path resolves in the tree, and
    // at the root otherwise.
    const TTreeNode* current = FindNodeByPath(lookInPath(), '\\', m_browse.Tree);
    CatalogTreeDialog dialog(m_browse, current ? current : m_browse.RootNode(), m_window);
    if (m_localize) m_localize(&dialog);
    if (dialog.exec() == QDialog::Accepted)
        chooseScope(dialog.selectedNode());
    else
        chooseScope(nullptr);
}

// --- stored queries ---

TStoredQuery SearchPage::currentQuery()
{
    // Pending edits are committed first, so a condition still being edited in the panel is part of
    // the query.
    m_panel->commitPending();
    TStoredQuery q;
    q.Filename = toStd(m_w.FileName->text());
    q.Path = lookInPath();
    q.Recurse = m_w.Recurse->isChecked();
    q.CombineWithOr = m_w.CombineWithOr->isChecked();
    q.Conditions = m_panel->conditions();
    return q;
}

Status SearchPage::saveQuery(const QString& name)
{
    const TStoredQuery query = currentQuery();
    // The whole settings file is read, changed and written back. When SaveQuery fails, nothing is
    // written.
    TIniFile ini = ReadSettingsFile(m_settingsPath);
    if (Status saved = SaveQuery(ini, toStd(name), query); !saved) return saved;
    return ini.SaveToFile(m_settingsPath);
}

void SearchPage::saveQueryAsked()
{
    QString name;
    // Cancelling, or an empty name, saves nothing.
    if (!prompter().askName(m_window, message("STR_QUERYNAME"), name, false, {0, 0}) || name.isEmpty())
        return;
    if (const Status saved = saveQuery(name); !saved) prompter().showError(m_window, toQ(saved.message()));
}

void SearchPage::fillOptionsMenu()
{
    // The entries from the previous fill are deleted first. Each new one goes in before
    // m_saveQuery, so the stored queries and one closing separator sit above it.
    qDeleteAll(m_queryEntries);
    m_queryEntries.clear();
    for (const std::string& name : StoredQueryNames(ReadSettingsFile(m_settingsPath))) {
        auto* entry = new QAction(menuText(toQ(name)), m_optionsMenu);
        const QString query = toQ(name);
        // Only the name is captured, so the query is read from the settings file when the entry is
        // triggered.
        connect(entry, &QAction::triggered, this, [this, query] { loadQuery(query); });
        m_optionsMenu->insertAction(m_saveQuery, entry);
        m_queryEntries.append(entry);
    }
    if (!m_queryEntries.isEmpty()) {
        auto* line = new QAction(m_optionsMenu);
        line->setSeparator(true);
        m_optionsMenu->insertAction(m_saveQuery, line);
        m_queryEntries.append(line);
    }
}

void SearchPage::loadQuery(const QString& name)
{
    const std::optional<TStoredQuery> q = LoadQuery(ReadSettingsFile(m_settingsPath), toStd(name),
                                                    TodayAsText(FormatSettings().ShortDateFormat));
    // An unknown name leaves the page unchanged.
    if (!q) return;
    closeDateEditor();
    m_panel->clearConditions();
    m_w.FileName->setText(toQ(q->Filename));
    bool known = false;
    // A listed path is selected directly. Otherwise a path found in the catalog tree is added
    // through chooseScope. A path found in neither leaves the Look in selection as it was.
    for (std::size_t i = 0; i < m_lookInPaths.size() && !known; ++i)
        if (SameTextIgnoringCase(m_lookInPaths[i], q->Path)) {
            m_w.LookIn->setCurrentIndex(int(i));
            known = true;
        }
    if (!known)
        if (const TTreeNode* node = FindNodeByPath(q->Path, '\\', m_browse.Tree)) chooseScope(node);
    m_w.Recurse->setChecked(q->Recurse);
    m_w.CombineWithOr->setChecked(q->CombineWithOr);
    // Built-in info captions are passed so that stored file-info conditions get the same wording
    // as ones added from the menu.
    const std::vector<std::string> captions = infoCaptions();
    for (const TSearchCondition& c : q->Conditions)
        m_panel->addCondition(c, toQ(ConditionCaption(c, m_messages, &captions)));
}

void SearchPage::manageQueries()
{
    // The dialog writes its changes to the settings file itself. fillOptionsMenu reads that file
    // again when it rebuilds the menu.
    TemplatesDialog dialog(m_settingsPath, m_window);
    if (m_localize) m_localize(&dialog);
    dialog.exec();
}

} // namespace dexorin::gui
