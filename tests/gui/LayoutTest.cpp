#include "core/settings/SettingsFile.h"
#include "tests/gui/GuiFixture.h"

#include <QAction>
#include <QMenu>
#include <QTabWidget>

using namespace dexorin;
using namespace dexorin::gui;
using namespace dexorin::gui::test;

namespace {
class Layout : public GuiFixture {};
} // namespace

// The stored layout opens as stored, except a minimised window, which opens normal (it would
// otherwise start invisible), and everything written back at close reads back the same.
TEST_F(Layout, StoredLayoutRoundTrips)
{
    const struct {
        int state;
        bool maximised;
    } cases[] = {{0, false}, {1, false}, {2, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        WriteSettings("[General]\nTopLeftX=40\nTopLeftY=30\nWidth=720\nHeight=530\nInfoHeight=150\nState=" +
                      std::to_string(c.state) + "\n[Interface]\nSaveLayout=1\n");
        TWindowLayout shown;
        {
            const auto w = Show();
            EXPECT_FALSE(w->isMinimized());
            EXPECT_EQ(w->isMaximized(), c.maximised);
            shown = w->currentLayout();
            w->close();
        }
        EXPECT_EQ(shown.Width, 720);
        EXPECT_EQ(shown.Height, 530);
        EXPECT_EQ(shown.InfoHeight, 150);
        EXPECT_EQ(shown.State, c.maximised ? 2 : 0);
        const TWindowLayout saved = ReadWindowLayout(ReadSettingsFile(SettingsPath()), {});
        EXPECT_EQ(saved, shown);
    }
}

TEST_F(Layout, WithoutSaveLayoutTheDesignedSizeStaysAndIsStillWritten)
{
    WriteSettings("[General]\nWidth=900\nHeight=700\nState=2\n[Interface]\nSaveLayout=0\n");
    {
        const auto w = Show();
        EXPECT_FALSE(w->isMaximized());
        EXPECT_EQ(w->size(), QSize(680, 476));
        w->close();
    }
    const TIniFile saved = ReadSettingsFile(SettingsPath());
    EXPECT_EQ(saved.ReadInteger("General", "Width", 0), 680);
    EXPECT_EQ(saved.ReadInteger("General", "State", -1), 0);
    EXPECT_FALSE(saved.ReadBool("Interface", "SaveLayout", true));
}

// The View menu's toggles show and hide their panels, and their states are written at close.
TEST_F(Layout, PanelsFollowTheOptionsAndTheViewMenu)
{
    WriteSettings("[Interface]\nToolbar=0\nStatusBar=0\n");
    {
        const auto w = Show();
        EXPECT_FALSE(Child<QWidget>(w.get(), "tbMain")->isVisible());
        EXPECT_FALSE(Child<QWidget>(w.get(), "sbMain")->isVisible());
        EXPECT_FALSE(Child<QAction>(w.get(), "mmiViewToolPanel")->isChecked());
        Child<QAction>(w.get(), "mmiViewToolPanel")->trigger();
        Child<QAction>(w.get(), "mmiViewInfoPanel")->trigger();
        EXPECT_TRUE(Child<QWidget>(w.get(), "tbMain")->isVisible());
        EXPECT_FALSE(Child<QWidget>(w.get(), "tcInfo")->isVisible());
        w->close();
    }
    const TIniFile saved = ReadSettingsFile(SettingsPath());
    EXPECT_TRUE(saved.ReadBool("Interface", "Toolbar", false));
    EXPECT_FALSE(saved.ReadBool("Interface", "InfoPanel", true));
    EXPECT_FALSE(saved.ReadBool("Interface", "StatusBar", true));
    EXPECT_TRUE(saved.ReadBool("Interface", "AddressLabel", false));
}

// Right-clicking a tab bar hides and shows its tabs; the first always stays.
TEST_F(Layout, TabVisibilityMenus)
{
    const auto w = Show();
    auto* left = Child<QTabWidget>(w.get(), "tcLeft");
    EXPECT_FALSE(Child<QAction>(w.get(), "pmiTabBrowse")->isEnabled());
    Child<QAction>(w.get(), "pmiTabSearch")->trigger();
    EXPECT_FALSE(left->isTabVisible(1));
    EXPECT_TRUE(left->isTabVisible(2));
    Child<QAction>(w.get(), "pmiTabSearch")->trigger();
    EXPECT_TRUE(left->isTabVisible(1));
    Child<QAction>(w.get(), "pmiTabSearchResults")->trigger();
    EXPECT_FALSE(Child<QTabWidget>(w.get(), "tcLists")->isTabVisible(1));
}
