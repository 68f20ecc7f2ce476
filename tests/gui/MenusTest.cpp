// The main menu, the operations popup and the keys, in the order and with the shortcuts the
// program documents.

#include "tests/gui/GuiFixture.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusTipEvent>

using namespace dexorin;
using namespace dexorin::gui;
using namespace dexorin::gui::test;

namespace {
// Adds nothing to GuiFixture, so the tests below share its setup under the Menus name.
class Menus : public GuiFixture {};

// Returns an empty string when the file cannot be opened, so a missing settings file reads as
// empty text in the checks below instead of failing here.
std::string ReadFileText(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

// A menu's visible entries: object names, or captions for unnamed entries, "-" for separators.
std::string Entries(const QMenu* menu)
{
    std::string entries;
    for (const QAction* a : menu->actions()) {
        // Hidden actions are skipped, so an entry the window hides does not appear in the expected
        // strings even though it is still in the menu.
        if (!a->isVisible()) continue;
        if (!entries.empty()) entries += ' ';
        // Separators come first, then unnamed entries by caption: the recent catalogs have no
        // object name, so they show as captions such as "&1 a.zkc", with the mnemonic ampersand
        // kept.
        entries += a->isSeparator()            ? "-"
                   : a->objectName().isEmpty() ? a->text().toStdString()
                                               : a->objectName().toStdString();
    }
    return entries;
}
} // namespace

TEST_F(Menus, MainMenuOrder)
{
    const auto w = Show();
    // Each row pairs a menu's object name with its visible entries in order, separators included.
    const struct {
        const char* menu;
        const char* entries;
    } menus[] = {
        {"mmiFile", "actNew actOpen - actSave actSaveAs - actCatalogInfo actLibrary - mmiFileExit"},
        {"mmiActions",
         "actAddGroup - mmiAddVolume actAddFolder actAddFile - actSync mmiRemoveSelected - actRename "
         "mmiShowProperties"},
        {"mmiNavigation",
         "actToTheRoot actLevelUp - actBack actForward - actSelectAll actSelectNone actInvertSelection"},
        {"mmiView", "mmiViewAddressLabel mmiViewInfoPanel mmiViewStatusPanel mmiViewToolPanel - actOptions"},
        {"mmiTools", "mmiToolsReport"}, // network drives are the desktop's business on Linux
        {"mmiHelp", "mmiHelpContents actHelpHomePage - mmiHelpAbout"},
    };
    QStringList titles;
    // Each top-level bar action is taken to open a menu, and that menu's object name stands for
    // it, so the bar's order is checked without depending on translated titles.
    for (const QAction* top : w->menuBar()->actions())
        titles << top->menu()->objectName();
    EXPECT_EQ(titles.join(' ').toStdString(), "mmiFile mmiActions mmiNavigation mmiView mmiTools mmiHelp");
    for (const auto& m : menus)
        EXPECT_EQ(Entries(Child<QMenu>(w.get(), m.menu)), m.entries) << m.menu;
    // Add Volume is the bold default of the Actions menu.
    EXPECT_EQ(Child<QMenu>(w.get(), "mmiActions")->defaultAction(), Child<QAction>(w.get(), "mmiAddVolume"));
    // The caption is compared raw, with its mnemonic ampersand.
    EXPECT_EQ(Child<QAction>(w.get(), "mmiRemoveSelected")->text(), "&Remove Selected");
    EXPECT_EQ(Child<QAction>(w.get(), "mmiAddVolume")->statusTip(), "Add new disk into the catalog");
    // The Add popup uses actAddVolume where the main menu uses mmiAddVolume, so the two menus are
    // checked with different entries.
    EXPECT_EQ(Entries(Child<QMenu>(w.get(), "pmAdd")), "actAddGroup - actAddVolume actAddFolder actAddFile");
}

TEST_F(Menus, Shortcuts)
{
    const auto w = Show();
    // Each row pairs an action's object name with the exact key sequence it must carry.
    const struct {
        const char* action;
        QKeySequence key;
    } keys[] = {
        {"actNew", QKeySequence(Qt::CTRL | Qt::Key_N)},
        {"actOpen", QKeySequence(Qt::CTRL | Qt::Key_O)},
        {"actSave", QKeySequence(Qt::CTRL | Qt::Key_S)},
        {"actSaveAs", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)},
        {"actAddGroup", QKeySequence(Qt::Key_F7)},
        {"actAddVolume", QKeySequence(Qt::Key_F9)},
        {"actAddFolder", QKeySequence(Qt::Key_F10)},
        {"actAddFile", QKeySequence(Qt::Key_F11)},
        {"actSync", QKeySequence(Qt::Key_F5)},
        {"actRename", QKeySequence(Qt::Key_F2)},
        {"actRemove", QKeySequence(Qt::Key_Delete)},
        {"actProperties", QKeySequence(Qt::ALT | Qt::Key_Return)},
        {"actToTheRoot", QKeySequence(Qt::CTRL | Qt::Key_Space)},
        {"actLevelUp", QKeySequence(Qt::CTRL | Qt::Key_Left)},
        {"actBack", QKeySequence(Qt::ALT | Qt::Key_Left)},
        {"actForward", QKeySequence(Qt::ALT | Qt::Key_Right)},
        {"actSelectAll",
         QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Plus))},
        {"actSelectNone",
         QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Minus))},
        {"actInvertSelection",
         QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Asterisk))},
        {"actCloseDateEditor", QKeySequence(Qt::Key_Escape)},
        {"mmiFileExit", QKeySequence(Qt::ALT | Qt::Key_X)},
        {"mmiHelpContents", QKeySequence(Qt::Key_F1)},
    };
    // Every action is looked up by object name, and the name is streamed into the failure message.
    for (const auto& k : keys)
        EXPECT_EQ(Child<QAction>(w.get(), k.action)->shortcut(), k.key) << k.action;
}

