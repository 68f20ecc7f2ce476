/*
 * Implements the condition grid: each condition has a bold category row with value rows beneath
 * it. Each value row stores the field it edits in Qt::UserRole and its caption's message key in
 * kCaptionKeyRole. m_conditions runs parallel to the top-level rows, so the top-level index of a
 * row is the index of its condition. ConditionDelegate reads values through fieldValue, writes
 * them through setField, and reports each editor so that currentChanged can commit it when the row
 * changes. Selecting a value row opens its editor at once, while a date row emits dateRowSelected
 * instead.
 */
#include "gui/search/ConditionPanel.h"

#include "core/settings/MessageTable.h"
#include "gui/LanguageApplier.h"
#include "gui/QtText.h"
#include "gui/search/SizeSpinBox.h"

#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyledItemDelegate>

namespace dexorin::gui {

namespace {
// Width of the caption column in pixels; the value column stretches over the rest.
constexpr int kNameWidth = 110;
// Minimum row height the delegate reports; a taller height from the style wins.
constexpr int kRowHeight = 18;
// Holds a value row's caption message key so retranslate can look it up again.
constexpr int kCaptionKeyRole = Qt::UserRole + 1;

// The position in each array is the integer stored in the condition's Relation or Units field; for
// example, entry 2 of kUnitKeys is stored as Units 2.
constexpr const char* kRelationKeys[] = {"RL_MORE", "RL_LESS", "RL_EQUAL", "RL_NOTEQUAL"};
constexpr const char* kUnitKeys[] = {"UN_BYTES", "UN_KBYTES", "UN_MBYTES", "UN_GBYTES"};

// Relation and Units rows are edited with a drop-down and shown by name rather than by number.
bool isChoice(int field)
{
    return field == ConditionPanel::fRelation || field == ConditionPanel::fUnits;
}

// The editors of the value column: a drop-down, the 64-bit number editor or a text box. Date
// rows have none (the date editor window serves them) and neither has the name column.
class ConditionDelegate : public QStyledItemDelegate {
public:
    explicit ConditionDelegate(ConditionPanel* panel) : QStyledItemDelegate(panel), m_panel(panel) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex& index) const override
    {
        const QTreeWidgetItem* row = rowOf(index);
        const int field = ConditionPanel::fieldOf(row);
        // Column 0, category rows (field 0, since they store no field) and date rows get no
        // editor, so the view opens nothing for them.
        if (index.column() != 1 || field == 0 || field == ConditionPanel::fDateFrom ||
            field == ConditionPanel::fDateTo)
            return nullptr;
        QWidget* editor = nullptr;
        if (isChoice(field)) {
            auto* box = new QComboBox(parent);
            // The combo's item index matches the stored integer because choices lists the keys in
            // array order.
            box->addItems(m_panel->choices(row));
            editor = box;
        } else if (field == ConditionPanel::fSizeValue) {
            editor = new SizeSpinBox(parent);
        } else {
            editor = new QLineEdit(parent);
        }
        // Registered with the panel so currentChanged can commit it before the current row moves.
        m_panel->editorOpened(editor);
        return editor;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        // For a row without a condition the value is empty, so the editor starts at index 0,
        // number 0 or empty text.
        const QVariant value = m_panel->fieldValue(rowOf(index));
        if (auto* box = qobject_cast<QComboBox*>(editor))
            box->setCurrentIndex(value.toInt());
        else if (auto* size = qobject_cast<SizeSpinBox*>(editor))
            size->setValue(value.toLongLong());
        else if (auto* line = qobject_cast<QLineEdit*>(editor))
            line->setText(value.toString());
    }

    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override
    {
        QTreeWidgetItem* row = rowOf(index);
        if (auto* box = qobject_cast<QComboBox*>(editor))
            m_panel->setField(row, box->currentIndex());
        else if (auto* size = qobject_cast<SizeSpinBox*>(editor))
            m_panel->setField(row, qlonglong(size->value()));
        else if (auto* line = qobject_cast<QLineEdit*>(editor))
            m_panel->setField(row, line->text());
    }

    // Up and Down move to the row above or below, as in the rest of the grid, instead of changing
    // the value (Alt+Down still opens a drop-down; Page Up and Page Down still step a number).
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            // Alt+Up and Alt+Down go on to the editor; plain Up and Down are consumed once step
            // has moved the row.
            if ((key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) &&
                !(key->modifiers() & Qt::AltModifier)) {
                m_panel->step(key->key() == Qt::Key_Up ? -1 : 1);
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(std::max(size.height(), kRowHeight));
        return size;
    }

private:
    QTreeWidgetItem* rowOf(const QModelIndex& index) const { return m_panel->rowAt(index); }
    ConditionPanel* m_panel;
};
} // namespace

