/*
 * Checks THistory, the back and forward list of visited paths. Walk replays a script of selections
 * and back or forward steps, recording each place reached as the window does, and the tests
 * compare the resulting entries and current index. Paths are unique ignoring case: revisiting one
 * moves it right after the position instead of cutting off the later entries. Menus, EntryAt,
 * Clear and normalising of old entries are checked separately.
 */
#include "core/browse/History.h"

#include <gtest/gtest.h>

namespace dexorin {
namespace {

using Entries = std::vector<std::string>;

// Steps: a path is selected ("X"), "<" goes back, ">" goes forward. Going back or forward
// selects the node there, which records it again, as the window does.
void Walk(THistory& h, const std::vector<std::string>& steps)
{
    for (const std::string& s : steps) {
        std::optional<std::string> moved;
        if (s == "<")
            moved = h.GoBack();
        else if (s == ">")
            moved = h.GoForward();
        else
            h.Record(s);
        // GoBack and GoForward return the path moved to, which is then recorded like a selection;
        // at either end they return nothing and nothing is recorded.
        if (moved) h.Record(*moved);
    }
}

TEST(History, SequencesKeepLaterEntriesAndMoveRevisitedOnes)
{
    struct Case {
        const char* name;
        std::vector<std::string> steps;
        Entries entries;
        // Index of the current entry in the expected list.
        long index;
    } cases[] = {
        {"first entry", {"A"}, {"A"}, 0},
        {"new places are appended", {"A", "B", "C"}, {"A", "B", "C"}, 2},
        {"going back and elsewhere keeps the forward entries",
         {"A", "B", "C", "<", "<", "D"},
         {"A", "D", "B", "C"},
         1},
        {"forward after that reaches B", {"A", "B", "C", "<", "<", "D", ">"}, {"A", "D", "B", "C"}, 2},
        {"an earlier place moves right after the position", {"A", "B", "C", "A"}, {"B", "C", "A"}, 2},
        {"reselecting the current place changes nothing", {"A", "B", "B"}, {"A", "B"}, 1},
        {"lookups ignore case", {"A", "B", "a"}, {"B", "a"}, 1},
        // A later place two or more positions ahead moves without losing its neighbour.
        {"a later place moves right after the position",
         {"A", "B", "C", "D", "<", "<", "<", "C"},
         {"A", "C", "B", "D"},
         1},
        {"the next place is selected where it is", {"A", "B", "C", "<", "<", "B"}, {"A", "B", "C"}, 1},
        {"back at the start stops", {"A", "<", "<"}, {"A"}, 0},
    };
    for (const Case& c : cases) {
        THistory h;
        Walk(h, c.steps);
        EXPECT_EQ(h.Entries(), c.entries) << c.name;
        EXPECT_EQ(h.Index(), c.index) << c.name;
    }
}

TEST(History, BackAndForwardStatesAndMenus)
{
    THistory h;
    EXPECT_FALSE(h.CanGoBack());
    EXPECT_FALSE(h.CanGoForward());
    EXPECT_TRUE(h.BackMenu().empty());
    EXPECT_TRUE(h.ForwardMenu().empty());
    // Ends at C (index 2), so B and A lie behind and D ahead.
    Walk(h, {"A", "B", "C", "D", "<"});
    EXPECT_TRUE(h.CanGoBack());
    EXPECT_TRUE(h.CanGoForward());
    const auto back = h.BackMenu();
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].Caption, "B"); // nearest first
    EXPECT_EQ(back[1].Caption, "A");
    const auto forward = h.ForwardMenu();
    ASSERT_EQ(forward.size(), 1u);
    EXPECT_EQ(h.EntryAt(forward[0].Position), "D");
    h.Clear();
    // An empty history reports index -1.
    EXPECT_EQ(h.Index(), -1);
    EXPECT_TRUE(h.Entries().empty());
}

TEST(History, OldEntriesAreNormalisedWhenUsed)
{
    // An entry not under the current root is expected back with "My Catalog" in place of its first
    // segment.
    EXPECT_EQ(THistory::Normalised("\x01Old Root\\Disk\\Docs"), "My Catalog\\Disk\\Docs");
    EXPECT_EQ(THistory::Normalised("My Catalog\\Disk"), "My Catalog\\Disk");
    THistory h;
    Walk(h, {"\x01X\\Disk", "My Catalog\\Other"});
    EXPECT_EQ(h.GoBack(), "My Catalog\\Disk");
    EXPECT_EQ(h.Entries()[0], "My Catalog\\Disk"); // stored back in place
}

// Choices come back as positions, so a caption containing & cannot be misread as a menu
// accelerator.
TEST(History, MenuChoiceUsesThePositionSoAmpersandsSurvive)
{
    THistory h;
    Walk(h, {"My Catalog\\Rock & Roll", "My Catalog"});
    const auto back = h.BackMenu();
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(h.EntryAt(back[0].Position), "My Catalog\\Rock & Roll");
    // An out-of-range position gives an empty string.
    EXPECT_EQ(h.EntryAt(99), "");
}

} // namespace
} // namespace dexorin
