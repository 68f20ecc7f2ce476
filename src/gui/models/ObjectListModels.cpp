/*
 * Implements the two object lists. ObjectListModel turns a column set and the rows a subclass
 * supplies (rowObject, rowPath, applySort) into table data, and sorts through resort, which wraps
 * applySort in a layout change and moves persistent indexes by the row map applySort returns.
 * ContentsModel copies a container's children and listens to the tree observers, emptying itself
 * before the container's node goes and relisting after changes beneath it through a queued call.
 * ResultsModel holds search results and, for a library search, the batches that own their objects.
 * Icons are looked up lazily: data() queues unknown extensions, and a zero-interval timer fills
 * the cache afterwards.
 */
#include "gui/models/ObjectListModels.h"

#include "core/browse/CatalogTree.h"
#include "core/browse/list/ListSort.h"
#include "core/settings/ColumnLayout.h"
#include "core/settings/MessageTable.h"
#include "core/util/Dates.h"
#include "core/util/Format.h"
#include "gui/QtText.h"
#include "gui/models/ListDelegate.h"
#include "gui/models/StoredColor.h"
#include "gui/platform/Icons.h"

#include <QApplication>
#include <algorithm>

namespace dexorin::gui {

namespace {
std::int32_t kindColor(const TColorOptions& c, TObjectKind kind)
{
    // Any kind not listed, the catalog root among them, takes the Catalog colour.
    switch (kind) {
    case okGroup:
        return c.Group;
    case okDisk:
        return c.Disk;
    case okFolder:
        return c.Folder;
    case okArchive:
        return c.Archive;
    case okFile:
        return c.File;
    default:
        return c.Catalog;
    }
}

bool hasFileIcon(const TFileObject& o)
{
    return o.Kind == okFile || o.Kind == okArchive;
}

// Files and archives show their name without the extension, which has a column of its own.
TSplitName splitCaption(const TFileObject& o)
{
    const std::string_view caption = ObjectCaption(o);
    // Containers keep their whole caption in the Name column, and their Extension cell stays
    // empty.
    if (!hasFileIcon(o)) return {std::string(caption), {}};
    return SplitFileName(caption);
}

QString extensionKey(std::string_view name)
{
    const std::size_t dot = ExtensionDot(name);
    // The key keeps its dot and is lower case: "Photo.JPG" gives ".jpg", so the same type is
    // looked up once whatever its case. A name without a dot gives the empty key, which fetchIcons
    // caches as a null icon.
    return dot == std::string_view::npos ? QString() : toQ(name.substr(dot)).toLower();
}

// Sorts rows in place by key; for each row as it was, its row now.
std::vector<std::uint32_t> sortRows(TObjectList& rows, const std::vector<std::string_view>* paths,
                                    const TMySortType& key, std::vector<std::size_t>* orderOut = nullptr)
{
    // order[new] is the old row; moves is its inverse. With order {2, 0, 1}: moves[2] = 0,
    // moves[0] = 1, moves[1] = 2.
    const std::vector<std::size_t> order = SortOrder(rows, paths, key);
    TObjectList sorted(rows.size());
    std::vector<std::uint32_t> moves(rows.size());
    for (std::size_t row = 0; row < order.size(); ++row) {
        sorted[row] = rows[order[row]];
        moves[order[row]] = std::uint32_t(row);
    }
    rows.swap(sorted);
    if (orderOut) *orderOut = order;
    return moves;
}
} // namespace

ObjectListModel::ObjectListModel(TColumnList list, const TMessageTable& messages, QObject* parent)
    : QAbstractTableModel(parent), m_messages(messages), m_columns(BuildColumnSet(list, messages, {}))
{
    // m_visible must be built before any view asks columnCount, since sections index into it.
    rebuildVisible();
    m_iconTimer.setSingleShot(true);
    // A zero interval makes the timer fire once the event loop runs again, after the rows that
    // asked for icons were painted.
    m_iconTimer.setInterval(0);
    connect(&m_iconTimer, &QTimer::timeout, this, &ObjectListModel::fetchIcons);
}

void ObjectListModel::setColors(const TColorOptions& colors)
{
    m_colors = colors;
    // An empty list emits nothing, as index(-1, …) would be invalid.
    if (rowCount() > 0) Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void ObjectListModel::setLook(const TListViewOptions& look, const QFont& font)
{
    m_look = look;
    m_boldFont = font;
    m_boldFont.setBold(true);
    if (rowCount() > 0) Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void ObjectListModel::rebuildVisible()
{
    m_visible.clear();
    for (std::size_t i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].Visible) m_visible.push_back(i);
}

void ObjectListModel::setColumns(TColumnSet set, const TMySortType& key)
{
    // The key in effect before is kept so that the rows are sorted again only when the sort
    // actually changed.
    const TMySortType before = m_sortKey;
    beginResetModel();
    m_columns = std::move(set);
    m_sortKey = key;
    (void)RebuildHeader(m_columns, m_sortKey);
    rebuildVisible();
    endResetModel();
    // The sort runs after the reset as a layout change of its own, so the persistent indexes left
    // after the reset follow their objects.
    if (m_sortKey != before) resort();
    Q_EMIT columnsChanged();
}

const TMySection* ObjectListModel::columnAt(int section) const
{
    return section >= 0 && std::size_t(section) < m_visible.size()
               ? &m_columns[m_visible[std::size_t(section)]]
               : nullptr;
}

int ObjectListModel::sortSection() const
{
    // The first visible column marked Sorted gives the section; a hidden sort column gives -1.
    for (std::size_t k = 0; k < m_visible.size(); ++k)
        if (m_columns[m_visible[k]].Sorted) return int(k);
    return -1;
}

void ObjectListModel::toggleColumn(int tag, bool checked)
{
    TColumnSet set = m_columns;
    // The Name column can never be toggled; when ToggleColumn reports no change, no reset and no
    // signal happen.
    if (tag == kColumnName || !ToggleColumn(set, tag, checked)) return;
    setColumns(std::move(set), m_sortKey);
}

void ObjectListModel::clickHeader(int section)
{
    // When ClickHeader reports no change, the rows are not sorted again and no signal is emitted.
    if (section < 0 || !ClickHeader(m_columns, std::size_t(section), m_sortKey)) return;
    resort();
    Q_EMIT columnsChanged();
}

void ObjectListModel::setSectionWidth(int section, int width)
{
    if (section < 0 || std::size_t(section) >= m_visible.size()) return;
    // Only the stored width changes: the header already shows it, so no signal is needed.
    m_columns[m_visible[std::size_t(section)]].Width = BoundedColumnWidth(width);
}

void ObjectListModel::resort()
{
    // Persistent indexes still hold the old row numbers when they are read after applySort; moves
    // maps each to its new row in the same column. A persistent index at row 0 with moves[0] = 1
    // ends at row 1. A row outside moves becomes invalid.
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const std::vector<std::uint32_t> moves = applySort(m_sortKey);
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& i : before)
        after.append(std::size_t(i.row()) < moves.size() ? index(int(moves[std::size_t(i.row())]), i.column())
                                                         : QModelIndex());
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

PFileObject ObjectListModel::objectAt(int row) const
{
    return row >= 0 && row < rowCount() ? rowObject(std::size_t(row)) : nullptr;
}

int ObjectListModel::columnCount(const QModelIndex& parent) const
{
    // The list is flat: children of a valid index have no columns.
    return parent.isValid() ? 0 : int(m_visible.size());
}

QVariant ObjectListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    const TMySection* c = columnAt(section);
    if (orientation != Qt::Horizontal || !c) return {};
    // Only the display role has a header text.
    return role == Qt::DisplayRole ? QVariant(toQ(c->Caption)) : QVariant();
}

void ObjectListModel::retitle()
{
    // Built-in columns are captioned in the language of the moment; their keys stay, so the
    // stored layout keeps matching (it is matched by column number as well).
    for (TMySection& c : m_columns)
        if (IsBuiltInColumn(c)) c.Caption = ColumnTitle(c.ColumnId, "", m_messages);
    // Views are told all section titles may have changed; with no visible columns nothing is
    // emitted.
    if (columnCount() > 0) Q_EMIT headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

QVariant ObjectListModel::display(const TFileObject& o, const TMySection& c, int row) const
{
    switch (c.ColumnId) {
    case kColumnName:
        return toQ(splitCaption(o).Base);
    case kColumnExt:
        return toQ(splitCaption(o).Extension);
    case kColumnPath:
        return rowPath(std::size_t(row));
    case kColumnSize:
        // Groups show a fixed marker in place of a size.
        if (o.Kind == okGroup) return QStringLiteral("<GROUP>");
        return toQ(m_look.FormatSize ? SizeText(m_look.SizeFormat, o.Size) : FormatThousands(o.Size));
    case kColumnDate:
        // Stored dates are converted from UTC to local time before being formatted.
        return toQ(FormatDateTime(UtcDateToLocal(o.Date)));
    case kColumnAttributes:
        return toQ(AttributeString(std::uint8_t(o.Attributes)));
    default:
        // Every other column shows an info field by the column's key; objects without an info list
        // show an empty cell.
        return o.HasInfoList() ? toQ(o.InfoValue(c.Key)) : QString();
    }
}

QVariant ObjectListModel::data(const QModelIndex& index, int role) const
{
    const PFileObject o = objectAt(index.row());
    const TMySection* c = columnAt(index.column());
    if (!o || !c) return {};
    // The delegate asks for this role on every cell; only Path answers true, so long paths are cut
    // in the middle and keep their end.
    if (role == kElideMiddleRole) return c->ColumnId == kColumnPath;
    switch (role) {
    case Qt::DisplayRole:
        return display(*o, *c, index.row());
    case Qt::DecorationRole:
        if (c->ColumnId == kColumnName && m_look.ShowIcons) return iconOf(*o);
        return {};
    case Qt::FontRole:
        if (c->ColumnId == kColumnName && m_look.BoldName) return m_boldFont;
        return {};
    case Qt::TextAlignmentRole:
        if (c->ColumnId == kColumnSize) return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    case Qt::ForegroundRole:
        // storedColor may give no colour, and then the text keeps the palette's colour.
        if (m_colors.Enable)
            if (auto color = storedColor(kindColor(m_colors, o->Kind), QApplication::palette()))
                return *color;
        return {};
    default:
        return {};
    }
}

// Containers have the program's own images. Files and archives show the generic image until
// their extension's type icon was looked up, which happens once per extension, after the rows
// were shown: a large folder lists at once.
QIcon ObjectListModel::iconOf(const TFileObject& o) const
{
    // Cached null icons, and extensions still waiting for their lookup, show this generic image.
    const QIcon generic = o.Kind == okArchive ? nodeIcon(niArchive) : fileIcon();
    if (!hasFileIcon(o)) return nodeIcon(NodeImage(o));
    const QString extension = extensionKey(o.Name());
    if (const auto it = m_icons.constFind(extension); it != m_icons.constEnd())
        return it->isNull() ? generic : *it;
    // The pending set and the timer are mutable because data() is const; many rows with the same
    // extension queue it once, and the timer is started only when idle.
    m_pendingIcons.insert(extension);
    if (!m_iconTimer.isActive()) m_iconTimer.start();
    return generic;
}

void ObjectListModel::fetchIcons()
{
    // The empty key is never looked up; any other is asked for by a file name made of "x" and the
    // extension.
    for (const QString& extension : std::as_const(m_pendingIcons))
        m_icons.insert(extension,
                       extension.isEmpty() ? QIcon() : fileTypeIcon(QLatin1String("x") + extension, QIcon()));
    m_pendingIcons.clear();
    // Name, the column with the icons, is always the first.
    if (rowCount() > 0 && columnCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::DecorationRole});
}

// --- ContentsModel

ContentsModel::ContentsModel(const TMessageTable& messages, QObject* parent)
    : ObjectListModel(TColumnList::Contents, messages, parent)
{}

ContentsModel::~ContentsModel()
{
    // The model unsubscribes before it goes, so the browse model never calls a destroyed observer.
    setBrowseModel(nullptr);
}

void ContentsModel::setBrowseModel(TBrowseModel* browse)
{
    // Unsubscribing from the old browse model first means one model never gets the same event
    // twice or from two trees.
    if (m_browse) m_browse->Observers.Unsubscribe(this);
    m_browse = browse;
    if (m_browse) m_browse->Observers.Subscribe(this);
}

void ContentsModel::setContainer(PFileObject container)
{
    // Clearing the flag makes a refresh already queued do nothing, as the list is being built now.
    m_refreshPending = false;
    beginResetModel();
    m_container = container;
    // Only the pointers are copied, so sorting the rows never reorders the catalog's Children.
    takeChildren();
    (void)applySort(sortKey());
    endResetModel();
}

void ContentsModel::refresh()
{
    setContainer(m_container);
}

void ContentsModel::takeChildren()
{
    // A container without a Children list, or none at all, gives an empty list.
    if (m_container && m_container->Children)
        m_rows = *m_container->Children;
    else
        m_rows.clear();
}

int ContentsModel::rowOf(const TFileObject* object) const
{
    const auto it = std::find(m_rows.begin(), m_rows.end(), object);
    return it == m_rows.end() ? -1 : int(it - m_rows.begin());
}

int ContentsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QString ContentsModel::rowPath(std::size_t) const
{
    // Every row has the same Path: that of the listed container.
    return toQ(m_container ? m_container->Path() : std::string_view());
}

std::vector<std::uint32_t> ContentsModel::applySort(const TMySortType& key)
{
    return sortRows(m_rows, nullptr, key);
}

// True when the rows' nodes hold the listed container or one of its ancestors.
bool ContentsModel::listsUnder(const TTreeRows& rows) const
{
    // A null Parent means the rows are top-level nodes, found among the tree's roots.
    const auto& siblings = rows.Parent ? rows.Parent->Children : m_browse->Tree.Roots;
    // Each removed node is compared with the container and every ancestor of it, so removing a
    // parent node also empties the list; rows past the sibling count are skipped.
    for (std::size_t i = rows.First; i <= rows.Last && i < siblings.size(); ++i)
        for (const TFileObject* o = m_container; o; o = o->Parent)
            if (siblings[i]->Data == o) return true;
    return false;
}

void ContentsModel::AboutToRemove(const TTreeRows& rows)
{
    // The list empties while the nodes still exist, so no row is left on an object that is about
    // to go.
    if (m_container && listsUnder(rows)) setContainer(nullptr);
}

// The tree tells of a change among the container's sub-containers while the operation is still
// under way (its Children may not have changed yet), and an operation may tell of several: the
// rows are listed again once, after it. Listing the container anew before then (as the window
// does after an edit) makes that unnecessary.
void ContentsModel::scheduleRefresh(const TTreeNode* parent)
{
    // Only a change directly under the listed container counts; further events of the same
    // operation find the flag set and queue nothing more.
    if (!m_container || !parent || parent->Data != m_container || m_refreshPending) return;
    m_refreshPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The flag is checked again: a setContainer in between already listed the rows and
            // cleared it.
            if (m_refreshPending) refresh();
        },
        Qt::QueuedConnection);
}

