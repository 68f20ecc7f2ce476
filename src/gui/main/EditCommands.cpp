// Editing the catalog by hand from the window: Add Group, Rename, Remove, Properties, and moving
// objects by drag and drop in the tree and the contents list. What each does to the catalog is
// the core's (browse/Editing.h); this part asks, calls and shows the result.
//
// Drags carry kRowsMimeType with the word of the view they started from ("tree" or "contents");
// whoever receives the drop reads what is dragged from that view's current selection in the same
// window.

#include "gui/main/EditCommands.h"

#include "core/browse/CatalogTree.h"
#include "core/browse/Editing.h"
#include "core/document/Properties.h"
#include "gui/Prompter.h"
#include "gui/QtText.h"
#include "gui/dialogs/PropertiesDialog.h"
#include "gui/main/Command.h"
#include "gui/main/WindowContext.h"
#include "gui/models/CatalogTreeModel.h"
#include "gui/models/ObjectListModels.h"
#include "gui/platform/Icons.h"

#include <QApplication>
#include <QDrag>
#include <QDragMoveEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMimeData>
#include <QMimeDatabase>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTabWidget>
#include <QTreeView>

namespace dexorin::gui {

namespace {
constexpr char kRowsMimeType[] = "application/x-dexorin-rows";
constexpr char kFromTree[] = "tree";
constexpr char kFromContents[] = "contents";
} // namespace

// Starts drags from one view and takes drops on it. Installed on the view's viewport, so it sees
// the mouse before the view does.
class EditCommands::DragDrop : public QObject {
public:
    DragDrop(EditCommands& commands, QTreeView* view, const char* word)
        : QObject(view), e(commands), x(commands.m_ctx), m_view(view), m_word(word)
    {
        // The view keeps a multiple selection when a selected row is pressed, so it can be dragged,
        // and selects a row that was not selected on the press itself, so that row is dragged;
        // the drag itself is started here, never by the view.
        view->setDragEnabled(true);
        view->viewport()->setAcceptDrops(true);
        view->viewport()->installEventFilter(this);
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            pressed(static_cast<QMouseEvent*>(event));
            return false;
        case QEvent::MouseMove:
            return moved(static_cast<QMouseEvent*>(event));
        case QEvent::MouseButtonRelease:
            m_armed = false;
            return false;
        case QEvent::DragEnter: {
            // Entering says only whether the view takes our drags at all: an ignored enter gets no
            // moves, and a drag starts over its own row, where it cannot drop. The move that
            // follows at once decides for the place.
            auto* enter = static_cast<QDragEnterEvent*>(event);
            if (!enter->mimeData()->hasFormat(QLatin1String(kRowsMimeType))) return false;
            enter->acceptProposedAction();
            return true;
        }
        case QEvent::DragMove: {
            auto* drag = static_cast<QDragMoveEvent*>(event);
            if (!drag->mimeData()->hasFormat(QLatin1String(kRowsMimeType))) return false;
            if (accepts(drag))
                drag->acceptProposedAction();
            else
                drag->ignore();
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            if (!drop->mimeData()->hasFormat(QLatin1String(kRowsMimeType))) return false;
            if (accepts(drop)) {
                drop->acceptProposedAction();
                e.applyChange(perform(drop));
            } else {
                drop->ignore();
            }
            return true;
        }
        default:
            return false;
        }
    }

private:
    [[nodiscard]] bool fromTree() const { return m_word == kFromTree; }

    void pressed(const QMouseEvent* event)
    {
        m_pressAt = event->position().toPoint();
        const QModelIndex at = m_view->indexAt(m_pressAt);
        m_armed = event->button() == Qt::LeftButton && at.isValid();
    }

    bool moved(const QMouseEvent* event)
    {
        if (!m_armed || !(event->buttons() & Qt::LeftButton)) return false;
        if ((event->position().toPoint() - m_pressAt).manhattanLength() < QApplication::startDragDistance())
            return false;
        m_armed = false;
        // Also in read-only mode: the tree and the contents list then refuse the drop (accepts),
        // while the bookmark page still takes it.
        auto* mime = new QMimeData;
        mime->setData(QLatin1String(kRowsMimeType), QByteArray(m_word));
        auto* drag = new QDrag(m_view);
        drag->setMimeData(mime);
        drag->exec(Qt::MoveAction);
        return true;
    }

