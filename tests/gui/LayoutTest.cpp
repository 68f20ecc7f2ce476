/*
 * Checks how the main window restores, places and writes back its layout, and how its panel and
 * tab toggles behave. Most tests write a settings file with WriteSettings, open a window with
 * Show(), inspect it, close it, and then read back what the close wrote to SettingsPath(). The
 * WindowPlacement test needs no window: it calls placeOnScreens and firstStartGeometry directly
 * with fixed screen rectangles.
 */
#include "core/settings/SettingsFile.h"
#include "gui/main/WindowPlacement.h"
#include "tests/gui/GuiFixture.h"

#include <QAction>
#include <QMenu>
#include <QScreen>
#include <QTabWidget>

using namespace dexorin;
using namespace dexorin::gui;
using namespace dexorin::gui::test;

namespace {
// Adds nothing to GuiFixture; it only groups the layout tests under one name.
class Layout : public GuiFixture {};
} // namespace

// The stored layout opens as stored, except a minimised window, which opens normal (it would
// otherwise start invisible), and everything written back at close reads back the same.
TEST_F(Layout, StoredLayoutRoundTrips)
{
    // State 0 and 1 both open normal and are written back as 0; only State 2 opens maximised and
    // stays 2.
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
            // The inner scope destroys the window after close, so the file is read only once the
            // window is gone.
            const auto w = Show();
            EXPECT_FALSE(w->isMinimized());
            EXPECT_EQ(w->isMaximized(), c.maximised);
            // Taken while the window is shown, so it can be compared field by field with what
            // close wrote.
            shown = w->currentLayout();
            w->close();
        }
        EXPECT_EQ(shown.Width, 720);
        EXPECT_EQ(shown.Height, 530);
        EXPECT_EQ(shown.InfoHeight, 150);
        EXPECT_EQ(shown.State, c.maximised ? 2 : 0);
        // The empty second argument is the default layout; the comparison relies on
        // TWindowLayout's operator==.
        const TWindowLayout saved = ReadWindowLayout(ReadSettingsFile(SettingsPath()), {});
        EXPECT_EQ(saved, shown);
    }
}

// A stored place from another monitor or scale ends fully on the nearest of today's screens.
TEST(WindowPlacement, StoredPlaceMovesOntoTheNearestScreen)
{
    // The second screen starts at x=1920. Across both: 1500..2300 has 420 pixels on the first
    // screen and 380 on the second, so it moves onto the first at 1920-800=1120. Far right: it is
    // pushed back to 3200-800=2400.
    const QList<QRect> screens{QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
    const struct {
        const char* what;
        QRect wanted, placed;
    } cases[] = {
        {"inside stays", QRect(100, 100, 800, 600), QRect(100, 100, 800, 600)},
        {"on the second screen stays", QRect(2000, 50, 800, 600), QRect(2000, 50, 800, 600)},
        {"across both goes to the larger share", QRect(1500, 0, 800, 600), QRect(1120, 0, 800, 600)},
        {"far right goes to the second", QRect(9000, 300, 800, 600), QRect(2400, 300, 800, 600)},
        {"above and left goes to the first", QRect(-5000, -900, 800, 600), QRect(0, 0, 800, 600)},
        {"too large shrinks", QRect(-100, -100, 4000, 3000), QRect(0, 0, 1920, 1080)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(placeOnScreens(c.wanted, screens), c.placed);
    }
    // With no screens the wanted rectangle comes back unchanged.
    EXPECT_EQ(placeOnScreens(QRect(5, 5, 10, 10), {}), QRect(5, 5, 10, 10));
    // 1280x720 is two thirds of each side of 1920x1080, centred at ((1920-1280)/2, (1080-720)/2).
    // On 800x600 the designed 680x476 is kept and centred at (60, 62).
    EXPECT_EQ(firstStartGeometry(QRect(0, 0, 1920, 1080), QSize(680, 476)), QRect(320, 180, 1280, 720));
    EXPECT_EQ(firstStartGeometry(QRect(0, 0, 800, 600), QSize(680, 476)), QRect(60, 62, 680, 476));
}

TEST_F(Layout, StoredPlaceOffScreenOpensOnScreen)
{
    // No SaveLayout key is written, yet the stored 700x500 is expected below, unlike with
    // SaveLayout=0 in the next test.
    WriteSettings("[General]\nTopLeftX=5000\nTopLeftY=-3000\nWidth=700\nHeight=500\n");
    const auto w = Show();
    const QRect area = w->screen()->availableGeometry();
    const QRect frame = w->frameGeometry();
    EXPECT_TRUE(area.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                                      << frame.height() << " on " << area.width() << "x" << area.height();
    EXPECT_EQ(w->size(), QSize(700, 500));
}

TEST_F(Layout, WithoutSaveLayoutTheDesignedSizeStaysAndIsStillWritten)
{
    // The stored 900x700 and maximised state are ignored; close still writes the designed size,
    // State 0, and SaveLayout false.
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
    // InfoPanel and AddressLabel are left out, so they start at their defaults. The close is
    // expected to write AddressLabel as true all the same.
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
    // Each default passed to ReadBool is the opposite of the expected value, so a key missing from
    // the file fails the check.
    EXPECT_TRUE(saved.ReadBool("Interface", "Toolbar", false));
    EXPECT_FALSE(saved.ReadBool("Interface", "InfoPanel", true));
    EXPECT_FALSE(saved.ReadBool("Interface", "StatusBar", true));
    EXPECT_TRUE(saved.ReadBool("Interface", "AddressLabel", false));
}

// Right-clicking a tab bar hides and shows its tabs; the first always stays.
TEST_F(Layout, TabVisibilityMenus)
{
    // The first tab's entry is disabled. Each pmiTabSearch trigger toggles only tab 1 of tcLeft,
    // and pmiTabSearchResults acts on tab 1 of tcLists.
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