void ContentsModel::Removed(const TTreeRows& rows)
{
    scheduleRefresh(rows.Parent);
}

void ContentsModel::Inserted(const TTreeRows& rows)
{
    scheduleRefresh(rows.Parent);
}

void ContentsModel::Moved(const TTreeRows& from, const TTreeNode* to, std::size_t)
{
    // A move touches both its source and its destination, and either may be the listed container.
    scheduleRefresh(from.Parent);
    scheduleRefresh(to);
}

void ContentsModel::AboutToReset()
{
    // Emptied before the tree goes, for the same reason as a removal.
    setContainer(nullptr);
}

// --- ResultsModel

ResultsModel::ResultsModel(const TMessageTable& messages, QObject* parent)
    : ObjectListModel(TColumnList::Results, messages, parent), m_messages(messages)
{}

void ResultsModel::setResults(TSearchResults results)
{
    beginResetModel();
    // The old rows are replaced inside the reset, so views never see them with the new count.
    m_results = std::move(results);
    // The rows of a library search stay while the list is given them back (after an edit);
    // an empty list lets their stand-ins go.
    if (m_results.empty()) {
        m_batches.clear();
        m_batchOf.clear();
    }
    (void)applySort(sortKey());
    endResetModel();
}

int ResultsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_results.size());
}

