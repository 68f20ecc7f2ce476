// The contents list, history and bookmarks in the main window: back and forward, Level Up, Enter
// on a folder, the selection commands, the bookmark questions and a drop on the bookmark page.

#include "gui/Prompter.h"
#include "gui/models/ObjectListModels.h"
#include "tests/core/browse/BrowseFixture.h"
#include "tests/gui/GuiFixture.h"

#include <QApplication>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QTreeView>

using namespace dexorin;
using namespace dexorin::gui;
using namespace dexorin::gui::test;

namespace {

// Answers every question from a script and records what was asked.
class ScriptedPrompter : public Prompter {
public:
    // Installs itself as the global prompter for its lifetime and removes itself when destroyed.
    ScriptedPrompter() { setPrompter(this); }
    ~ScriptedPrompter() override { setPrompter(nullptr); }
    // Copying is deleted, since a second copy would remove the prompter again when it is
    // destroyed.
    ScriptedPrompter(const ScriptedPrompter&) = delete;
    ScriptedPrompter& operator=(const ScriptedPrompter&) = delete;

    // Errors are recorded with an "error:" prefix and never shown.
    void showError(QWidget*, const QString& text) override { Asked.append("error:" + text); }
    bool askYesNo(QWidget*, const QString& text) override
    {
        Asked.append("yesno:" + text);
        return Yes;
    }
    // The proposed text is recorded before it is replaced. With no Name set, the answer is a
    // cancel.
    bool askName(QWidget*, const QString&, QString& text, bool, QPair<int, int>) override
    {
        Asked.append("name:" + text);
        if (!Name) return false;
        text = *Name;
        return true;
    }

    std::optional<QString> Name;
    bool Yes = true;
    QStringList Asked;
};

// Paths use a backslash as separator, the form that FindNodeByPath and TreePath use here.
const char* const kUsb = "My Catalog\\Music\\USB (/media/usb)";
const char* const kRock = "My Catalog\\Music\\USB (/media/usb)\\Rock";

class ContentsWindow : public GuiFixture {
protected:
    std::unique_ptr<MainWindow> Open()
    {
        dexorin::test::TBrowseFixture f;
        dexorin::test::Make(f.Root, "R&B", okGroup);
        // The "R&B" group is added to the root objects after the model's tree was built, so the
        // count passed is one more than that tree holds.
        EXPECT_TRUE(f.Catalog.SaveToFile(Path("music.zkc"), *f.Root, f.Model.Tree.NodeCount() + 1));
        auto w = Show();
        EXPECT_TRUE(w->openCatalog(Path("music.zkc")));
        return w;
    }
    static void Go(MainWindow& w, const char* path)
    {
        w.selectNode(FindNodeByPath(path, '\\', w.browse().Tree));
    }
    static std::string Selected(MainWindow& w) { return TreePath(w.selectedNode()); }
    // Command states are refreshed first so that the action's enabled state matches the current
    // selection. A disabled QAction ignores trigger().
    static void Run(MainWindow& w, const char* action)
    {
        w.updateCommandStates();
        Child<QAction>(&w, action)->trigger();
    }
    static QString CurrentRow(MainWindow& w)
    {
        const QTreeView* files = Child<QTreeView>(&w, "lbFiles");
        const PFileObject o = w.contentsModel()->objectAt(files->currentIndex().row());
        // An empty string means the model has no object at the current row.
        return o ? QString::fromUtf8(ObjectCaption(*o).data(), qsizetype(ObjectCaption(*o).size()))
                 : QString();
    }
};

} // namespace

