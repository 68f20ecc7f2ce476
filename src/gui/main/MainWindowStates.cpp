// Enabled states of the commands: the window describes what is selected and focused, the core's
// rules decide (IdleUpdate, PopupStates), and the window shows the result.

#include "core/browse/FocusedCommands.h"
#include "gui/main/MainWindow.h"
#include "gui/models/CatalogTreeModel.h"
#include "gui/models/ObjectListModels.h"

#include <QApplication>
#include <QListView>
#include <QMenu>
#include <QTabWidget>
#include <QTreeView>

namespace dexorin::gui {

void MainWindow::scheduleCommandStates()
{
    if (!m_stateTimer.isActive()) m_stateTimer.start();
}

TFocus MainWindow::focusedList() const
{
    // The window's own focus child: it stays while a menu is open or another window is active,
    // and the commands act on it when the user comes back.
    const QWidget* focus = focusWidget();
    if (focus == m_tree) return TFocus::Tree;
    if (focus == m_files) return TFocus::Contents;
    if (focus == m_results) return TFocus::Results;
    return TFocus::None;
}

TCommandInput MainWindow::commandInput() const
{
    TCommandInput in;
    in.Node = selectedNode();
    in.Focus = focusedList();
    in.ContentsCount = std::size_t(m_contentsModel->rowCount());
    in.FocusedItem = m_contentsModel->objectAt(m_files->currentIndex().row());
    // Selected rows in list order (selectedRows gives them in the order they were selected).
    QModelIndexList rows = m_files->selectionModel()->selectedRows();
    std::sort(rows.begin(), rows.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    for (const QModelIndex& row : rows)
        in.SelectedItems.push_back(m_contentsModel->objectAt(row.row()));
    in.ResultsCount = std::size_t(m_resultsModel->rowCount());
    in.ResultFocused = m_results->currentIndex().isValid();
    in.ResultsPageShown = m_listPages->currentIndex() == 1;
    in.Modified = m_catalog.Modified;
    in.ReadOnly = m_readOnly;
    in.HistoryIndex = m_history.Index();
    in.HistoryCount = m_history.Entries().size();
    in.BookmarkSelected = m_bookmarks->selectionModel()->hasSelection();
    return in;
}

void MainWindow::updateCommandStates()
{
    m_stateTimer.stop();
    const TCommandInput in = commandInput();
    TCommandStates states = IdleUpdate(in, m_states);
    AimAtFocusedResults(states, in.Focus);
    applyStates(states);
    m_states = states;
    Q_EMIT commandStatesUpdated();
}

void MainWindow::applyStates(const TCommandStates& s)
{
    auto& a = m_act;
    // Disabling the focused list would move the focus on; an empty list keeps it instead.
    if (!(m_files->hasFocus() && !s.FilesEnabled)) m_files->setEnabled(s.FilesEnabled);
    if (!(m_results->hasFocus() && !s.ResultsEnabled)) m_results->setEnabled(s.ResultsEnabled);
    a.Save->setEnabled(s.Save);
    a.ToTheRoot->setEnabled(s.ToTheRoot);
    a.LevelUp->setEnabled(s.LevelUp);
    for (QAction* select : {a.SelectAll, a.SelectNone, a.InvertSelection})
        select->setEnabled(s.SelectAll);
    a.Back->setEnabled(s.Back);
    a.Forward->setEnabled(s.Forward);
    const auto buttons = [](const ListButtons& b, const TButtonStates& st) {
        b.Rename->setEnabled(st.Rename);
        b.Remove->setEnabled(st.Remove);
        b.Properties->setEnabled(st.Properties);
    };
    buttons(m_treeButtons, s.TreeButtons);
    buttons(m_filesButtons, s.ContentsButtons);
    buttons(m_resultsButtons, s.ResultsButtons);
    a.Rename->setEnabled(s.Rename);
    a.Remove->setEnabled(s.Remove);
    for (QAction* add : {a.AddGroup, a.AddVolume, a.AddFolder, a.AddFile})
        add->setEnabled(s.Add);
    a.Sync->setEnabled(s.Sync);
    a.BookmarksRename->setEnabled(s.BookmarksRename);
    a.BookmarksRemove->setEnabled(s.BookmarksRename);
    a.LocateInCatalog->setEnabled(s.LocateInCatalog);
    // Menu entries under captions of their own follow their actions.
    for (const Proxy& p : std::as_const(m_proxies))
        if (p.Context == 0 && p.Entry->parent() == this && !m_popup->actions().contains(p.Entry))
            p.Entry->setEnabled(p.Target->isEnabled());
}

// The popup decides its entries from the focused control and its object, then shows exactly the
// enabled ones, separators included.
void MainWindow::showOperationsPopup(QWidget* view, const QPoint& pos)
{
    auto* list = static_cast<QTreeView*>(view);
    // A right click on a tree node selects it before the popup opens. The object lists did their
    // selecting on the press already (ListMouse), which may keep several rows selected.
    const QModelIndex at = list->indexAt(pos);
    if (view == m_tree && at.isValid()) list->setCurrentIndex(at);
    view->setFocus(Qt::PopupFocusReason);
    updateCommandStates();
    const TFocus focus = focusedList();
    const TFileObject* object = nullptr;
    if (focus == TFocus::Tree) {
        const TTreeNode* node = selectedNode();
        object = node ? node->Data : nullptr;
    } else if (focus == TFocus::Contents) {
        object = m_contentsModel->objectAt(m_files->currentIndex().row());
    } else if (focus == TFocus::Results) {
        object = m_resultsModel->objectAt(m_results->currentIndex().row());
    }
    const TPopupStates p = PopupStates(focus, object, m_readOnly, m_popupStates);
    m_popupStates = p;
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
    for (QAction* entry : m_popup->actions())
        entry->setProperty("dexorinContext", p.Context);
    m_popup->popup(list->viewport()->mapToGlobal(pos)); // pos is in the viewport's coordinates
}

} // namespace dexorin::gui
