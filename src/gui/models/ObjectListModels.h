#pragma once
// The two object lists of the main window as flat models: the contents of the selected container
// and the search results. Rows refer to catalog objects, never copy them.
//
// The shared base shows the visible columns of a column set, sorts the rows by the set's sort key
// (the core's SortOrder: containers first, 64-bit sizes) and keeps selections and the current row
// on the same objects across a sort (persistent indexes follow their objects). File-type icons
// are looked up once per extension, after the rows that need them were first shown.
//
// Each model sorts its own list of rows, so a row number is always a position in it. The contents
// model keeps the listed objects in a vector of its own (8 bytes a row) and never reorders the
// catalog's Children: its rows stay on their objects while the catalog changes under them, until
// the container is listed again. The results model sorts results() itself.

#include "core/browse/BrowseModel.h"
#include "core/settings/Columns.h"
#include "core/settings/ProgramOptions.h"
#include "gui/library/LibrarySearch.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QFont>
#include <QHash>
#include <QIcon>
#include <QSet>
#include <QTimer>
#include <cstdint>
#include <optional>
#include <vector>

namespace dexorin {
class TMessageTable;
}

namespace dexorin::gui {

class ObjectListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Starts with list's built-in column set, sorted by name.
    ObjectListModel(TColumnList list, const TMessageTable& messages, QObject* parent);

    // --- look
    void setColors(const TColorOptions& colors);
    // Icons, bold names and the size format of the list's options; font is the list's font, of
    // which bold names take the bold form. (Stripes and grid are the view's and the delegate's.)
    void setLook(const TListViewOptions& look, const QFont& font);
    [[nodiscard]] const TListViewOptions& look() const { return m_look; }

    // --- columns
    // Shows set's visible columns, sorted by key; a sorted column that is hidden gives the sort
    // to Name. Emits columnsChanged.
    void setColumns(TColumnSet set, const TMySortType& key);
    [[nodiscard]] const TColumnSet& columns() const { return m_columns; }
    [[nodiscard]] const TMySortType& sortKey() const { return m_sortKey; }
    // The column shown in section (a model column); nullptr outside.
    [[nodiscard]] const TMySection* columnAt(int section) const;
    // The section that shows the sort column and the direction; -1 when it is not shown.
    [[nodiscard]] int sortSection() const;
    // A column-menu item: see ToggleColumn. Emits columnsChanged when a column changed.
    void toggleColumn(int tag, bool checked);
    // A header click: the column of section becomes the sort column (again: reversed) and the
    // rows are sorted, keeping selection and current row on their objects.
    void clickHeader(int section);
    // The user dragged a section edge: remembered (bounded) as the column's width.
    void setSectionWidth(int section, int width);

    // --- rows
    // The object of a row; nullptr outside the rows.
    [[nodiscard]] PFileObject objectAt(int row) const;

    [[nodiscard]] int columnCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The built-in column titles follow the message table, which a language change replaces.
    void retitle();

Q_SIGNALS:
    // The visible columns, their widths or the sort column changed: the header follows.
    void columnsChanged();

protected:
    // The object and the Path text of a row within rowCount().
    [[nodiscard]] virtual PFileObject rowObject(std::size_t row) const = 0;
    [[nodiscard]] virtual QString rowPath(std::size_t row) const = 0;
    // Sorts the rows by key and gives, for each row as it was, its row now.
    virtual std::vector<std::uint32_t> applySort(const TMySortType& key) = 0;

    // Sorts the rows again as a layout change, so views keep selection and current row.
    void resort();

private:
    void rebuildVisible();
    [[nodiscard]] QVariant display(const TFileObject& o, const TMySection& c, int row) const;
    [[nodiscard]] QIcon iconOf(const TFileObject& o) const;
    void fetchIcons();

