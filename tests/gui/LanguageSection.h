#pragma once
// The check every translated window passes: its section of the English language file names only
// controls the window has, each once, and applying that file to the window, already in English,
// changes no text.

#include "core/settings/LanguageFile.h"
#include "gui/LanguageApplier.h"
#include "tests/gui/GuiFixture.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace dexorin::gui::test {

// The English language file of the build tree.
inline TLanguageFile EnglishLanguage()
{
    return TLanguageFile::Open(ProgramFolder() + "Languages/DEXOR_ENG.lng", ProgramFolder());
}

// Every text a language can change in a window: its title, button and label texts, group titles,
// tab titles, and the items of lists, drop-downs and trees.
inline QStringList WindowTexts(const QWidget* window)
{
    QStringList texts{window->windowTitle()};
    for (const QObject* o : window->findChildren<QObject*>()) {
        if (auto* b = qobject_cast<const QAbstractButton*>(o)) texts << b->text();
        if (auto* l = qobject_cast<const QLabel*>(o)) texts << l->text();
        if (auto* g = qobject_cast<const QGroupBox*>(o)) texts << g->title();
        if (auto* t = qobject_cast<const QTabWidget*>(o))
            for (int i = 0; i < t->count(); ++i)
                texts << t->tabText(i);
        if (auto* c = qobject_cast<const QComboBox*>(o))
            for (int i = 0; i < c->count(); ++i)
                texts << c->itemText(i);
        if (auto* l = qobject_cast<const QListWidget*>(o))
            for (int i = 0; i < l->count(); ++i)
                texts << l->item(i)->text();
        if (auto* t = qobject_cast<const QTreeWidget*>(o))
            for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(t)); *it; ++it)
                texts << (*it)->text(0);
    }
    return texts;
}

// The window's section (named after its object name) against the window; see the top of the file.
inline void ExpectLanguageSectionMatches(QWidget* window, const TLanguageFile& english)
{
    const std::string section = window->objectName().toStdString();
    SCOPED_TRACE(section);
    const std::vector<std::string> keys = english.Ini().Keys(section);
    EXPECT_FALSE(keys.empty());
    // Keys of list items, tabs, hints and prefixes name the control they belong to.
    const QRegularExpression suffix(QStringLiteral("(_Hint|_Item\\d+|_Tab\\d+|_Section\\d+|_Prefix)$"));
    for (const std::string& key : keys) {
        if (key == "Caption") continue;
        EXPECT_EQ(window->findChildren<QObject*>(QString::fromStdString(key).remove(suffix)).size(), 1)
            << key;
    }
    const QStringList builtIn = WindowTexts(window);
    applyLanguage(window, english);
    EXPECT_EQ(WindowTexts(window), builtIn);
}

} // namespace dexorin::gui::test
