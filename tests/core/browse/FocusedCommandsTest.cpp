#include "core/browse/FocusedCommands.h"

#include "tests/core/browse/BrowseFixture.h"

#include <gtest/gtest.h>

using namespace dexorin;
using dexorin::test::TBrowseFixture;

// The tree selection allows renaming (a folder is selected), the contents list is empty and the
// results list has rows: the idle update aims the menu entries at the tree, F2 in the results must
// not rename the folder.
TEST(FocusedCommands, KeysActOnTheFocusedResults)
{
    TBrowseFixture f;
    TCommandInput in;
    in.Node = f.Node(f.Photos);
    in.ResultsCount = 2;
    for (const bool readOnly : {false, true}) {
        in.ReadOnly = readOnly;
        in.Focus = TFocus::Results;
        TCommandStates s = IdleUpdate(in, {});
        AimAtFocusedResults(s, in.Focus);
        EXPECT_EQ(s.RenameContext, acResults);
        EXPECT_EQ(s.RemoveContext, acResults);
        EXPECT_EQ(s.Rename, !readOnly);
        EXPECT_EQ(s.Remove, !readOnly);

        in.Focus = TFocus::Tree;
        const TCommandStates before = IdleUpdate(in, {});
        TCommandStates after = before;
        AimAtFocusedResults(after, in.Focus);
        EXPECT_EQ(after, before) << "only the results focus changes anything";
    }
    in.ReadOnly = false;
    in.Focus = TFocus::Results;
    in.ResultsCount = 0;
    TCommandStates s = IdleUpdate(in, {});
    AimAtFocusedResults(s, in.Focus);
    EXPECT_FALSE(s.Rename) << "an empty results list offers nothing to rename";
}
