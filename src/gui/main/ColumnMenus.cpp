// The column menus of the two list headers (show and hide columns, information sub-menus, one
// sub-menu per content plug-in of the catalog, "Columns..."), header clicks and widths, the
// Select Columns dialog, and the stored layouts of both lists.

#include "gui/main/ColumnMenus.h"

#include "core/settings/ColumnLayout.h"
#include "core/settings/IniFile.h"
#include "core/settings/LanguageFile.h"
#include "core/util/Format.h"
#include "gui/QtText.h"
#include "gui/dialogs/DialogSetup.h"
#include "gui/dialogs/SelectColumnsDialog.h"
#include "gui/main/WindowContext.h"
#include "gui/models/ObjectListModels.h"

#include <QHeaderView>
#include <QMainWindow>
#include <QMenu>
#include <QTreeView>

namespace dexorin::gui {

namespace {
constexpr char kTagProperty[] = "dexorinColumnTag";

// The item names of the information columns after "pmiPlugins" / "pmiResults", in code order.
struct InfoItemName {
    const char* Contents;
    const char* Results; // nullptr: as Contents
};
constexpr InfoItemName kInfoItemNames[] = {
    {"AudioChnMode", nullptr},
    {"AudioSampleRate", nullptr},
    {"AudioDuration", nullptr},
    {"AudioBitrate", nullptr},
    {"AudioTitle", nullptr},
    {"AudioArtist", nullptr},
    {"AudioAlbum", nullptr},
    {"AudioYear", nullptr},
    {"AudioGenre", nullptr},
    {"AudioUserComments", "AudioComments"},
    {"VideoDuration", nullptr},
    {"VideoVideoCodec", nullptr},
    {"VideoBitrate", nullptr},
    {"VideoWidth", nullptr},
    {"VideoHeight", nullptr},
    {"VideoAudioCodec", nullptr},
    {"ModulesCompanyName", nullptr},
    {"ModulesDescription", nullptr},
    {"ModulesVersion", nullptr},
    {"ModulesProductName", nullptr},
    {"ModulesProductVersion", nullptr},
    {"ModulesUserComments", "ModulesComments"},
    {"ImagesWidth", nullptr},
    {"ImagesHeight", nullptr},
    {"ImagesDescription", nullptr},
    {"ImagesCameraMaker", nullptr},
    {"ImagesCameraModel", nullptr},
    {"ImagesDateTime", nullptr},
    {"ImagesUserComments", "ImagesComments"},
    {"ImagesSoftware", nullptr},
    {"ImagesAuthor", nullptr},
};
static_assert(std::size(kInfoItemNames) == 31);

struct SubMenuName {
    const char* Group; // the group of InfoColumns()
    const char* Name;  // after the prefix
    const char* Caption;
};
constexpr SubMenuName kSubMenus[] = {
    {"Audio", "Audio", "Audio"},
    {"Video", "Video", "Video"},
    {"Executables", "Modules", "Executables"},
    {"Images", "Images", "Images"},
};

using ToggleColumn = std::function<void(int tag, bool shown)>;

// A checkable item that shows or hides the column tag.
QAction* columnItem(QMenu* menu, const ToggleColumn& toggle, const QString& name, const QString& caption,
                    int tag, bool checked)
{
    QAction* item = menu->addAction(caption);
    if (!name.isEmpty()) item->setObjectName(name);
    item->setCheckable(true);
    item->setChecked(checked);
    item->setProperty(kTagProperty, tag);
    QObject::connect(item, &QAction::triggered, menu, [toggle, tag](bool on) { toggle(tag, on); });
    return item;
}

QList<QAction*> columnItems(const QMenu* menu)
{
    QList<QAction*> items;
    for (QAction* a : menu->actions()) {
        if (a->menu())
            items += columnItems(a->menu());
        else if (a->property(kTagProperty).isValid())
            items.append(a);
    }
    return items;
}
} // namespace

// The header shows the model's columns; a click sorts, a drag sets a width.
void ColumnMenus::setupHeader(QTreeView* list, ObjectListModel* model)
{
    QHeaderView* header = list->header();
    header->setSectionsMovable(false);
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    header->setStretchLastSection(false);
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(header, &QHeaderView::sectionClicked, model, &ObjectListModel::clickHeader);
    connect(header, &QHeaderView::sectionResized, model,
            [model](int section, int, int width) { model->setSectionWidth(section, width); });
    connect(model, &ObjectListModel::columnsChanged, this, [this, list, model] { showColumns(list, model); });
}

// The header shows the model's visible columns: their widths and the sort arrow.
void ColumnMenus::showColumns(QTreeView* list, const ObjectListModel* model)
{
    // Each width set here comes back through sectionResized and is stored again unchanged; the
    // view must hear of it to place its columns.
    QHeaderView* header = list->header();
    for (int section = 0; section < model->columnCount(); ++section)
        if (const TMySection* column = model->columnAt(section)) // not the results' Catalog column
            header->resizeSection(section, column->Width);
    const int sorted = model->sortSection();
    header->setSortIndicator(sorted, model->sortKey().Descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    header->viewport()->update();
}

// Showing or hiding a column keeps the list's selection.
std::function<void(int, bool)> ColumnMenus::toggleOf(QTreeView* list, ObjectListModel* model)
{
    return [list, model](int tag, bool shown) {
        keepSelection(list, [model, tag, shown] { model->toggleColumn(tag, shown); });
    };
}

ColumnMenus::ColumnMenus(WindowContext& context) : m_ctx(context)
{
    const WindowViews& v = m_ctx.Views;
    m_filesColumns = buildColumnMenu(v.Files, v.Contents, false);
    m_resultsColumns = buildColumnMenu(v.Results, v.ResultsList, true);
}

ColumnMenus::ColumnMenu ColumnMenus::buildColumnMenu(QTreeView* list, ObjectListModel* model, bool results)
{
    const QString prefix = results ? QStringLiteral("pmiResults") : QStringLiteral("pmiPlugins");
    const ToggleColumn toggle = toggleOf(list, model);
    ColumnMenu m;
    m.Menu = new QMenu(m_ctx.Window);
    m.Menu->setObjectName(results ? QStringLiteral("pmResultsColumns") : QStringLiteral("pmFilesColumns"));
    struct BuiltIn {
        const char* Name;
        const char* Caption;
        int Tag;
    };
    const BuiltIn builtIns[] = {
        {"Name", "Name", kColumnName}, {"Ext", "Ext", kColumnExt},
        {"Path", "Path", kColumnPath}, {"Size", "Size", kColumnSize},
        {"Date", "Date", kColumnDate}, {results ? "Attrs" : "Attributes", "Attributes", kColumnAttributes}};
    for (const BuiltIn& b : builtIns) {
        if (b.Tag == kColumnPath && !results) continue;
        QAction* item = columnItem(m.Menu, toggle, prefix + QLatin1String(b.Name),
                                   QString::fromLatin1(b.Caption), b.Tag, true);
        // Name is always shown: its item stays checked.
        if (b.Tag == kColumnName)
            connect(item, &QAction::triggered, item, [item] { item->setChecked(true); });
    }
    const auto info = InfoColumns();
    for (const SubMenuName& sub : kSubMenus) {
        QMenu* group = m.Menu->addMenu(QString::fromLatin1(sub.Caption));
        group->setObjectName(prefix + QLatin1String(sub.Name));
        for (std::size_t i = 0; i < info.size(); ++i) {
            if (info[i].Group != sub.Group) continue;
            const InfoItemName& n = kInfoItemNames[i];
            const char* name = results && n.Results ? n.Results : n.Contents;
            columnItem(group, toggle, prefix + QLatin1String(name), toQ(info[i].Caption),
                       InfoColumnId(int(i) + 1), false);
        }
        m.InfoMenus.append(group);
    }
    m.Menu->addSeparator()->setObjectName(results ? QStringLiteral("MenuItem41") : QStringLiteral("N8"));
    QAction* columns = m.Menu->addAction(QStringLiteral("Columns..."));
    columns->setObjectName(prefix + QLatin1String("Columns"));
    connect(columns, &QAction::triggered, this, [this, list, model] { selectColumns(list, model); });
    m.PluginsSeparator = m.Menu->addSeparator();
    m.PluginsSeparator->setObjectName(results ? QStringLiteral("MenuItem43") : QStringLiteral("N7"));

    QMenu* menu = m.Menu;
    connect(list->header(), &QWidget::customContextMenuRequested, menu,
            [menu, list](const QPoint& pos) { menu->popup(list->header()->mapToGlobal(pos)); });
    return m;
}

// The plug-in sub-menus after the fixed items: one per content plug-in of the catalog with
// fields, captioned with its file name without the extension in capitals.
void ColumnMenus::rebuildPluginMenu(ColumnMenu& menu, QTreeView* list, ObjectListModel* model)
{
    const QList<QAction*> actions = menu.Menu->actions();
    for (qsizetype i = actions.indexOf(menu.PluginsSeparator) + 1; i < actions.size(); ++i) {
        menu.Menu->removeAction(actions[i]);
        if (actions[i]->menu()) actions[i]->menu()->deleteLater();
        actions[i]->deleteLater();
    }
    for (const TPluginEntry& plugin : m_ctx.Catalog.PluginList) {
        if (plugin.Fields.empty()) continue;
        QMenu* sub = menu.Menu->addMenu(toQ(UpperAscii(SplitFileName(plugin.Name).Base)));
        for (const TPluginEntry& field : plugin.Fields) {
            if (field.Name.empty()) continue;
            if (field.Name == "-")
                sub->addSeparator();
            else
                columnItem(sub, toggleOf(list, model), {}, toQ(field.Name), field.Id, false);
        }
    }
}

// Each item is checked exactly when its column is shown.
void ColumnMenus::checkColumnMenu(const ColumnMenu& menu, const ObjectListModel* model)
{
    for (QAction* item : columnItems(menu.Menu)) {
        const int tag = item->property(kTagProperty).toInt();
        bool shown = false;
        for (const TMySection& c : model->columns())
            if (c.ColumnId == tag) shown = c.Visible;
        item->setChecked(shown);
    }
}

void ColumnMenus::buildColumnSets(const TIniFile* layout)
{
    if (!m_filesColumns.Menu) return;
    struct List {
        TColumnList Kind;
        QTreeView* List;
        ObjectListModel* Model;
        ColumnMenu* Menu;
    };
    // The layouts are kept between catalogs, so that plug-in columns shown for one catalog come
    // back with the next catalog that has the plug-in.
    if (layout)
        m_layouts = *layout;
    else
        writeColumnLayouts(*m_ctx.Views.Contents, *m_ctx.Views.ResultsList, m_layouts);
    for (const List& l :
         {List{TColumnList::Contents, m_ctx.Views.Files, m_ctx.Views.Contents, &m_filesColumns},
          List{TColumnList::Results, m_ctx.Views.Results, m_ctx.Views.ResultsList, &m_resultsColumns}}) {
        // The information columns are captioned as their (translated) menu items.
        std::vector<std::string> captions;
        for (QMenu* group : std::as_const(l.Menu->InfoMenus))
            for (QAction* item : group->actions())
                captions.push_back(toStd(item->text()));
        TColumnSet set = BuildColumnSet(l.Kind, m_ctx.Messages, m_ctx.Catalog.PluginList, &captions);
        TMySortType key;
        ApplyColumnLayout(set, m_layouts, LayoutSection(l.Kind), key);
        l.Model->setColumns(std::move(set), key);
        rebuildPluginMenu(*l.Menu, l.List, l.Model);
        checkColumnMenu(*l.Menu, l.Model);
    }
}

void writeColumnLayouts(const ObjectListModel& contents, const ObjectListModel& results, TIniFile& ini)
{
    WriteColumnLayout(contents.columns(), ini, LayoutSection(TColumnList::Contents),
                      contents.sortKey().Descending);
    WriteColumnLayout(results.columns(), ini, LayoutSection(TColumnList::Results),
                      results.sortKey().Descending);
}

void ColumnMenus::selectColumns(QTreeView* list, ObjectListModel* model)
{
    SelectColumnsDialog dialog(model->columns(), m_ctx.Messages, m_ctx.Window);
    prepareDialog(&dialog);
    if (dialog.exec() != QDialog::Accepted) return;
    keepSelection(list, [&] { model->setColumns(dialog.result(), model->sortKey()); });
    checkColumnMenu(list == m_ctx.Views.Files ? m_filesColumns : m_resultsColumns, model);
}

} // namespace dexorin::gui
