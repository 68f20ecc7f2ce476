#include "models/ObjectListModels.h"

#include "QtText.h"
#include "browse/CatalogTree.h"
#include "models/StoredColor.h"
#include "platform/Icons.h"
#include "settings/MessageTable.h"
#include "util/Dates.h"
#include "util/Format.h"

#include <QApplication>

namespace dexorin::gui {

namespace {
enum Column { colName, colSize, colDate, colPath, columnCount };
constexpr const char* kTitleKeys[] = {"STR_NAME", "STR_SIZE", "STR_DATE", "STR_PATH"};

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
} // namespace

ObjectListModel::ObjectListModel(const TMessageTable& messages, QObject* parent)
    : QAbstractTableModel(parent), m_messages(messages)
{}

void ObjectListModel::setColors(const TColorOptions& colors)
{
    m_colors = colors;
    if (rowCount() > 0) Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

int ObjectListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : Column::columnCount;
}

QVariant ObjectListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= Column::columnCount)
        return {};
    return toQ(m_messages.Message(kTitleKeys[section]));
}

QVariant ObjectListModel::data(const QModelIndex& index, int role) const
{
    const PFileObject o = objectAt(index.row());
    if (!o) return {};
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case colName:
            return toQ(ObjectCaption(*o));
        case colSize:
            return toQ(FormatThousands(o->Size));
        case colDate:
            return toQ(FormatDateTime(o->Date));
        case colPath:
            return pathOf(index.row());
        default:
            return {};
        }
    }
    if (role == Qt::DecorationRole && index.column() == colName) {
        if (o->Kind == okFile) return fileTypeIcon(toQ(o->Name()), fileIcon());
        if (o->Kind == okArchive) return fileTypeIcon(toQ(o->Name()), nodeIcon(niArchive));
        return nodeIcon(NodeImage(*o));
    }
    if (role == Qt::TextAlignmentRole && index.column() == colSize)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    if (role == Qt::ForegroundRole && m_colors.Enable)
        if (auto color = storedColor(kindColor(m_colors, o->Kind), QApplication::palette())) return *color;
    return {};
}

void ContentsModel::setContainer(PFileObject container)
{
    beginResetModel();
    m_container = container;
    endResetModel();
}

void ContentsModel::refresh()
{
    beginResetModel();
    endResetModel();
}

PFileObject ContentsModel::objectAt(int row) const
{
    if (!m_container || row < 0 || std::size_t(row) >= m_container->ChildCount()) return nullptr;
    return (*m_container->Children)[std::size_t(row)];
}

int ContentsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !m_container ? 0 : int(m_container->ChildCount());
}

QString ContentsModel::pathOf(int) const
{
    return toQ(m_container ? m_container->Path() : std::string_view());
}

void ResultsModel::setResults(TSearchResults results)
{
    beginResetModel();
    m_results = std::move(results);
    endResetModel();
}

PFileObject ResultsModel::objectAt(int row) const
{
    return row >= 0 && std::size_t(row) < m_results.size() ? m_results.Object(std::size_t(row)) : nullptr;
}

int ResultsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_results.size());
}

QString ResultsModel::pathOf(int row) const
{
    return toQ(m_results.PathOf(std::size_t(row)));
}

} // namespace dexorin::gui
