// What follows the selection: the address label, the information panel and the status summary.

#include "tests/core/browse/BrowseFixture.h"
#include "tests/gui/GuiFixture.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTreeView>

using namespace dexorin;
using namespace dexorin::gui;
using namespace dexorin::gui::test;

namespace {
class Selection : public GuiFixture {};
} // namespace

TEST_F(Selection, AddressCommentAndSummaryFollowTheSelection)
{
    dexorin::test::TBrowseFixture f;
    f.Usb->SetComment("The blue stick");
    f.Notes->SetComment("Shopping list");
    ASSERT_TRUE(f.Catalog.SaveToFile(Path("music.zkc"), *f.Root, f.Model.Tree.NodeCount()));
    const auto w = Show();
    ASSERT_TRUE(w->openCatalog(Path("music.zkc")));
    auto* comments = Child<QPlainTextEdit>(w.get(), "memoComments");
    auto* summary = Child<QLabel>(w.get(), "sbSummary");

    w->selectNode(FindNodeByPath("My Catalog\\Music\\USB (/media/usb)", '\\', w->browse().Tree));
    EXPECT_EQ(Child<QLabel>(w.get(), "lbAddress")->text(), "  My Catalog\\Music\\USB (/media/usb)");
    EXPECT_EQ(comments->toPlainText(), "The blue stick");
    EXPECT_EQ(summary->text(), "Listed Objects: 3 (420.00 Bytes)");

    // The focused row's comment replaces the node's; a row without one empties the panel.
    auto* files = Child<QTreeView>(w.get(), "lbFiles");
    w->updateCommandStates();
    files->setCurrentIndex(files->model()->index(2, 0)); // notes.txt
    EXPECT_EQ(comments->toPlainText(), "Shopping list");
    files->setCurrentIndex(files->model()->index(0, 0)); // Rock
    EXPECT_EQ(comments->toPlainText(), "");

    // The results page before any search.
    Child<QTabWidget>(w.get(), "tcLists")->setCurrentIndex(1);
    EXPECT_EQ(summary->text(), "Search Inactive");
    Child<QTabWidget>(w.get(), "tcLists")->setCurrentIndex(0);
    EXPECT_EQ(summary->text(), "Listed Objects: 3 (420.00 Bytes)");
}

// The panel edits the comment of the object it shows: stored when the selection or the focus
// leaves it, put back by Esc, and withheld in read-only mode.
TEST_F(Selection, CommentsPanelEditsTheShownObjectsComment)
{
    dexorin::test::TBrowseFixture f;
    f.Notes->SetComment("Shopping list");
    ASSERT_TRUE(f.Catalog.SaveToFile(Path("music.zkc"), *f.Root, f.Model.Tree.NodeCount()));
    const auto w = Show();
    ASSERT_TRUE(w->openCatalog(Path("music.zkc")));
    auto* comments = Child<QPlainTextEdit>(w.get(), "memoComments");
    auto* files = Child<QTreeView>(w.get(), "lbFiles");
    TTreeNode* usb = FindNodeByPath("My Catalog\\Music\\USB (/media/usb)", '\\', w->browse().Tree);
    w->selectNode(usb);
    const PFileObject notes = (*usb->Data->Children)[2];
    ASSERT_EQ(notes->Name(), "notes.txt");
    const auto showNotes = [&] {
        files->setCurrentIndex(files->model()->index(2, 0));
        comments->setFocus();
        comments->moveCursor(QTextCursor::End);
    };

    // Typed text waits until another row is shown.
    showNotes();
    EXPECT_FALSE(comments->isReadOnly());
    QTest::keyClicks(comments, " for Monday");
    EXPECT_EQ(notes->Comment(), "Shopping list");
    EXPECT_FALSE(w->browse().Catalog.Modified);
    files->setCurrentIndex(files->model()->index(0, 0));
    EXPECT_EQ(notes->Comment(), "Shopping list for Monday");
    EXPECT_TRUE(w->browse().Catalog.Modified);

    // Esc puts the stored comment back; nothing is stored then.
    showNotes();
    QTest::keyClicks(comments, " and Tuesday");
    QTest::keyClick(comments, Qt::Key_Escape);
    EXPECT_EQ(comments->toPlainText(), "Shopping list for Monday");
    files->setFocus();
    EXPECT_EQ(notes->Comment(), "Shopping list for Monday");

    // The focus leaving the panel stores too.
    showNotes();
    QTest::keyClick(comments, Qt::Key_Exclam);
    files->setFocus();
    EXPECT_EQ(notes->Comment(), "Shopping list for Monday!");

    w->browse().Catalog.Modified = false;
    w->setReadOnly(true);
    showNotes();
    EXPECT_TRUE(comments->isReadOnly());
    QTest::keyClicks(comments, "nope");
    files->setCurrentIndex(files->model()->index(0, 0));
    EXPECT_EQ(notes->Comment(), "Shopping list for Monday!");
    EXPECT_FALSE(w->browse().Catalog.Modified);
}
