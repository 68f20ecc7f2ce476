#pragma once
// The two object lists of the main window as flat models: the contents of the selected container
// and the search results. Rows refer to catalog objects, never copy them. The columns here are the
// fixed first ones; the configurable column sets replace them.

#include "browse/BrowseModel.h"
#include "settings/ProgramOptions.h"

#include <QAbstractTableModel>

namespace dexorin {
class TMessageTable;
}

namespace dexorin::gui {

class ObjectListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    ObjectListModel(const TMessageTable& messages, QObject* parent);

    void setColors(const TColorOptions& colors);
    // The object of a row; nullptr outside the rows.
    [[nodiscard]] virtual PFileObject objectAt(int row) const = 0;

    [[nodiscard]] int columnCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The column titles follow the message table, which a language change replaces.
    void retitle() { Q_EMIT headerDataChanged(Qt::Horizontal, 0, columnCount() - 1); }

protected:
    [[nodiscard]] virtual QString pathOf(int row) const = 0;

private:
    const TMessageTable& m_messages;
    TColorOptions m_colors;
};

// The children of one container, in their Children order.
class ContentsModel : public ObjectListModel {
    Q_OBJECT
public:
    using ObjectListModel::ObjectListModel;

    // container may be nullptr (an empty list). Its Children must not change without a refresh().
    void setContainer(PFileObject container);
    void refresh();
    [[nodiscard]] PFileObject container() const { return m_container; }
    [[nodiscard]] PFileObject objectAt(int row) const override;
    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;

protected:
    [[nodiscard]] QString pathOf(int row) const override;

private:
    PFileObject m_container = nullptr;
};

// The rows of the last search: each found object with the tree path it was found in.
class ResultsModel : public ObjectListModel {
    Q_OBJECT
public:
    using ObjectListModel::ObjectListModel;

    void setResults(TSearchResults results);
    [[nodiscard]] const TSearchResults& results() const { return m_results; }
    [[nodiscard]] PFileObject objectAt(int row) const override;
    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;

protected:
    [[nodiscard]] QString pathOf(int row) const override;

private:
    TSearchResults m_results;
};

} // namespace dexorin::gui