ConditionPanel::ConditionPanel(const TMessageTable& messages, QWidget* parent)
    : QTreeWidget(parent), m_messages(messages)
{
    setObjectName(QStringLiteral("jviSearchOptions"));
    setColumnCount(2);
    setHeaderHidden(true);
    setRootIsDecorated(false);
    setIndentation(0);
    setUniformRowHeights(true);
    setItemsExpandable(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // With NoEditTriggers, editors open only through rowSelected's editItem, never through the
    // view's own triggers.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTextElideMode(Qt::ElideRight);
    auto* delegate = new ConditionDelegate(this);
    setItemDelegate(delegate);
    // An editor the view closed itself (Enter, Esc, focus lost) is not committed again.
    connect(delegate, &QAbstractItemDelegate::closeEditor, this, [this](QWidget* editor) {
        if (m_editor == editor) m_editor = nullptr;
    });
    header()->setStretchLastSection(true);
    header()->resizeSection(0, kNameWidth);
    setProperty(kRuntimeItems, true);
    setAccessibleName(QStringLiteral("Conditions"));
    // Every change of current row, including moves made by step, opens the new row's editor or
    // hands a date row to the date editor.
    connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* row) { rowSelected(row); });
    // A click on the row already selected opens its editor again.
    connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* row) {
        // Clicking the current row again after its editor closed reopens it; a click while an
        // editor is open is ignored.
        if (row == currentItem() && state() != EditingState) rowSelected(row);
    });
}

QString ConditionPanel::message(const char* key) const
{
    return toQ(m_messages.Message(key));
}

void ConditionPanel::addValueRow(QTreeWidgetItem* category, const char* captionKey, Field field)
{
    auto* row = new QTreeWidgetItem(category);
    row->setData(0, Qt::UserRole, int(field));
    row->setData(0, kCaptionKeyRole, QString::fromLatin1(captionKey));
    row->setText(0, message(captionKey));
    // ItemIsEditable is needed for editItem to open the delegate's editor.
    row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
}

void ConditionPanel::addCondition(TSearchCondition condition, const QString& caption)
{
    // Category rows store no field, so fieldOf reads 0 for them and they never get an editor.
    auto* category = new QTreeWidgetItem(this);
    category->setText(0, caption);
    QFont bold = font();
    bold.setBold(true);
    category->setFont(0, bold);
    category->setFirstColumnSpanned(true);
    category->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    switch (condition.Kind) {
    case ckFileSize:
        addValueRow(category, "STR_RELATION", fRelation);
        addValueRow(category, "STR_UNITS", fUnits);
        addValueRow(category, "STR_VALUE", fSizeValue);
        break;
    case ckFileDate:
        addValueRow(category, "STR_DATEFROM", fDateFrom);
        addValueRow(category, "STR_DATETO", fDateTo);
        break;
    case ckComments:
        addValueRow(category, "STR_TEXT", fText);
        break;
    // Any other kind gets a relation and a text value.
    default:
        addValueRow(category, "STR_RELATION", fRelation);
        addValueRow(category, "STR_VALUE", fInfoValue);
        break;
    }
    // Appended as the category becomes the last top-level row, so the two indexes stay equal.
    m_conditions.push_back(std::move(condition));
    category->setExpanded(true);
    // The values are shown only after the condition is stored, since showField reads them through
    // fieldValue.
    for (int i = 0; i < category->childCount(); ++i)
        showField(category->child(i));
    // The panel stays hidden while it holds no condition.
    setVisible(true);
    Q_EMIT conditionsChanged();
}

bool ConditionPanel::deleteSelected()
{
    // A value row stands for its category; the category's top-level index is also the condition's
    // index, which keeps the vector in step with the rows.
    QTreeWidgetItem* category = categoryOf(currentItem());
    if (!category || selectedItems().isEmpty()) return false;
    const int i = indexOfTopLevelItem(category);
    m_conditions.erase(m_conditions.begin() + i);
    // Deleting the category item also deletes its value rows.
    delete category;
    if (topLevelItemCount() == 0) setVisible(false);
    Q_EMIT conditionsChanged();
    return true;
}

void ConditionPanel::clearConditions()
{
    clear();
    m_conditions.clear();
    setVisible(false);
    Q_EMIT conditionsChanged();
}

void ConditionPanel::commitPending()
{
    QTreeWidgetItem* row = currentItem();
    if (!row) return;
    QTreeWidgetItem* above = itemAbove(row);
    if (!above) return;
    // The flag is set only around setCurrentItem, because currentItemChanged, and so rowSelected,
    // runs inside that call.
    m_committing = true;
    setCurrentItem(above);
    m_committing = false;
}

void ConditionPanel::step(int delta)
{
    QTreeWidgetItem* row = currentItem();
    // With no current row, or at either end of the grid, the selection stays where it is.
    QTreeWidgetItem* next = !row ? nullptr : delta < 0 ? itemAbove(row) : itemBelow(row);
    if (!next) return;
    // The grid takes the focus back from the editor before the move closes it.
    setFocus();
    setCurrentItem(next);
}

int ConditionPanel::conditionOf(const QTreeWidgetItem* row) const
{
    // Climbs to the top-level row, whose index is the condition index; for example, the Units row
    // of the second condition gives 1.
    while (row && row->parent())
        row = row->parent();
    return row ? indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(row)) : -1;
}