void ResultsModel::addLibraryBatch(PLibraryBatch batch)
{
    // An empty batch adds no rows, and so does not add the Catalog column either.
    if (!batch || batch->Hits.empty()) return;
    const bool first = m_batches.empty();
    const int from = rowCount();
    // The first batch changes the column count, which needs a reset; later batches are appended at
    // the end and then sorted among the others as a layout change.
    if (first)
        beginResetModel(); // the Catalog column comes with the first rows
    else
        beginInsertRows({}, from, from + int(batch->Hits.size()) - 1);
    // Results of an earlier search go when the first library batch arrives.
    if (first) m_results.Clear();
    // Each object records the index of its batch, which push_back below makes the batch's place in
    // m_batches.
    const int number = int(m_batches.size());
    for (const TLibraryBatch::THit& hit : batch->Hits) {
        m_results.Add(hit.Object, hit.Location);
        m_batchOf.insert(hit.Object, number);
    }
    m_batches.push_back(std::move(batch));
    if (first) {
        (void)applySort(sortKey());
        endResetModel();
    } else {
        endInsertRows();
        resort();
    }
}

void ResultsModel::clearLibrary()
{
    setResults({});
}

std::string ResultsModel::catalogAt(int row) const
{
    const auto it = m_batchOf.constFind(objectAt(row));
    // An object from no batch gives an empty string.
    return it == m_batchOf.cend() ? std::string() : m_batches[std::size_t(*it)]->Catalog;
}

