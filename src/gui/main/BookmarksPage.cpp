// The bookmark page: the catalog's bookmarks as a list whose row under the pointer is underlined
// with a hand cursor and the path as its hint; a click (or "Go To") selects the bookmarked node;
// Rename and Remove; and Add to Bookmarks, by command or by dropping contents rows on the page.

#include "core/browse/Bookmarks.h"
#include "core/util/Text.h"
#include "gui/Prompter.h"
#include "gui/QtText.h"
#include "gui/main/MainWindow.h"
#include "gui/models/BookmarksModel.h"
#include "gui/models/CatalogTreeModel.h"
#include "gui/models/ObjectListModels.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QTabWidget>
#include <QTreeView>

namespace dexorin::gui {

namespace {
// Rows dragged inside the window carry this type; the payload names the view they come from.
constexpr char kRowsMimeType[] = "application/x-dexorin-rows";

bool fromContents(const QMimeData* mime)
{
    return mime && mime->hasFormat(QLatin1String(kRowsMimeType)) &&
           mime->data(QLatin1String(kRowsMimeType)) == QByteArrayLiteral("contents");
}

// Accepts contents rows dropped on the page and hands the drop on; leaving the page clears the
// hovered row.
class BookmarkPageFilter : public QObject {
public:
    BookmarkPageFilter(QListView* page, BookmarksModel* model, std::function<void()> dropped)
        : QObject(page), m_model(model), m_dropped(std::move(dropped))
    {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDropEvent*>(event);
            if (fromContents(drag->mimeData()))
                drag->acceptProposedAction();
            else
                drag->ignore();
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            if (!fromContents(drop->mimeData())) return false;
            drop->acceptProposedAction();
            m_dropped();
            return true;
        }
        case QEvent::Leave:
            m_model->setHoveredRow(-1);
            static_cast<QWidget*>(watched)->unsetCursor(); // the page's viewport
            return false;
        default:
            return false;
        }
    }

private:
    BookmarksModel* m_model;
    std::function<void()> m_dropped;
};
} // namespace

void MainWindow::setupBookmarksPage()
{
    m_bookmarksModel = new BookmarksModel(this);
    m_bookmarksModel->setList(&m_catalog.Bookmarks);
    m_bookmarks->setModel(m_bookmarksModel);
    m_bookmarks->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_bookmarks->setSelectionMode(QAbstractItemView::SingleSelection);
    m_bookmarks->setMouseTracking(true);
    m_bookmarks->setAcceptDrops(true);
    m_bookmarks->viewport()->setAcceptDrops(true);
    m_bookmarks->viewport()->installEventFilter(
        new BookmarkPageFilter(m_bookmarks, m_bookmarksModel, [this] { addBookmark(TFocus::Contents); }));
    connect(m_bookmarks, &QAbstractItemView::entered, this, [this](const QModelIndex& row) {
        m_bookmarksModel->setHoveredRow(row.row());
        m_bookmarks->viewport()->setCursor(Qt::PointingHandCursor);
    });
    connect(m_bookmarks, &QAbstractItemView::viewportEntered, this, [this] {
        m_bookmarksModel->setHoveredRow(-1);
        m_bookmarks->viewport()->unsetCursor();
    });
    connect(m_bookmarks, &QAbstractItemView::clicked, this, &MainWindow::goToBookmark);
    connect(m_bookmarks->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &MainWindow::scheduleCommandStates);
    // New and Open replace the tree and with it the bookmarks.
    connect(m_treeModel, &QAbstractItemModel::modelReset, m_bookmarksModel, &BookmarksModel::refresh);

    // Showing the page selects its first row when none is.
    connect(m_leftPages, &QTabWidget::currentChanged, this, [this](int page) {
        if (m_leftPages->widget(page) != m_bookmarks->parentWidget() || m_bookmarksModel->rowCount() == 0)
            return;
        if (!m_bookmarks->selectionModel()->hasSelection())
            m_bookmarks->selectionModel()->setCurrentIndex(m_bookmarksModel->index(0),
                                                           QItemSelectionModel::ClearAndSelect);
    });

    m_bookmarkPopup = new QMenu(this);
    m_bookmarkPopup->setObjectName(QStringLiteral("pmBookmarks"));
    QAction* goTo = m_bookmarkPopup->addAction(QStringLiteral("Go To"));
    goTo->setObjectName(QStringLiteral("pmiBookmarksGoTo"));
    connect(goTo, &QAction::triggered, this, &MainWindow::goToBookmark);
    m_bookmarkPopup->addSeparator();
    m_bookmarkPopup->addActions({m_act.BookmarksRename, m_act.BookmarksRemove});
    m_bookmarks->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_bookmarks, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        if (selectedBookmark() < 0) return; // the popup's entries exist only for a selected row
        updateCommandStates();
        m_bookmarkPopup->popup(m_bookmarks->viewport()->mapToGlobal(pos));
    });
}