QTreeWidgetItem* ConditionPanel::categoryOf(QTreeWidgetItem* row)
{
    // A top-level row is its own category, and nullptr stays nullptr.
    return row && row->parent() ? row->parent() : row;
}

int ConditionPanel::fieldOf(const QTreeWidgetItem* row)
{
    return row ? row->data(0, Qt::UserRole).toInt() : 0;
}

QTreeWidgetItem* ConditionPanel::valueRow(int condition, Field field) const
{
    const QTreeWidgetItem* category = topLevelItem(condition);
    // Returns the first child with a matching field; an out-of-range condition gives no category,
    // and so nullptr.
    for (int i = 0; category && i < category->childCount(); ++i)
        if (fieldOf(category->child(i)) == field) return category->child(i);
    return nullptr;
}

QVariant ConditionPanel::fieldValue(const QTreeWidgetItem* row) const
{
    const int i = conditionOf(row);
    // A row whose condition index is outside the vector gets an empty QVariant.
    if (i < 0 || std::size_t(i) >= m_conditions.size()) return {};
    const TSearchCondition& c = m_conditions[std::size_t(i)];
    switch (fieldOf(row)) {
    case fRelation:
        return c.Relation;
    case fUnits:
        return c.Units;
    case fSizeValue:
        return qlonglong(c.Value);
    case fDateFrom:
        return toQ(c.DateFrom);
    case fDateTo:
        return toQ(c.DateTo);
    case fText:
    case fInfoValue:
        return toQ(c.Text);
    default:
        return {};
    }
}

QStringList ConditionPanel::choices(const QTreeWidgetItem* row) const
{
    QStringList texts;
    // Any field other than Relation or Units gets an empty list.
    if (fieldOf(row) == fRelation)
        for (const char* key : kRelationKeys)
            texts << message(key);
    if (fieldOf(row) == fUnits)
        for (const char* key : kUnitKeys)
            texts << message(key);
    return texts;
}

void ConditionPanel::setField(QTreeWidgetItem* row, const QVariant& value)
{
    const int i = conditionOf(row);
    // Rows without a condition and category rows (the default case) change nothing and emit
    // nothing.
    if (i < 0 || std::size_t(i) >= m_conditions.size()) return;
    TSearchCondition& c = m_conditions[std::size_t(i)];
    switch (fieldOf(row)) {
    case fRelation:
        c.Relation = value.toInt();
        break;
    case fUnits:
        c.Units = value.toInt();
        break;
    case fSizeValue:
        c.Value = value.toLongLong();
        break;
    case fDateFrom:
        c.DateFrom = toStd(value.toString());
        break;
    case fDateTo:
        c.DateTo = toStd(value.toString());
        break;
    case fText:
    case fInfoValue:
        c.Text = toStd(value.toString());
        break;
    default:
        return;
    }
    // The value column is redrawn and listeners are told after every write, even when the value is
    // the same.
    showField(row);
    Q_EMIT conditionsChanged();
}

void ConditionPanel::setDate(QTreeWidgetItem* row, const QString& text)
{
    // Only date rows accept text here, so no other field can take a date string.
    if (fieldOf(row) == fDateFrom || fieldOf(row) == fDateTo) setField(row, text);
}

void ConditionPanel::showField(QTreeWidgetItem* row)
{
    const QVariant value = fieldValue(row);
    if (isChoice(fieldOf(row))) {
        const QStringList names = choices(row);
        // A drop-down row shows the translated name of its stored index; an index outside the list
        // shows the bare number, for example Units 7 shows "7".
        const int k = value.toInt();
        row->setText(1, k >= 0 && k < names.size() ? names[k] : QString::number(k));
    } else {
        row->setText(1, value.toString());
    }
}

void ConditionPanel::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    if (QWidget* editor = m_editor.data()) {
        // m_editor is cleared before the commit and close, so this editor is not committed a
        // second time.
        m_editor = nullptr;
        commitData(editor);
        // The editor is committed and closed while the old row is still current, before the base
        // class moves the index.
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
    QTreeWidget::currentChanged(current, previous);
}

void ConditionPanel::rowSelected(QTreeWidgetItem* row)
{
    // During commitPending, the row above only takes the selection.
    if (m_committing) return;
    const int field = fieldOf(row);
    if (field == fDateFrom || field == fDateTo)
        Q_EMIT dateRowSelected(row);
    else if (field != 0)
        editItem(row, 1);
}

void ConditionPanel::retranslate()
{
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem* category = topLevelItem(i);
        for (int k = 0; k < category->childCount(); ++k) {
            QTreeWidgetItem* row = category->child(k);
            // The caption key, stored as Latin-1 text, becomes a C string again for the lookup;
            // showField then renames the drop-down values in the new language.
            row->setText(0, message(row->data(0, kCaptionKeyRole).toString().toLatin1().constData()));
            showField(row);
        }
    }
}

} // namespace dexorin::gui
