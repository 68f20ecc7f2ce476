#pragma once
// The columns of the two object lists: the header menus (show and hide columns, information and
// plug-in sub-menus, Select Columns), header clicks and widths, and the stored column layouts.

#include "core/settings/IniFile.h"

#include <QList>
#include <QObject>
#include <functional>

class QAction;
class QMenu;
class QTreeView;

namespace dexorin::gui {

class ObjectListModel;
class WindowContext;

class ColumnMenus : public QObject {
    Q_OBJECT
public:
    // Builds the header menus of the contents and the results lists.
    explicit ColumnMenus(WindowContext& context);

    // Header clicks sort list, section widths go to its model, and the header follows the
    // model's columns.
    void setupHeader(QTreeView* list, ObjectListModel* model);
    void showColumns(QTreeView* list, const ObjectListModel* model);
    // Builds both column sets for the open catalog; layout gives the stored layouts (nullptr: the
    // layouts the lists have now).
    void buildColumnSets(const TIniFile* layout);

private:
    struct ColumnMenu {
        QMenu* Menu = nullptr;
        QAction* PluginsSeparator = nullptr; // the plug-in sub-menus follow it
        QList<QMenu*> InfoMenus;             // Audio, Video, Executables, Images
    };
    ColumnMenu buildColumnMenu(QTreeView* list, ObjectListModel* model, bool results);
    void rebuildPluginMenu(ColumnMenu& menu, QTreeView* list, ObjectListModel* model);
    [[nodiscard]] std::function<void(int tag, bool shown)> toggleOf(QTreeView* list, ObjectListModel* model);
    void checkColumnMenu(const ColumnMenu& menu, const ObjectListModel* model);
    void selectColumns(QTreeView* list, ObjectListModel* model);

    WindowContext& m_ctx;
    ColumnMenu m_filesColumns, m_resultsColumns;
    TIniFile m_layouts; // the column layouts last applied
};

// Writes the columns, widths and sort order of both lists to ini.
void writeColumnLayouts(const ObjectListModel& contents, const ObjectListModel& results, TIniFile& ini);

} // namespace dexorin::gui