TEST_F(ContentsWindow, BackAndForwardKeepTheEntriesAfterTheCurrentOne)
{
    const auto w = Open();
    for (const char* place : {"My Catalog\\Music", kUsb, kRock}) // A, B, C
        Go(*w, place);
    // Trace: the history holds Music, USB and Rock, and two Backs return to Music. Going to Win
    // puts it after Music, yet Forward still reaches USB, so the later entries are kept.
    Run(*w, "actBack");
    Run(*w, "actBack");
    EXPECT_EQ(Selected(*w), "My Catalog\\Music");
    Go(*w, "My Catalog\\Win (D:)"); // D
    Run(*w, "actForward");
    EXPECT_EQ(Selected(*w), kUsb);
    Run(*w, "actBack");
    EXPECT_EQ(Selected(*w), "My Catalog\\Win (D:)");

    // The Back menu lists the places behind, nearest first; an "&" shows as itself.
    Go(*w, "My Catalog\\R&B");
    Go(*w, "My Catalog");
    QMenu* menu = Child<QAction>(w.get(), "actBack")->menu();
    Q_EMIT menu->aboutToShow();
    ASSERT_GE(menu->actions().size(), 3);
    // The nearest place is listed first, and its "&" is doubled so the menu does not read it as a
    // shortcut marker.
    EXPECT_EQ(menu->actions().at(0)->text(), "My Catalog\\R&&B");
    EXPECT_EQ(menu->actions().last()->text(), "Clear History");
    menu->actions().at(0)->trigger();
    EXPECT_EQ(Selected(*w), "My Catalog\\R&B");
}

TEST_F(ContentsWindow, LevelUpEnterAndTheSelectionCommands)
{
    const auto w = Open();
    auto* files = Child<QTreeView>(w.get(), "lbFiles");
    Go(*w, kRock);
    Run(*w, "actLevelUp");
    EXPECT_EQ(Selected(*w), kUsb);
    EXPECT_EQ(CurrentRow(*w), "Rock"); // the container just left
    EXPECT_EQ(QApplication::focusWidget(), files);

    // The rows of USB: Rock, Live.zip, notes.txt.
    Run(*w, "actSelectAll");
    EXPECT_EQ(files->selectionModel()->selectedRows().size(), 3);
    EXPECT_EQ(CurrentRow(*w), "Rock");
    Run(*w, "actSelectNone");
    // Select None still keeps the current row selected, so exactly one row remains.
    ASSERT_EQ(files->selectionModel()->selectedRows().size(), 1);
    EXPECT_EQ(files->selectionModel()->selectedRows().at(0), files->currentIndex());
    Run(*w, "actInvertSelection");
    // Inverting 1 selected row out of 3 leaves 2, and the current row is no longer among them.
    EXPECT_EQ(files->selectionModel()->selectedRows().size(), 2);
    EXPECT_FALSE(files->selectionModel()->isRowSelected(files->currentIndex().row(), {}));

    // Enter on a folder opens it, with its first row selected.
    QTest::keyClick(files, Qt::Key_Return);
    EXPECT_EQ(Selected(*w), kRock);
    EXPECT_EQ(CurrentRow(*w), "a.mp3");
    EXPECT_EQ(Child<QLabel>(w.get(), "sbSummary")->text(), "Listed Objects: 2 (300.00 Bytes)");
}

