#pragma once
// The bookmark page as a flat model over the catalog's "name=path" list: one row per entry in
// list order, the name as text with the bookmark image, the path as the hint. The row under the
// pointer is drawn underlined.

#include <QAbstractListModel>
#include <string>
#include <vector>

namespace dexorin::gui {

class BookmarksModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    // list must outlive the model or be replaced first; nullptr empties the page. The list may
    // change only before a refresh().
    void setList(const std::vector<std::string>* list);
    // The list changed: show it again.
    void refresh();
    // The row under the pointer (-1: none), drawn underlined.
    void setHoveredRow(int row);
    [[nodiscard]] int hoveredRow() const { return m_hovered; }

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;

private:
    const std::vector<std::string>* m_list = nullptr;
    int m_hovered = -1;
};

} // namespace dexorin::gui