bool ResultsModel::isCatalogColumn(int section) const
{
    // The Catalog column comes right after the base's visible columns: with five of them it is
    // section 5.
    return fromLibrary() && section == ObjectListModel::columnCount();
}

int ResultsModel::columnCount(const QModelIndex& parent) const
{
    // Only the top level has the extra column, and only while library batches are held.
    return ObjectListModel::columnCount(parent) + (parent.isValid() || !fromLibrary() ? 0 : 1);
}

QVariant ResultsModel::data(const QModelIndex& index, int role) const
{
    if (!isCatalogColumn(index.column())) return ObjectListModel::data(index, role);
    const QString path = toQ(catalogAt(index.row()));
    // The cell shows the file name after the last '/', the tip the whole path; a path with no '/'
    // gives lastIndexOf -1 and is shown whole.
    if (role == Qt::DisplayRole) return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    if (role == Qt::ToolTipRole) return path;
    return {};
}

QVariant ResultsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && isCatalogColumn(section))
        return role == Qt::DisplayRole ? QVariant(toQ(m_messages.Message("STR_CATALOGCOLUMN"))) : QVariant();
    return ObjectListModel::headerData(section, orientation, role);
}

QString ResultsModel::rowPath(std::size_t row) const
{
    return toQ(m_results.PathOf(row));
}

std::vector<std::uint32_t> ResultsModel::applySort(const TMySortType& key)
{
    TObjectList objects = m_results.Objects();
    // The paths are held as strings here so the views given to the sort point into storage that
    // outlives it.
    std::vector<std::string> paths(m_results.size());
    std::vector<std::string_view> views(m_results.size());
    for (std::size_t i = 0; i < m_results.size(); ++i)
        views[i] = paths[i] = m_results.PathOf(i);
    std::vector<std::size_t> order;
    std::vector<std::uint32_t> moves = sortRows(objects, &views, key, &order);
    // The results are reordered by the same order as the objects, so each object stays paired with
    // its path; the sorted object copy itself is dropped.
    std::vector<TSearchResult> sorted(order.size());
    for (std::size_t row = 0; row < order.size(); ++row)
        sorted[row] = m_results.Items[order[row]];
    m_results.Items.swap(sorted);
    return moves;
}

} // namespace dexorin::gui