TEST_F(ContentsWindow, BookmarkQuestionsAndADropOfContentsRows)
{
    // The prompter is created before the window, so it is destroyed after the window and stays
    // installed while the window can ask.
    ScriptedPrompter answers;
    const auto w = Open();
    auto* page = Child<QListView>(w.get(), "lvBookmarks");
    auto* tree = Child<QTreeView>(w.get(), "tvFolders");

    Go(*w, kRock);
    // The tree gets focus, so the bookmark is taken from the tree's selected node. Its path is
    // what the tool tip shows.
    tree->setFocus();
    answers.Name = "fav";
    Run(*w, "actAddBookmark");
    ASSERT_EQ(page->model()->rowCount(), 1);
    EXPECT_EQ(page->model()->index(0, 0).data().toString(), "fav");
    EXPECT_EQ(page->model()->index(0, 0).data(Qt::ToolTipRole).toString(), kRock);

    // A name with "=" cannot be kept in the "name=path" list: refused.
    answers.Name = "a=b";
    Run(*w, "actAddBookmark");
    EXPECT_TRUE(answers.Asked.last().startsWith("error:"));
    EXPECT_EQ(page->model()->index(0, 0).data().toString(), "fav");

    // The same place again asks to rename; No keeps the old name.
    answers.Name = "new";
    answers.Yes = false;
    // Yes is false, so the rename question is answered No.
    Run(*w, "actAddBookmark");
    EXPECT_EQ(answers.Asked.last(), "yesno:Link on selected path already exists in your bookmarks list.\n"
                                    "Do you want to rename it from \"fav\" to \"new\"?");
    EXPECT_EQ(page->model()->index(0, 0).data().toString(), "fav");

    // Contents rows dropped on the page bookmark the focused row's container; rows of the tree
    // are not taken.
    Go(*w, kUsb); // its first row, Rock, is current
    answers.Name = "stick";
    answers.Yes = true;
    // Sends a drag enter and then a drop at the page's centre, with the row source named in the
    // mime data. It returns whether the enter was accepted.
    const auto drop = [&](const char* source) {
        QMimeData mime;
        mime.setData(QStringLiteral("application/x-dexorin-rows"), source);
        const QPoint at = page->viewport()->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(page->viewport(), &enter);
        QDropEvent dropped(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(page->viewport(), &dropped);
        return enter.isAccepted();
    };
    const qsizetype asked = answers.Asked.size();
    EXPECT_FALSE(drop("tree"));
    // A drop from the tree is refused before any question is asked, so nothing new is recorded.
    EXPECT_EQ(answers.Asked.size(), asked);
    EXPECT_TRUE(drop("contents"));
    // The proposed name is the current row's caption, Rock. Rock is already bookmarked as "fav",
    // so the rename question follows.
    EXPECT_EQ(answers.Asked.at(asked), "name:Rock");
    EXPECT_EQ(answers.Asked.at(asked + 1),
              "yesno:Link on selected path already exists in your bookmarks list.\n"
              "Do you want to rename it from \"fav\" to \"stick\"?");
    EXPECT_EQ(page->model()->index(0, 0).data().toString(), "stick");

    // Go To by a click selects the node; Remove asks first.
    Go(*w, "My Catalog");
    // The bookmark is made current first, so the click lands on a selected row and goes to its
    // place.
    page->selectionModel()->setCurrentIndex(page->model()->index(0, 0), QItemSelectionModel::ClearAndSelect);
    QTest::mouseClick(page->viewport(), Qt::LeftButton, {},
                      page->visualRect(page->model()->index(0, 0)).center());
    EXPECT_EQ(Selected(*w), kRock);
    Run(*w, "actBookmarksRemove");
    EXPECT_EQ(answers.Asked.last(), "yesno:Do you really want to delete bookmark \"stick\" from catalog?");
    EXPECT_EQ(page->model()->rowCount(), 0);
}

TEST_F(ContentsWindow, EditsAndColumnChangesKeepTheSelectionAndAPressBelowTheRowsKeepsOne)
{
    const auto w = Open();
    auto* files = Child<QTreeView>(w.get(), "lbFiles");
    Go(*w, kUsb); // Rock, Live.zip, notes.txt
    QItemSelectionModel* selection = files->selectionModel();
    // notes.txt is current at row 2, and Live.zip at row 1 is added to the selection.
    selection->setCurrentIndex(files->model()->index(2, 0),
                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    selection->select(files->model()->index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);

    TBrowseChange change;
    const TTreeNode* rock = FindNodeByPath(kRock, '\\', w->browse().Tree);
    // Rock is removed through the core directly. catalogChanged then brings the window up to date,
    // and the two selected rows, now rows 0 and 1, must stay selected.
    ASSERT_TRUE(RemoveFromCatalog(w->browse(), rock->Data, w->selectedNode(), change));
    w->catalogChanged();

    ASSERT_EQ(files->model()->rowCount(), 2);
    EXPECT_EQ(selection->selectedRows().size(), 2);
    EXPECT_EQ(CurrentRow(*w), "notes.txt");
    EXPECT_EQ(Child<QLabel>(w.get(), "sbSummary")->text(), "Listed Objects: 2 (120.00 Bytes)");

    // Hiding a column keeps the selection too.
    Child<QAction>(w.get(), "pmiPluginsExt")->trigger();
    // Hiding Ext takes the header from 5 columns to 4.
    EXPECT_EQ(files->model()->columnCount(), 4);
    EXPECT_EQ(selection->selectedRows().size(), 2);
    EXPECT_EQ(CurrentRow(*w), "notes.txt");

    // The taller list leaves empty space below the two rows. A press 5 pixels above the bottom
    // lands there, and it must leave the current row selected rather than clear the selection.
    files->resize(files->width(), 300);
    QTest::mouseClick(files->viewport(), Qt::LeftButton, {}, QPoint(5, files->viewport()->height() - 5));
    ASSERT_EQ(selection->selectedRows().size(), 1);
    EXPECT_EQ(selection->selectedRows().at(0).row(), files->currentIndex().row());
}