    // What the drop's source view has selected in this window.
    [[nodiscard]] TDragSource source(const QDropEvent* event) const
    {
        const QByteArray word = event->mimeData()->data(QLatin1String(kRowsMimeType));
        TDragSource s;
        if (word == kFromTree) {
            s.FromTree = true;
            s.Node = x.selectedNode();
        } else if (word == kFromContents) {
            const TBrowseSelection selection = e.editingSelection();
            s.ListedNode = selection.Node;
            s.Rows = selection.SelectedItems;
            s.FocusedRow = selection.FocusedItem;
        }
        return s;
    }

    [[nodiscard]] bool accepts(const QDropEvent* event) const
    {
        if (x.ReadOnly) return false;
        const TDragSource s = source(event);
        const QModelIndex at = m_view->indexAt(event->position().toPoint());
        if (fromTree()) return AcceptDropOnNode(s, CatalogTreeModel::nodeAt(at));
        return at.isValid() && AcceptDropOnRow(s, x.Views.Contents->objectAt(at.row()));
    }

    [[nodiscard]] TBrowseChange perform(const QDropEvent* event) const
    {
        const TCatalogGate::TEditLock edit = x.lockForEdit();
        const TDragSource s = source(event);
        const QModelIndex at = m_view->indexAt(event->position().toPoint());
        if (fromTree()) return DropOnNode(x.Browse, s, CatalogTreeModel::nodeAt(at));
        return DropOnRow(x.Browse, s, x.Views.Contents->objectAt(at.row()));
    }

    EditCommands& e;
    WindowContext& x;
    QTreeView* m_view;
    QByteArray m_word;
    QPoint m_pressAt;
    bool m_armed = false;
};

// The line edit that F2 opens over a row's name: Enter or leaving it renames, Esc cancels.
class EditCommands::InPlaceRename : public QObject {
public:
    InPlaceRename(EditCommands& edit, QTreeView* view, CommandPlace place)
        : QObject(view), m_edit(&edit), m_view(view), m_place(place)
    {
        view->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const auto isF2 = [event] {
            const auto* key = static_cast<QKeyEvent*>(event);
            return key->key() == Qt::Key_F2 && key->modifiers() == Qt::NoModifier;
        };
        if (watched == m_view && event->type() == QEvent::ShortcutOverride && isF2()) {
            // The key stays with the view when the name is edited here, else Rename runs.
            m_name = m_edit ? m_edit->nameInPlace(m_place) : std::nullopt;
            if (!m_name) return false;
            event->accept();
            return true;
        }
        if (watched == m_view && event->type() == QEvent::KeyPress && isF2() && m_name) {
            open(*m_name);
            m_name.reset();
            return true;
        }
        if (watched == m_editor && event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            close(false);
            return true;
        }
        if (watched == m_editor && event->type() == QEvent::FocusOut) close(true);
        return QObject::eventFilter(watched, event);
    }

private:
    void open(const std::string& name)
    {
        const QModelIndex row = m_view->currentIndex().siblingAtColumn(0);
        const EditCommands* edit = m_edit.data();
        if (!row.isValid() || !edit) return;
        const bool nameOnly = edit->m_ctx.Options.SelectNameOnly;
        m_view->scrollTo(row);
        m_editor = new QLineEdit(toQ(name), m_view->viewport());
        m_editor->setObjectName(QStringLiteral("edInPlaceName"));
        QRect place = m_view->visualRect(row);
        place.setRight(std::max(place.right(), place.left() + m_view->header()->sectionSize(0)));
        m_editor->setGeometry(place);
        const TTextRange range = NameSelection(name, nameOnly);
        const auto characters = [&](std::size_t from, std::size_t count) {
            return int(toQ(std::string_view(name).substr(from, count)).size());
        };
        m_editor->setSelection(characters(0, range.Start), characters(range.Start, range.Length));
        m_editor->installEventFilter(this);
        connect(m_editor, &QLineEdit::returnPressed, this, [this] { close(true); });
        m_editor->show();
        m_editor->setFocus(Qt::OtherFocusReason);
    }

