/*
 * Translates a window in place from a language file. applyLanguage sets the caption and font, then
 * hands every named descendant to one Applier, which looks up texts by object name in the window's
 * section. Each kind of object has its own rule: actions, menus, buttons and labels by current
 * text; tabs and combo items through helpers; lists, dialog trees and header sections by index.
 * Hints go through setHint, which splits them into a tooltip and a status tip.
 */
#include "gui/LanguageApplier.h"

#include "core/settings/WindowLanguage.h"
#include "gui/QtText.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>

namespace dexorin::gui {

namespace {
class Applier {
public:
    // m_texts is initialised from m_window, which is declared before it; members initialise in
    // declaration order, so reordering them would break this.
    Applier(const TLanguageFile& language, std::string window)
        : m_language(language), m_window(std::move(window)), m_texts(language.Window(m_window))
    {}

    void apply(QObject* object)
    {
        // m_name is shared state read by text(), applyHint and the item helpers, so it must be set
        // before any of them runs. Objects without a name are left untranslated.
        m_name = toStd(object->objectName());
        if (m_name.empty()) return;
        // Actions return early. Every other object goes through each cast in turn, and any widget
        // also gets its hint applied at the end.
        if (auto* action = qobject_cast<QAction*>(object)) return applyAction(action);
        if (auto* menu = qobject_cast<QMenu*>(object)) menu->setTitle(text(menu->title()));
        if (auto* tabs = qobject_cast<QTabWidget*>(object)) applyTabs(tabs);
        if (auto* button = qobject_cast<QAbstractButton*>(object)) applyButton(button);
        if (auto* label = qobject_cast<QLabel*>(object)) label->setText(text(label->text()));
        if (auto* box = qobject_cast<QGroupBox*>(object)) box->setTitle(text(box->title()));
        // Objects with kRuntimeItems set keep their items untouched; their hint is still applied
        // below.
        if (!object->property(kRuntimeItems).toBool()) applyItems(object);
        if (auto* widget = qobject_cast<QWidget*>(object)) applyHint(widget);
    }

private:
    QString text(const QString& current) const { return toQ(m_texts.Text(m_name, toStd(current))); }

    void applyHint(QObject* object) const
    {
        const std::string current = toStd(object->property(kHintProperty).toString());
        const std::string hint = m_texts.Hint(m_name, current);
        // setHint is called only when the hint differs, so objects with no translated hint keep
        // their tooltips as they are.
        if (hint != current) setHint(object, toQ(hint));
    }

    void applyAction(QAction* action) const
    {
        if (action->isSeparator()) return;
        action->setText(text(action->text()));
        applyHint(action);
    }

    void applyButton(QAbstractButton* button) const
    {
        // A tool button that shows an action takes its texts from the action.
        if (auto* tool = qobject_cast<QToolButton*>(button); tool && tool->defaultAction()) return;
        button->setText(text(button->text()));
    }

    void applyTabs(QTabWidget* tabs) const
    {
        for (int i = 0; i < tabs->count(); ++i)
            tabs->setTabText(
                i, toQ(TabCaption(m_language, m_window, m_name, std::size_t(i), toStd(tabs->tabText(i)))));
    }

    void applyItems(QObject* object) const
    {
        if (auto* combo = qobject_cast<QComboBox*>(object)) return applyCombo(combo);
        if (auto* list = qobject_cast<QListWidget*>(object)) {
            for (int i = 0; i < list->count(); ++i)
                if (auto item = m_texts.Item(m_name, std::size_t(i))) list->item(i)->setText(toQ(*item));
            return;
        }
        if (auto* tree = qobject_cast<QTreeWidget*>(object)) return applyTree(tree);
        if (auto* header = qobject_cast<QHeaderView*>(object); header && header->model())
            for (int i = 0; i < header->count(); ++i) {
                const QString current = header->model()->headerData(i, header->orientation()).toString();
                const std::string section = m_texts.HeaderSection(m_name, std::size_t(i), toStd(current));
                if (section != toStd(current))
                    header->model()->setHeaderData(i, header->orientation(), toQ(section));
            }
    }

    void applyCombo(QComboBox* combo) const
    {
        std::vector<std::string> current;
        for (int i = 0; i < combo->count(); ++i)
            current.push_back(toStd(combo->itemText(i)));
        const auto items = TranslatedComboItems(m_language, m_window, m_name, current);
        // When TranslatedComboItems gives nothing, the combo keeps all its items.
        if (!items) return;
        for (int i = 0; i < combo->count(); ++i)
            combo->setItemText(i, toQ((*items)[std::size_t(i)]));
    }

    // Dialog trees: node i counts every node in tree order.
    void applyTree(QTreeWidget* tree) const
    {
        std::size_t index = 0;
        // index counts every item in pre-order, whether or not it gets a text. For example, the
        // second child of the first top-level node has index 2.
        for (QTreeWidgetItemIterator it(tree); *it; ++it, ++index)
            if (auto item = m_texts.Item(m_name, index)) (*it)->setText(0, toQ(*item));
    }

    const TLanguageFile& m_language;
    std::string m_window;
    TWindowTexts m_texts;
    std::string m_name;
};
} // namespace

void setHint(QObject* object, const QString& hint)
{
    object->setProperty(kHintProperty, hint);
    // The whole hint is kept in the property, so the next applyHint compares against it rather
    // than against the split parts.
    const THintParts parts = SplitHint(toStd(hint));
    if (auto* action = qobject_cast<QAction*>(object)) {
        action->setToolTip(toQ(parts.Short));
        action->setStatusTip(toQ(parts.Long));
    } else if (auto* widget = qobject_cast<QWidget*>(object)) {
        widget->setToolTip(toQ(parts.Short));
        widget->setStatusTip(toQ(parts.Long));
    }
}

void applyLanguage(QWidget* window, const TLanguageFile& language, const QFont* dialogFont)
{
    const std::string section = toStd(window->objectName());
    window->setWindowTitle(toQ(language.Window(section).Caption(toStd(window->windowTitle()))));
    if (dialogFont) window->setFont(*dialogFont);
    Applier applier(language, section);
    // The main window's tree is data, never translated; dialog trees are (applyTree).
    const bool mainWindow = section == "frmMain";
    for (QObject* object : window->findChildren<QObject*>()) {
        // Only frmMain skips its QTreeWidgets; the trees of any other window go through applyTree.
        if (mainWindow && qobject_cast<QTreeWidget*>(object)) continue;
        applier.apply(object);
    }
}

} // namespace dexorin::gui