int MainWindow::selectedBookmark() const
{
    const QModelIndexList rows = m_bookmarks->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.front().row();
}

namespace {
TBookmarkQuestions bookmarkQuestions(QWidget* parent, const TMessageTable& messages)
{
    TBookmarkQuestions ask;
    // The list keeps "name=path" lines: a name with "=" would split in the wrong place and lose
    // the bookmark, so it is refused like a Cancel.
    ask.AskName = [parent](std::string_view initial) -> std::optional<std::string> {
        QString name = toQ(initial);
        if (!prompter().askName(parent, QString(), name, false, {0, int(name.size())})) return std::nullopt;
        if (name.contains(QLatin1Char('='))) {
            prompter().showError(parent, QStringLiteral("A bookmark name cannot contain \"=\"."));
            return std::nullopt;
        }
        return toStd(name);
    };
    ask.ConfirmRename = [parent, &messages](std::string_view oldName, std::string_view newName) {
        // The message breaks its line with "\n\r" as language files write it.
        QString text = toQ(FillMessage(messages.Message("STR_BOOKMARKEXISTS"), {oldName, newName}));
        text.replace(QLatin1String("\n\r"), QLatin1String("\n")).remove(QLatin1Char('\r'));
        return prompter().askYesNo(parent, text);
    };
    ask.ConfirmRemove = [parent, &messages](std::string_view name) {
        return prompter().askYesNo(parent, toQ(FillMessage(messages.Message("STR_DELETEMARK"), {name})));
    };
    return ask;
}
} // namespace

void MainWindow::addBookmark(TFocus focus)
{
    TBrowseSelection selection;
    selection.Focus = focus;
    selection.Node = selectedNode();
    selection.FocusedItem = m_contentsModel->objectAt(m_files->currentIndex().row());
    selection.FocusedResult = m_results->currentIndex().isValid() ? m_results->currentIndex().row() : -1;
    TTreeNode* node = BookmarkTarget(m_browse.Tree, selection, m_resultsModel->results());
    if (!node) return;
    bookmarksChanged(AddBookmark(m_browse, node, bookmarkQuestions(this, m_messages)));
}

void MainWindow::goToBookmark()
{
    const int row = selectedBookmark();
    if (row < 0) return;
    TTreeNode* node = BookmarkNode(m_browse, std::size_t(row));
    if (!node) return;
    m_listPages->setCurrentIndex(0);
    selectNode(node);
    if (m_files->isEnabled()) m_files->setFocus();
}

void MainWindow::renameBookmark()
{
    const int row = selectedBookmark();
    if (row >= 0)
        bookmarksChanged(RenameBookmark(m_browse, std::size_t(row), bookmarkQuestions(this, m_messages)));
}

void MainWindow::removeBookmark()
{
    const int row = selectedBookmark();
    if (row >= 0)
        bookmarksChanged(RemoveBookmark(m_browse, std::size_t(row), bookmarkQuestions(this, m_messages)));
}

void MainWindow::bookmarksChanged(const TBrowseChange& change)
{
    if (change.BookmarksChanged) m_bookmarksModel->refresh();
    scheduleCommandStates();
}

} // namespace dexorin::gui