    void close(bool rename)
    {
        QLineEdit* editor = std::exchange(m_editor, nullptr);
        if (!editor) return;
        editor->removeEventFilter(this);
        editor->setObjectName(QString()); // it lives on until deleted; it is no longer the editor
        const std::string name = toStd(editor->text());
        editor->hide();
        editor->deleteLater();
        m_view->setFocus(Qt::OtherFocusReason);
        if (rename && m_edit) m_edit->renameTo(m_place, name); // the window may be closing
    }

    QPointer<EditCommands> m_edit;
    QTreeView* m_view;
    CommandPlace m_place;
    std::optional<std::string> m_name;
    QLineEdit* m_editor = nullptr;
};

EditCommands::EditCommands(WindowContext& context) : m_ctx(context)
{
    QWidget* w = m_ctx.Window;
    auto& a = m_act;
    a.AddGroup = new Command("actAddGroup", "Add &Group...", "Add Group|Add new group into the catalog",
                             QKeySequence(Qt::Key_F7), "folder-new", w);
    a.Rename = new Command("actRename", "Rename", "Rename|Rename selected item", QKeySequence(Qt::Key_F2),
                           "edit-rename", w);
    a.Remove = new Command("actRemove", "Remove", "Remove|Remove selected item(s) from catalog",
                           QKeySequence(Qt::Key_Delete), "edit-delete", w);
    a.Properties =
        new Command("actProperties", "Properties", "Properties|Show properties for selected object",
                    QKeySequence(Qt::ALT | Qt::Key_Return), "document-properties", w);
    a.Properties->setShortcuts(
        {QKeySequence(Qt::ALT | Qt::Key_Return), QKeySequence(Qt::ALT | Qt::Key_Enter)});
    connect(a.AddGroup, &Command::requested, this, &EditCommands::addGroup);
    connect(a.Rename, &Command::requested, this, &EditCommands::rename);
    connect(a.Remove, &Command::requested, this, &EditCommands::remove);
    connect(a.Properties, &Command::requested, this, &EditCommands::showProperties);

    m_treeButtons = {a.Rename->entry(CommandPlace::Tree, "tbtnTreeRename"),
                     a.Remove->entry(CommandPlace::Tree, "tbtnTreeRemove"),
                     a.Properties->entry(CommandPlace::Tree, "tbtnTreeProperties")};
    m_filesButtons = {a.Rename->entry(CommandPlace::Contents, "tbtnFilesRename"),
                      a.Remove->entry(CommandPlace::Contents, "tbtnFilesRemove"),
                      a.Properties->entry(CommandPlace::Contents, "tbtnFilesProperties")};
    m_resultsButtons = {a.Rename->entry(CommandPlace::Results, "tbtnResultsRename"),
                        a.Remove->entry(CommandPlace::Results, "tbtnResultsRemove"),
                        a.Properties->entry(CommandPlace::Results, "tbtnResultsProperties")};
    connect(&m_ctx, &WindowContext::statesChanged, this, &EditCommands::applyStates);
}

void EditCommands::applyStates(const TCommandStates& s)
{
    const auto buttons = [](const ListButtons& b, const TButtonStates& st) {
        b.Rename->setEnabled(st.Rename);
        b.Remove->setEnabled(st.Remove);
        b.Properties->setEnabled(st.Properties);
    };
    buttons(m_treeButtons, s.TreeButtons);
    buttons(m_filesButtons, s.ContentsButtons);
    buttons(m_resultsButtons, s.ResultsButtons);
    m_act.Rename->setEnabled(s.Rename);
    m_act.Remove->setEnabled(s.Remove);
    m_act.AddGroup->setEnabled(s.Add);
}

