// The window sections of the English language file against the windows the program builds.

#include "core/settings/LanguageFile.h"
#include "gui/LanguageApplier.h"
#include "tests/gui/GuiFixture.h"

#include <QAbstractButton>
#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>
#include <QTabWidget>
#include <map>

using namespace dexorin;
using namespace dexorin::gui;
using namespace dexorin::gui::test;

namespace {
class LanguageNames : public GuiFixture {};

// The English language file that the build stages beside the executables.
const std::string kEnglish = ProgramFolder() + "Languages/DEXOR_ENG.lng";

// Every text a language can change, by object name.
std::map<std::string, std::string> Texts(const QWidget* window)
{
    // The window title goes under "Caption", the same key the language file uses for it.
    std::map<std::string, std::string> texts{{"Caption", window->windowTitle().toStdString()}};
    for (const QObject* o : window->findChildren<QObject*>()) {
        QString text;
        // Each part of an object's text is joined with "|", so a change in any part shows. A
        // widget's tooltip is appended last; a label "Name" without a tooltip gives "Name|".
        if (auto* a = qobject_cast<const QAction*>(o))
            text = a->text() + "|" + a->toolTip() + "|" + a->statusTip();
        if (auto* m = qobject_cast<const QMenu*>(o)) text = m->title();
        if (auto* l = qobject_cast<const QLabel*>(o)) text = l->text();
        if (auto* t = qobject_cast<const QTabWidget*>(o))
            for (int i = 0; i < t->count(); ++i)
                text += t->tabText(i) + "|";
        if (auto* b = qobject_cast<const QAbstractButton*>(o)) text = b->text();
        if (auto* wdg = qobject_cast<const QWidget*>(o)) text += "|" + wdg->toolTip();
        // Unnamed objects are skipped, because a language file can only address named ones.
        if (!o->objectName().isEmpty()) texts[o->objectName().toStdString()] = text.toStdString();
    }
    return texts;
}
} // namespace

TEST_F(LanguageNames, EveryNameOfTheEnglishFileExistsOnceInItsWindow)
{
    const TLanguageFile english = TLanguageFile::Open(kEnglish, ProgramFolder());
    ASSERT_TRUE(english.HasHeader());
    const auto w = Show();
    // The suffix is removed so that keys such as X_Hint or X_Item3 are checked against the control
    // X.
    const QRegularExpression suffix(QStringLiteral("(_Hint|_Item\\d+|_Tab\\d+|_Section\\d+|_Prefix)$"));
    std::size_t checked = 0;
    for (const std::string& key : english.Ini().Keys("frmMain")) {
        if (key == "Caption") continue;
        const QString name = QString::fromStdString(key).remove(suffix);
        // Exactly one match is required: none means the key names no control, and more than one
        // means the name is not unique.
        EXPECT_EQ(w->findChildren<QObject*>(name).size(), 1) << key;
        ++checked;
    }
    // This guards against the test passing with nothing checked when the frmMain section is
    // missing.
    EXPECT_GT(checked, 0u) << "the file has a frmMain section";
}

// The English file only restates the built-in texts; applying it, twice, changes nothing.
TEST_F(LanguageNames, ApplyingEnglishChangesNothing)
{
    StartOptions start = Start();
    start.LanguageFile = Path("none.lng"); // no file: the built-in texts
    const auto w = Show(start);
    const auto builtIn = Texts(w.get());
    const TLanguageFile english = TLanguageFile::Open(kEnglish, ProgramFolder());
    // English is applied twice, to catch a text that changes again on a second application.
    applyLanguage(w.get(), english);
    applyLanguage(w.get(), english);
    const auto applied = Texts(w.get());
    // at() throws if a named object from the built-in window has no entry after applying.
    for (const auto& [name, text] : builtIn)
        EXPECT_EQ(applied.at(name), text) << name;
}
