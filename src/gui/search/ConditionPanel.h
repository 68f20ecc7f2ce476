#pragma once
// The condition panel of the Search page: a two-column property grid. Each condition is a
// category row (its caption, always expanded) followed by its value rows, each bound to one field
// of the condition record:
//
//   File Size            Relation (drop-down), Units (drop-down), Value (64-bit number)
//   File Date            Date From, Date To (through the date editor, never typed)
//   Comments             Text
//   File information     Relation (drop-down), Value (text)
//
// The panel owns the condition list; its order is the order of the categories.

#include "core/search/SearchCondition.h"

#include <QPointer>
#include <QTreeWidget>

namespace dexorin {
class TMessageTable;
}

namespace dexorin::gui {

class ConditionPanel : public QTreeWidget {
    Q_OBJECT
public:
    // The field a value row edits; stored in the row's Qt::UserRole.
    enum Field { fRelation = 1, fUnits, fSizeValue, fDateFrom, fDateTo, fText, fInfoValue };

    ConditionPanel(const TMessageTable& messages, QWidget* parent = nullptr);

    [[nodiscard]] const TConditionList& conditions() const { return m_conditions; }
    // Appends condition and its rows under a category captioned caption.
    void addCondition(TSearchCondition condition, const QString& caption);
    // Removes the condition of the selected row (a value row stands for its category). False when
    // no row is selected.
    bool deleteSelected();
    void clearConditions();

    // An edit in progress is written to its condition: the selection moves to the row above the
    // selected one, which closes the editor with its value (nothing happens on the first row).
    // The row above opens no editor of its own, nor the date editor.
    void commitPending();

    // Selects the row delta rows below the current one (above for a negative delta), writing an
    // open editor's value first; nothing happens at either end.
    void step(int delta);

    // The condition a row belongs to (-1 for none), its category row and the field of a value row.
    [[nodiscard]] int conditionOf(const QTreeWidgetItem* row) const;
    [[nodiscard]] static QTreeWidgetItem* categoryOf(QTreeWidgetItem* row);
    [[nodiscard]] static int fieldOf(const QTreeWidgetItem* row);
    // The row of a model index of the panel.
    [[nodiscard]] QTreeWidgetItem* rowAt(const QModelIndex& index) const { return itemFromIndex(index); }
    // The value row of a field in condition i; nullptr when it has none.
    [[nodiscard]] QTreeWidgetItem* valueRow(int condition, Field field) const;

    // Sets a date row's field (the date editor's OK).
    void setDate(QTreeWidgetItem* row, const QString& text);
    // Writes an editor's value into the field of row (the delegate's commit).
    void setField(QTreeWidgetItem* row, const QVariant& value);
    // The value a row's editor starts with: the index of a drop-down, the number or the text.
    [[nodiscard]] QVariant fieldValue(const QTreeWidgetItem* row) const;
    // The texts offered by a drop-down row (relations or units, as the message table names them).
    [[nodiscard]] QStringList choices(const QTreeWidgetItem* row) const;

    // The message table changed (a language was applied): row captions and drop-down texts again.
    void retranslate();

    // The delegate made an editor for a value row.
    void editorOpened(QWidget* editor) { m_editor = editor; }

Q_SIGNALS:
    // A date row was selected: the date editor takes over.
    void dateRowSelected(QTreeWidgetItem* row);
    void conditionsChanged();

protected:
    // Moving to another row writes the open editor's value first: the editor belongs to the
    // value column, which the view does not commit when the current row changes.
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    void rowSelected(QTreeWidgetItem* row);
    void showField(QTreeWidgetItem* row);
    void addValueRow(QTreeWidgetItem* category, const char* captionKey, Field field);
    [[nodiscard]] QString message(const char* key) const;

    const TMessageTable& m_messages;
    TConditionList m_conditions;
    QPointer<QWidget> m_editor;
    bool m_committing = false; // commitPending() is moving the selection
};

} // namespace dexorin::gui