void EditCommands::setupDragAndDrop()
{
    new DragDrop(*this, m_ctx.Views.Tree, kFromTree);
    new DragDrop(*this, m_ctx.Views.Files, kFromContents);
}

TBrowseSelection EditCommands::editingSelection() const
{
    const WindowViews& v = m_ctx.Views;
    TBrowseSelection s;
    s.Focus = m_ctx.focusedList();
    s.Node = m_ctx.selectedNode();
    s.FocusedItem = v.Contents->objectAt(v.Files->currentIndex().row());
    QModelIndexList rows = v.Files->selectionModel()->selectedRows();
    std::sort(rows.begin(), rows.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    for (const QModelIndex& row : rows)
        if (PFileObject o = v.Contents->objectAt(row.row())) s.SelectedItems.push_back(o);
    s.FocusedResult = v.Results->currentIndex().isValid() ? v.Results->currentIndex().row() : -1;
    for (const QModelIndex& row : v.Results->selectionModel()->selectedRows())
        s.SelectedResults.push_back(std::size_t(row.row()));
    return s;
}

// The name dialog, with the caption's name preselected without its extension when the option
// says so. Offsets are counted in bytes by the core and in characters by the field.
std::optional<std::string> EditCommands::askNewName(const std::string& initial)
{
    const TTextRange range = NameSelection(initial, m_ctx.Options.SelectNameOnly);
    const auto characters = [&](std::size_t from, std::size_t count) {
        return int(toQ(std::string_view(initial).substr(from, count)).size());
    };
    QString text = toQ(initial);
    if (!prompter().askName(m_ctx.Window, QString(), text, false,
                            {characters(0, range.Start), characters(range.Start, range.Length)}))
        return std::nullopt;
    return toStd(text);
}

void EditCommands::applyChange(const TBrowseChange& change)
{
    const WindowViews& v = m_ctx.Views;
    if (change.Select) m_ctx.selectNode(change.Select);
    if (change.ListChanged || change.TreeChanged) {
        v.Contents->refresh();
        m_ctx.showListing();
    }
    if (change.Focus) {
        for (int row = 0; row < v.Contents->rowCount(); ++row) // O(rows)
            if (v.Contents->objectAt(row) == change.Focus) {
                v.Files->selectionModel()->setCurrentIndex(v.Contents->index(row, 0),
                                                           QItemSelectionModel::ClearAndSelect |
                                                               QItemSelectionModel::Rows);
                break;
            }
    }
    // Comments and captions show in every view, also where no row came or went.
    v.Tree->viewport()->update();
    v.Files->viewport()->update();
    v.Results->viewport()->update();
    m_ctx.scheduleCommandStates();
}

// Add Group, Rename and Remove change the tree: no search may be reading it. Read-only mode
// withholds every change, whatever entry asked for it.
void EditCommands::addGroup()
{
    m_ctx.stopSearch();
    if (m_ctx.ReadOnly) return;
    const auto ask = [this](std::string_view initial) { return askNewName(std::string(initial)); };
    m_ctx.Views.LeftPages->setCurrentIndex(0);
    applyChange(AddGroup(m_ctx.Browse, TargetNode(editingSelection()), ask));
}

void EditCommands::rename(CommandPlace place)
{
    if (place == CommandPlace::Focused) place = placeOf(m_ctx.States.RenameContext);
    m_ctx.stopSearch();
    if (m_ctx.ReadOnly) return;
    const auto ask = [this](std::string_view initial) { return askNewName(std::string(initial)); };
    applyChange(RenameObject(m_ctx.Browse, actionContext(place), editingSelection(),
                             m_ctx.Views.ResultsList->results(), ask));
}

void EditCommands::setupInPlaceRename()
{
    new InPlaceRename(*this, m_ctx.Views.Tree, CommandPlace::Tree);
    new InPlaceRename(*this, m_ctx.Views.Files, CommandPlace::Contents);
}

std::optional<std::string> EditCommands::nameInPlace(CommandPlace place)
{
    // F2 acts on the view it is pressed in, as the view's own Rename button does.
    const TButtonStates& here =
        place == CommandPlace::Tree ? m_ctx.States.TreeButtons : m_ctx.States.ContentsButtons;
    if (!here.Rename || m_ctx.ReadOnly) return std::nullopt;
    const TBrowseSelection s = editingSelection();
    const PFileObject object =
        place == CommandPlace::Tree ? (s.Node ? s.Node->Data : nullptr) : s.FocusedItem;
    if (!object || object->Kind == okGroup) return std::nullopt;
    // The name Rename would offer, asked without renaming anything.
    std::optional<std::string> name;
    RenameObject(m_ctx.Browse, actionContext(place), s, m_ctx.Views.ResultsList->results(),
                 [&name](std::string_view initial) -> std::optional<std::string> {
                     name = std::string(initial);
                     return std::nullopt;
                 });
    return name;
}

void EditCommands::renameTo(CommandPlace place, const std::string& name)
{
    m_ctx.stopSearch();
    if (m_ctx.ReadOnly) return;
    applyChange(RenameObject(m_ctx.Browse, actionContext(place), editingSelection(),
                             m_ctx.Views.ResultsList->results(),
                             [&name](std::string_view) { return std::optional(name); }));
}

void EditCommands::remove(CommandPlace place)
{
    if (place == CommandPlace::Focused) place = placeOf(m_ctx.States.RemoveContext);
    m_ctx.stopSearch();
    if (m_ctx.ReadOnly) return;
    TSearchResults results = m_ctx.Views.ResultsList->results();
    const TBrowseChange change =
        RemoveObjects(m_ctx.Browse, actionContext(place), editingSelection(), results, [this] {
            return prompter().askYesNo(m_ctx.Window, toQ(m_ctx.Messages.Message("STR_CONFIRMDELETION")));
        });
    if (change.ResultsChanged) m_ctx.Views.ResultsList->setResults(std::move(results));
    applyChange(change);
}

namespace {
// The desktop's name for a file's type, by its name.
std::string fileTypeName(std::string_view name)
{
    static const QMimeDatabase types;
    const QMimeType type = types.mimeTypeForFile(toQ(name), QMimeDatabase::MatchExtension);
    return type.isDefault() ? std::string() : toStd(type.comment());
}

QIcon propertiesIcon(const TPropertiesSubject& s)
{
    if (!s.Object) return actionIcon("edit-select-all");
    if (s.Object->IsContainer() && s.Object->Kind != okArchive) return nodeIcon(NodeImage(*s.Object));
    return fileTypeIcon(toQ(s.Object->Name()), fileIcon());
}
} // namespace

void EditCommands::showProperties(CommandPlace place)
{
    if (place == CommandPlace::Focused) place = placeOf(m_ctx.States.PropertiesContext);
    m_ctx.stopSearch();
    const WindowViews& v = m_ctx.Views;
    // Hits of a library search stand for objects of other catalogs, which are not edited here.
    if (actionContext(place) == acResults && v.ResultsList->fromLibrary()) return;
    const TPropertiesSubject subject =
        PropertiesSubject(m_ctx.Browse, actionContext(place), editingSelection(), v.ResultsList->results());
    if (!subject.Object && subject.Objects.empty()) return;
    const TPropertiesView view = DescribeProperties(subject, m_ctx.Messages, m_ctx.ReadOnly, fileTypeName);
    PropertiesDialog dialog(view, propertiesIcon(subject), m_ctx.Window);
    if (dialog.exec() != QDialog::Accepted) return;
    applyChange(ApplyProperties(m_ctx.Browse, subject, view, dialog.edit()));
    // The comments panel shows the comment of the contents list's focused row, else the selected
    // node's.
    const PFileObject row =
        place == CommandPlace::Contents ? v.Contents->objectAt(v.Files->currentIndex().row()) : nullptr;
    const TTreeNode* node = m_ctx.selectedNode();
    m_ctx.showComment(row ? row : node ? node->Data : nullptr);
}

} // namespace dexorin::gui
