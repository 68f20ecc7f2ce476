// The bookmark page and the bookmark commands. What each does to the catalog's list is the
// core's (browse/Bookmarks.h); this part asks and shows the list again.

#include "gui/main/BookmarkCommands.h"

#include "core/browse/Bookmarks.h"
#include "core/util/Text.h"
#include "gui/Prompter.h"
#include "gui/QtText.h"
#include "gui/main/Command.h"
#include "gui/main/WindowContext.h"
#include "gui/models/BookmarksModel.h"
#include "gui/models/CatalogTreeModel.h"
#include "gui/models/ObjectListModels.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QListView>
#include <QMainWindow>
#include <QMenu>
#include <QMimeData>
#include <QTabWidget>
#include <QTreeView>

namespace dexorin::gui {

namespace {
// Rows dragged inside the window carry this type; the payload names the view they come from.
constexpr char kRowsMimeType[] = "application/x-dexorin-rows";

// True only when the payload under kRowsMimeType is exactly "contents"; a null mime or rows from
// another view give false.
bool fromContents(const QMimeData* mime)
{
    return mime && mime->hasFormat(QLatin1String(kRowsMimeType)) &&
           mime->data(QLatin1String(kRowsMimeType)) == QByteArrayLiteral("contents");
}

// Accepts contents rows dropped on the page and hands the drop on; leaving the page clears the
// hovered row.
class BookmarkPageFilter : public QObject {
public:
    // Parented to the page, so the filter lives as long as the list view.
    BookmarkPageFilter(QListView* page, BookmarksModel* model, std::function<void()> dropped)
        : QObject(page), m_model(model), m_dropped(std::move(dropped))
    {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // Drag-enter and drag-move events derive from QDropEvent, so the cast holds.
            auto* drag = static_cast<QDropEvent*>(event);
            if (fromContents(drag->mimeData()))
                drag->acceptProposedAction();
            else
                drag->ignore();
            // Both cases return true, so the list view's own drag handling never sees them; only
            // contents rows show as droppable.
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            // Any other drop is passed on to the view unhandled.
            if (!fromContents(drop->mimeData())) return false;
            drop->acceptProposedAction();
            m_dropped();
            return true;
        }
        case QEvent::Leave:
            // Once the mouse leaves the viewport, the hover highlight and pointing cursor go;
            // returning false lets the view handle Leave too.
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

BookmarkCommands::BookmarkCommands(WindowContext& context) : m_ctx(context)
{
    QWidget* w = m_ctx.Window;
    auto& a = m_act;
    // The three commands are parented to the window; Add to Bookmarks acts on whichever list has
    // focus.
    a.AddBookmark = new Command("actAddBookmark", "Add to Bookmarks...",
                                "Add to Bookmarks|Add selected object to bookmarks", {}, "bookmark-new", w);
    a.BookmarksRename =
        new Command("actBookmarksRename", "Rename", "Rename|Rename selected bookmark", {}, "edit-rename", w);
    a.BookmarksRemove =
        new Command("actBookmarksRemove", "Remove", "Remove|Remove selected bookmark", {}, "edit-delete", w);
    connect(a.AddBookmark, &Command::requested, this, [this] { addBookmark(m_ctx.focusedList()); });
    connect(a.BookmarksRename, &Command::requested, this, &BookmarkCommands::renameBookmark);
    connect(a.BookmarksRemove, &Command::requested, this, &BookmarkCommands::removeBookmark);
    // The commands' enabled states follow the context's statesChanged.
    connect(&m_ctx, &WindowContext::statesChanged, this, &BookmarkCommands::applyStates);
}

void BookmarkCommands::applyStates(const TCommandStates& s)
{
    m_act.BookmarksRename->setEnabled(s.BookmarksRename);
    m_act.BookmarksRemove->setEnabled(s.BookmarksRename);
}

void BookmarkCommands::setupPage()
{
    // The model reads the catalog's own bookmark list in place.
    m_model = new BookmarksModel(m_ctx.Window);
    m_model->setList(&m_ctx.Catalog.Bookmarks);
    m_ctx.Views.Bookmarks->setModel(m_model);
    // In-place editing is off, so renaming goes through the Rename command, which asks for the
    // name.
    m_ctx.Views.Bookmarks->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_ctx.Views.Bookmarks->setSelectionMode(QAbstractItemView::SingleSelection);
    // Mouse tracking makes the view emit entered on hover without a pressed button, which drives
    // the highlight below.
    m_ctx.Views.Bookmarks->setMouseTracking(true);
    m_ctx.Views.Bookmarks->setAcceptDrops(true);
    m_ctx.Views.Bookmarks->viewport()->setAcceptDrops(true);
    // The filter goes on the viewport because drag and leave events are delivered there; a drop of
    // contents rows bookmarks with the Contents focus.
    m_ctx.Views.Bookmarks->viewport()->installEventFilter(
        new BookmarkPageFilter(m_ctx.Views.Bookmarks, m_model, [this] { addBookmark(TFocus::Contents); }));
    connect(m_ctx.Views.Bookmarks, &QAbstractItemView::entered, this, [this](const QModelIndex& row) {
        m_model->setHoveredRow(row.row());
        m_ctx.Views.Bookmarks->viewport()->setCursor(Qt::PointingHandCursor);
    });
    connect(m_ctx.Views.Bookmarks, &QAbstractItemView::viewportEntered, this, [this] {
        m_model->setHoveredRow(-1);
        m_ctx.Views.Bookmarks->viewport()->unsetCursor();
    });
    // A single click on a row goes to its bookmark.
    connect(m_ctx.Views.Bookmarks, &QAbstractItemView::clicked, this, &BookmarkCommands::goToBookmark);
    connect(m_ctx.Views.Bookmarks->selectionModel(), &QItemSelectionModel::selectionChanged, &m_ctx,
            &WindowContext::scheduleCommandStates);
    // New and Open replace the tree and with it the bookmarks.
    connect(m_ctx.Views.TreeModel, &QAbstractItemModel::modelReset, m_model, &BookmarksModel::refresh);

    // Showing the page selects its first row when none is.
    connect(m_ctx.Views.LeftPages, &QTabWidget::currentChanged, this, [this](int page) {
        // The tab holds the list's parent, not the list itself, so that widget is compared; an
        // empty list gets no selection.
        if (m_ctx.Views.LeftPages->widget(page) != m_ctx.Views.Bookmarks->parentWidget() ||
            m_model->rowCount() == 0)
            return;
        if (!m_ctx.Views.Bookmarks->selectionModel()->hasSelection())
            m_ctx.Views.Bookmarks->selectionModel()->setCurrentIndex(m_model->index(0),
                                                                     QItemSelectionModel::ClearAndSelect);
    });

    m_popup = new QMenu(m_ctx.Window);
    m_popup->setObjectName(QStringLiteral("pmBookmarks"));
    QAction* goTo = m_popup->addAction(QStringLiteral("Go To"));
    goTo->setObjectName(QStringLiteral("pmiBookmarksGoTo"));
    connect(goTo, &QAction::triggered, this, &BookmarkCommands::goToBookmark);
    m_popup->addSeparator();
    m_popup->addActions({m_act.BookmarksRename, m_act.BookmarksRemove});
    m_ctx.Views.Bookmarks->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_ctx.Views.Bookmarks, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        if (selectedBookmark() < 0) return; // the popup's entries exist only for a selected row
        // States are brought up to date at once so the popup's entries are enabled correctly when
        // it opens.
        m_ctx.updateCommandStates();
        m_popup->popup(m_ctx.Views.Bookmarks->viewport()->mapToGlobal(pos));
    });
}

int BookmarkCommands::selectedBookmark() const
{
    // Single selection leaves at most one selected row; -1 when there is none.
    const QModelIndexList rows = m_ctx.Views.Bookmarks->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.front().row();
}

namespace {
// ConfirmRename and ConfirmRemove keep a reference to messages, so the questions must not outlive
// it; each caller here passes m_ctx.Messages and uses them within one call.
TBookmarkQuestions bookmarkQuestions(QWidget* parent, const TMessageTable& messages)
{
    TBookmarkQuestions ask;
    // The list keeps "name=path" lines: a name with "=" would split in the wrong place and lose
    // the bookmark, so it is refused like a Cancel.
    ask.AskName = [parent](std::string_view initial) -> std::optional<std::string> {
        QString name = toQ(initial);
        // A cancelled prompt returns nullopt.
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

void BookmarkCommands::addBookmark(TFocus focus)
{
    // Records which list has focus, the selected node, the contents object at the Files view's
    // current row and the current result row (or -1); BookmarkTarget picks the node to bookmark
    // from these.
    TBrowseSelection selection;
    selection.Focus = focus;
    selection.Node = m_ctx.selectedNode();
    selection.FocusedItem = m_ctx.Views.Contents->objectAt(m_ctx.Views.Files->currentIndex().row());
    selection.FocusedResult =
        m_ctx.Views.Results->currentIndex().isValid() ? m_ctx.Views.Results->currentIndex().row() : -1;
    TTreeNode* node = BookmarkTarget(m_ctx.Browse.Tree, selection, m_ctx.Views.ResultsList->results());
    // No target means nothing is bookmarked and no question is asked.
    if (!node) return;
    bookmarksChanged(AddBookmark(m_ctx.Browse, node, bookmarkQuestions(m_ctx.Window, m_ctx.Messages)));
}

void BookmarkCommands::goToBookmark()
{
    const int row = selectedBookmark();
    if (row < 0) return;
    // A row whose node BookmarkNode cannot give back does nothing.
    TTreeNode* node = BookmarkNode(m_ctx.Browse, std::size_t(row));
    if (!node) return;
    // The first list page is shown before the node is selected, and focus moves to the file list
    // only when it is enabled.
    m_ctx.Views.ListPages->setCurrentIndex(0);
    m_ctx.selectNode(node);
    if (m_ctx.Views.Files->isEnabled()) m_ctx.Views.Files->setFocus();
}

void BookmarkCommands::renameBookmark()
{
    const int row = selectedBookmark();
    // With no selected row nothing is renamed; removeBookmark follows the same rule.
    if (row >= 0)
        bookmarksChanged(
            RenameBookmark(m_ctx.Browse, std::size_t(row), bookmarkQuestions(m_ctx.Window, m_ctx.Messages)));
}

void BookmarkCommands::removeBookmark()
{
    const int row = selectedBookmark();
    if (row >= 0)
        bookmarksChanged(
            RemoveBookmark(m_ctx.Browse, std::size_t(row), bookmarkQuestions(m_ctx.Window, m_ctx.Messages)));
}

void BookmarkCommands::bookmarksChanged(const TBrowseChange& change)
{
    // The model is refreshed only when the core reports a changed list; command states are
    // rescheduled after every command.
    if (change.BookmarksChanged) m_model->refresh();
    m_ctx.scheduleCommandStates();
}

} // namespace dexorin::gui