// The long part of a hint goes to the first status panel, the short part is the tool tip.
TEST_F(Menus, HintsSplitBetweenToolTipAndStatusPanel)
{
    const auto w = Show();
    QAction* addFolder = Child<QAction>(w.get(), "actAddFolder");
    // The tool tip holds only the short part of the hint.
    EXPECT_EQ(addFolder->toolTip(), "Add Folder");
    // Builds the same status-tip event Qt sends when an action is hovered; sendEvent delivers it
    // at once, so the labels can be read on the next line.
    QStatusTipEvent tip(addFolder->statusTip());
    QApplication::sendEvent(w.get(), &tip);
    EXPECT_EQ(Child<QLabel>(w.get(), "sbHint")->text(), "Add new folder into the catalog");
    // "0 (0.00 Bytes)" is the summary of an empty listing; the hint must not overwrite it.
    EXPECT_EQ(Child<QLabel>(w.get(), "sbSummary")->text(), "Listed Objects: 0 (0.00 Bytes)")
        << "panel 2 keeps its text";
}

// The recent catalogs stand between Catalog Information and Exit, the open one left out, and
// are written back when the window closes.
TEST_F(Menus, RecentCatalogs)
{
    // Runs with ShowRecent on and off, with the same two recent files in the settings each time.
    const struct {
        bool show;
        const char* entries;
    } cases[] = {
        {true,
         "actNew actOpen - actSave actSaveAs - actCatalogInfo actLibrary - &1 a.zkc &2 b.zkc - mmiFileExit"},
        {false, "actNew actOpen - actSave actSaveAs - actCatalogInfo actLibrary - mmiFileExit"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.show);
        // Two recent entries, under keys 0 and 1, are written before each window is built.
        WriteSettings(std::string("[Catalogs]\nShowRecent=") + (c.show ? "1" : "0") +
                      "\n[Recent]\n0=a.zkc\n1=b.zkc\n");
        {
            const auto w = Show();
            EXPECT_EQ(Entries(Child<QMenu>(w.get(), "mmiFile")), c.entries);
            w->close();
        }
        // Key 1 must still hold b.zkc in both cases, so the list is written back even when the
        // menu does not show it.
        EXPECT_EQ(TIniFile::FromText(ReadFileText(SettingsPath())).ReadString("Recent", "1", ""), "b.zkc");
    }
}
