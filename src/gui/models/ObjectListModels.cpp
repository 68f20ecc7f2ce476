#include "models/ObjectListModels.h"

#include "QtText.h"
#include "browse/CatalogTree.h"
#include "browse/list/ListSort.h"
#include "models/StoredColor.h"
#include "platform/Icons.h"
#include "settings/ColumnLayout.h"
#include "settings/MessageTable.h"
#include "util/Dates.h"
#include "util/Format.h"

#include <QApplication>
#include <numeric>

namespace dexorin::gui {

namespace {
std::int32_t kindColor(const TColorOptions& c, TObjectKind kind)
{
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
    if (!hasFileIcon(o)) return {std::string(caption), {}};
    const std::size_t dot = caption.rfind('.');
    if (dot == std::string_view::npos) return {std::string(caption), {}};
    return {std::string(caption.substr(0, dot)), std::string(caption.substr(dot + 1))};
}

QString extensionKey(std::string_view name)
{
    const std::size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? QString() : toQ(name.substr(dot)).toLower();
}

// For each old row its new row, from the old and new row-to-source maps.
std::vector<std::uint32_t> rowMoves(const std::vector<std::uint32_t>& before,
                                    const std::vector<std::uint32_t>& after)
{
    std::vector<std::uint32_t> rowOfSource(after.size());
    for (std::size_t row = 0; row < after.size(); ++row)
        rowOfSource[after[row]] = std::uint32_t(row);
    std::vector<std::uint32_t> moves(before.size());
    for (std::size_t row = 0; row < before.size(); ++row)
        moves[row] = before[row] < rowOfSource.size() ? rowOfSource[before[row]] : std::uint32_t(row);
    return moves;
}
} // namespace

ObjectListModel::ObjectListModel(TColumnList list, const TMessageTable& messages, QObject* parent)
    : QAbstractTableModel(parent), m_messages(messages), m_columns(BuildColumnSet(list, messages, {}))
{
    rebuildVisible();
    m_iconTimer.setSingleShot(true);
    m_iconTimer.setInterval(0);
    connect(&m_iconTimer, &QTimer::timeout, this, &ObjectListModel::fetchIcons);
}

void ObjectListModel::setColors(const TColorOptions& colors)
{
    m_colors = colors;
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
    const TMySortType before = m_sortKey;
    beginResetModel();
    m_columns = std::move(set);
    m_sortKey = key;
    (void)RebuildHeader(m_columns, m_sortKey);
    rebuildVisible();
    endResetModel();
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
    for (std::size_t k = 0; k < m_visible.size(); ++k)
        if (m_columns[m_visible[k]].Sorted) return int(k);
    return -1;
}

void ObjectListModel::toggleColumn(int tag, bool checked)
{
    TColumnSet set = m_columns;
    if (tag == kColumnName || !ToggleColumn(set, tag, checked)) return;
    setColumns(std::move(set), m_sortKey);
}

void ObjectListModel::clickHeader(int section)
{
    if (section < 0 || !ClickHeader(m_columns, std::size_t(section), m_sortKey)) return;
    resort();
    Q_EMIT columnsChanged();
}

void ObjectListModel::setSectionWidth(int section, int width)
{
    if (section < 0 || std::size_t(section) >= m_visible.size()) return;
    m_columns[m_visible[std::size_t(section)]].Width = BoundedColumnWidth(width);
}

void ObjectListModel::relist()
{
    beginResetModel();
    (void)applySort(m_sortKey);
    endResetModel();
}

void ObjectListModel::resort()
{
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
    if (row < 0 || row >= rowCount()) return nullptr;
    const std::size_t position = sourceOf(row);
    return position < sourceCount() ? sourceObject(position) : nullptr;
}

int ObjectListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_visible.size());
}

QVariant ObjectListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    const TMySection* c = columnAt(section);
    if (orientation != Qt::Horizontal || !c) return {};
    return role == Qt::DisplayRole ? QVariant(toQ(c->Caption)) : QVariant();
}

void ObjectListModel::retitle()
{
    // Built-in columns are captioned in the language of the moment; their keys stay, so the
    // stored layout keeps matching (it is matched by column number as well).
    for (TMySection& c : m_columns)
        if (IsBuiltInColumn(c)) c.Caption = ColumnTitle(c.ColumnId, "", m_messages);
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
        return sourcePath(sourceOf(row));
    case kColumnSize:
        if (o.Kind == okGroup) return QStringLiteral("<GROUP>");
        return toQ(m_look.FormatSize ? SizeText(m_look.SizeFormat, o.Size) : FormatThousands(o.Size));
    case kColumnDate:
        return toQ(FormatDateTime(UtcDateToLocal(o.Date)));
    case kColumnAttributes:
        return toQ(AttributeString(std::uint8_t(o.Attributes)));
    default:
        return o.HasInfoList() ? toQ(o.InfoValue(c.Key)) : QString();
    }
}