    const TMessageTable& m_messages;
    TColorOptions m_colors;
    TListViewOptions m_look;
    QFont m_boldFont;
    TColumnSet m_columns;
    TMySortType m_sortKey;
    std::vector<std::size_t> m_visible; // section -> index into m_columns

    // File-type icons by lower-case extension (with its dot); a null icon means "none found".
    QHash<QString, QIcon> m_icons;
    mutable QSet<QString> m_pendingIcons;
    mutable QTimer m_iconTimer;
};

// The children of one container.
class ContentsModel : public ObjectListModel, private ITreeObserver {
    Q_OBJECT
public:
    ContentsModel(const TMessageTable& messages, QObject* parent);
    ~ContentsModel() override;
    ContentsModel(const ContentsModel&) = delete;
    ContentsModel& operator=(const ContentsModel&) = delete;

    // Follows browse's tree so that a listed container never outlives its place in the tree:
    // removing it (or the whole tree) empties the list before the nodes go, and a change among
    // its sub-containers lists it again soon after (queued). browse may be nullptr; it must
    // outlive the model.
    void setBrowseModel(TBrowseModel* browse);
    // container may be nullptr (an empty list). Its Children must not change without a refresh().
    void setContainer(PFileObject container);
    void refresh();
    [[nodiscard]] PFileObject container() const { return m_container; }
    // The row of object, -1 when it is not listed. O(rows).
    [[nodiscard]] int rowOf(const TFileObject* object) const;
    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;

protected:
    [[nodiscard]] PFileObject rowObject(std::size_t row) const override { return m_rows[row]; }
    [[nodiscard]] QString rowPath(std::size_t row) const override;
    std::vector<std::uint32_t> applySort(const TMySortType& key) override;

private:
    void takeChildren();
    [[nodiscard]] bool listsUnder(const TTreeRows& rows) const;
    void scheduleRefresh(const TTreeNode* parent);
    void AboutToRemove(const TTreeRows& rows) override;
    void Removed(const TTreeRows& rows) override;
    void Inserted(const TTreeRows& rows) override;
    void Moved(const TTreeRows& from, const TTreeNode* to, std::size_t toRow) override;
    void AboutToReset() override;

    TBrowseModel* m_browse = nullptr;
    PFileObject m_container = nullptr;
    TObjectList m_rows; // the container's children as listed, in row order
    bool m_refreshPending = false;
};

// The rows of the last search: each found object with the tree path it was found in.
//
// A search of the library fills the list with the hits of other catalogs, batch by batch: their
// objects are stand-ins the batches own (kept here as long as their rows), and a last column,
// Catalog, names the file each was found in.
class ResultsModel : public ObjectListModel {
    Q_OBJECT
public:
    ResultsModel(const TMessageTable& messages, QObject* parent);

    // The rows, sorted by the list's sort key.
    void setResults(TSearchResults results);
    [[nodiscard]] const TSearchResults& results() const { return m_results; }
    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;

    // --- rows of a library search
    // Adds the hits of one catalog, the rows sorted again (selection and current row kept).
    void addLibraryBatch(PLibraryBatch batch);
    // Empties the list and drops the Catalog column.
    void clearLibrary();
    [[nodiscard]] bool fromLibrary() const { return !m_batches.empty(); }
    // The catalog file of a row of a library search; empty otherwise.
    [[nodiscard]] std::string catalogAt(int row) const;

    [[nodiscard]] int columnCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

protected:
    [[nodiscard]] PFileObject rowObject(std::size_t row) const override { return m_results.Object(row); }
    [[nodiscard]] QString rowPath(std::size_t row) const override;
    std::vector<std::uint32_t> applySort(const TMySortType& key) override;

private:
    [[nodiscard]] bool isCatalogColumn(int section) const;

    TSearchResults m_results;
    const TMessageTable& m_messages;
    std::vector<PLibraryBatch> m_batches;
    QHash<const TFileObject*, int> m_batchOf; // a stand-in's batch
};

} // namespace dexorin::gui