QVariant ObjectListModel::data(const QModelIndex& index, int role) const
{
    const PFileObject o = objectAt(index.row());
    const TMySection* c = columnAt(index.column());
    if (!o || !c) return {};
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
    const QIcon generic = o.Kind == okArchive ? nodeIcon(niArchive) : fileIcon();
    if (!hasFileIcon(o)) return nodeIcon(NodeImage(o));
    const QString extension = extensionKey(o.Name());
    if (const auto it = m_icons.constFind(extension); it != m_icons.constEnd())
        return it->isNull() ? generic : *it;
    m_pendingIcons.insert(extension);
    if (!m_iconTimer.isActive()) m_iconTimer.start();
    return generic;
}

void ObjectListModel::fetchIcons()
{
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
    setBrowseModel(nullptr);
}

void ContentsModel::setBrowseModel(TBrowseModel* browse)
{
    if (m_browse) m_browse->Observers.Unsubscribe(this);
    m_browse = browse;
    if (m_browse) m_browse->Observers.Subscribe(this);
}

void ContentsModel::setContainer(PFileObject container)
{
    m_refreshPending = false;
    beginResetModel();
    m_container = container;
    (void)applySort(sortKey());
    endResetModel();
}

void ContentsModel::refresh()
{
    m_refreshPending = false;
    relist();
}

int ContentsModel::rowOf(const TFileObject* object) const
{
    for (int row = 0; row < rowCount(); ++row)
        if (objectAt(row) == object) return row;
    return -1;
}

int ContentsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_order.size());
}

std::size_t ContentsModel::sourceCount() const
{
    return m_container ? m_container->ChildCount() : 0;
}

PFileObject ContentsModel::sourceObject(std::size_t position) const
{
    return (*m_container->Children)[position];
}

QString ContentsModel::sourcePath(std::size_t) const
{
    return toQ(m_container ? m_container->Path() : std::string_view());
}

std::vector<std::uint32_t> ContentsModel::applySort(const TMySortType& key)
{
    std::vector<std::uint32_t> order;
    if (m_container && m_container->Children) {
        const std::vector<std::size_t> sorted = SortOrder(*m_container->Children, nullptr, key);
        order.assign(sorted.begin(), sorted.end());
    }
    std::vector<std::uint32_t> moves = rowMoves(m_order, order);
    m_order = std::move(order);
    return moves;
}

// True when the rows' nodes hold the listed container or one of its ancestors.
bool ContentsModel::listsUnder(const TTreeRows& rows) const
{
    const auto& siblings = rows.Parent ? rows.Parent->Children : m_browse->Tree.Roots;
    for (std::size_t i = rows.First; i <= rows.Last && i < siblings.size(); ++i)
        for (const TFileObject* o = m_container; o; o = o->Parent)
            if (siblings[i]->Data == o) return true;
    return false;
}

void ContentsModel::AboutToRemove(const TTreeRows& rows)
{
    if (m_container && listsUnder(rows)) setContainer(nullptr);
}

// The tree tells of a change among the container's sub-containers while the operation is still
// under way (its Children may not have changed yet), and an operation may tell of several: the
// rows are listed again once, after it. Listing the container anew before then (as the window
// does after an edit) makes that unnecessary.
void ContentsModel::scheduleRefresh(const TTreeNode* parent)
{
    if (!m_container || !parent || parent->Data != m_container || m_refreshPending) return;
    m_refreshPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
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
    scheduleRefresh(from.Parent);
    scheduleRefresh(to);
}

void ContentsModel::AboutToReset()
{
    setContainer(nullptr);
}

// --- ResultsModel

ResultsModel::ResultsModel(const TMessageTable& messages, QObject* parent)
    : ObjectListModel(TColumnList::Results, messages, parent)
{}

void ResultsModel::setResults(TSearchResults results)
{
    beginResetModel();
    m_results = std::move(results);
    (void)applySort(sortKey());
    endResetModel();
}

PFileObject ResultsModel::sourceObject(std::size_t position) const
{
    return m_results.Object(position);
}

int ResultsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_results.size());
}

QString ResultsModel::sourcePath(std::size_t position) const
{
    return position < m_results.size() ? toQ(m_results.PathOf(position)) : QString();
}

std::vector<std::uint32_t> ResultsModel::applySort(const TMySortType& key)
{
    const TObjectList objects = m_results.Objects();
    std::vector<std::string> paths(m_results.size());
    std::vector<std::string_view> views(m_results.size());
    for (std::size_t i = 0; i < m_results.size(); ++i)
        views[i] = paths[i] = m_results.PathOf(i);
    const std::vector<std::size_t> order = SortOrder(objects, &views, key);
    std::vector<TSearchResult> sorted(order.size());
    std::vector<std::uint32_t> moves(order.size());
    for (std::size_t row = 0; row < order.size(); ++row) {
        sorted[row] = m_results.Items[order[row]];
        moves[order[row]] = std::uint32_t(row);
    }
    m_results.Items.swap(sorted);
    return moves;
}

} // namespace dexorin::gui
