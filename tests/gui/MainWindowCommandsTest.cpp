// The enabled states of the main window's commands for every kind of object, every focused
// control and read-only mode, as the window shows them.

#include "gui/models/CatalogTreeModel.h"
#include "gui/models/ObjectListModels.h"
#include "tests/core/browse/BrowseFixture.h"
#include "tests/gui/GuiFixture.h"
#include "tests/gui/Wait.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QMenu>
#include <QSignalSpy>
#include <QTreeView>

using namespace dexorin;
using namespace dexorin::gui;
using namespace dexorin::gui::test;

namespace {
// The fixture catalog (see BrowseFixture.h) saved and opened in a window.
class MainWindowCommands : public GuiFixture {
protected:
    void SetUp() override
    {
        dexorin::test::TBrowseFixture f;
        const std::string path = Path("fixture.zkc");
        ASSERT_TRUE(f.Catalog.SaveToFile(path, *f.Root, f.Model.Tree.NodeCount()));
        w = Show();
        ASSERT_TRUE(w->openCatalog(path));
        tree = Child<QTreeView>(w.get(), "tvFolders");
        files = Child<QTreeView>(w.get(), "lbFiles");
        results = Child<QTreeView>(w.get(), "lbResults");
    }

    PFileObject Object(const char* treePath, const char* item = nullptr) const
    {
        TTreeNode* node = FindNodeByPath(treePath, '\\', w->browse().Tree);
        EXPECT_NE(node, nullptr) << treePath;
        if (!item) return node->Data;
        for (PFileObject o : *node->Data->Children)
            if (ObjectCaption(*o) == item) return o;
        ADD_FAILURE() << item;
        return nullptr;
    }

    // Focuses the place and gives it the object: the tree selects the object's node, the
    // contents list selects its container and focuses its row, the results list shows it alone.
    void Focus(TFocus focus, PFileObject object)
    {
        if (focus == TFocus::Tree) {
            w->selectNode(FindNodeOfObject(w->browse().Tree, object));
            tree->setFocus();
        } else if (focus == TFocus::Contents) {
            w->selectNode(FindNodeOfObject(w->browse().Tree, object->Parent));
            w->updateCommandStates(); // the list is enabled once it has rows
            files->setCurrentIndex(files->model()->index(int(IndexInParent(object)), 0));
            files->setFocus();
        } else {
            w->resultsModel()->setResults({{object, "My Catalog"}});
            w->updateCommandStates();
            results->setCurrentIndex(results->model()->index(0, 0));
            results->setFocus();
        }
        w->updateCommandStates();
    }

    [[nodiscard]] bool Enabled(const char* action) const
    {
        return Child<QAction>(w.get(), action)->isEnabled();
    }

    // The visible popup entries, as letters: A add, S sync, O open in the file manager, E execute,
    // R rename and remove, P properties, B add to bookmarks.
    std::string Popup(QWidget* view)
    {
        auto* list = static_cast<QTreeView*>(view);
        const QPoint at = list->visualRect(list->currentIndex()).center();
        Q_EMIT list->customContextMenuRequested(at);
        auto* menu = Child<QMenu>(w.get(), "pmOperations");
        const QList<QAction*> entries = menu->actions();
        menu->hide();
        std::string shown;
        const auto visible = [&](int i) { return entries[i]->isVisible(); };
        if (visible(0)) shown += 'A';
        if (visible(6)) shown += 'S';
        if (visible(8)) shown += 'O';
        if (visible(9)) shown += 'E';
        if (visible(11)) shown += 'R';
        if (visible(13)) shown += 'P';
        if (visible(15)) shown += 'B';
        return shown;
    }

    std::unique_ptr<MainWindow> w;
    QTreeView* tree = nullptr;
    QTreeView* files = nullptr;
    QTreeView* results = nullptr;
};
} // namespace

TEST_F(MainWindowCommands, TableOfObjectsFocusAndReadOnly)
{
    const struct {
        const char* path;
        const char* item; // a row of the container at path; nullptr: the container itself
        TFocus focus;
        bool add, sync; // add commands, Synchronize (full access; read-only turns both off)
        const char* popup;
    } cases[] = {
        {"My Catalog", nullptr, TFocus::Tree, true, false, "APB"},
        {"My Catalog\\Music", nullptr, TFocus::Tree, true, false, "ARPB"},
        {"My Catalog\\Music\\USB (/media/usb)", nullptr, TFocus::Tree, false, true, "SORPB"},
        {"My Catalog\\Music\\USB (/media/usb)\\Rock", nullptr, TFocus::Tree, false, true, "SORPB"},
        {"My Catalog\\Music\\USB (/media/usb)\\Live.zip", nullptr, TFocus::Tree, false, true, "SORPB"},
        {"My Catalog", "Music", TFocus::Contents, true, false, "ARPB"},
        {"My Catalog\\Music", "USB (/media/usb)", TFocus::Contents, false, true, "SORPB"},
        {"My Catalog\\Music\\USB (/media/usb)", "Rock", TFocus::Contents, false, true, "SORPB"},
        {"My Catalog\\Music\\USB (/media/usb)", "Live.zip", TFocus::Contents, false, true, "SORPB"},
        {"My Catalog\\Music\\USB (/media/usb)", "notes.txt", TFocus::Contents, false, true, "SOERP"},
        {"My Catalog\\Music\\USB (/media/usb)\\Live.zip", "live.mp3", TFocus::Contents, false, false, "RP"},
        {"My Catalog\\Music\\USB (/media/usb)", "notes.txt", TFocus::Results, false, false, "RP"},
        {"My Catalog\\Music\\USB (/media/usb)", "Rock", TFocus::Results, false, false, "RPB"},
        {"My Catalog", "Music", TFocus::Results, false, false, "RPB"},
    };
    for (const bool readOnly : {false, true}) {
        w->setReadOnly(readOnly);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.path) + " / " + (c.item ? c.item : "-") + " focus " +
                         std::to_string(int(c.focus)) + (readOnly ? " read-only" : ""));
            w->resultsModel()->setResults({});
            Focus(TFocus::Tree, Object("My Catalog")); // a known state before each case
            const PFileObject object = Object(c.path, c.item);
            Focus(c.focus, object);
            const TCommandStates& s = w->commandStates();
            if (c.focus != TFocus::Results) { // the results leave the add and sync states alone
                for (const char* add : {"actAddGroup", "actAddVolume", "actAddFolder", "actAddFile"})
                    EXPECT_EQ(Enabled(add), c.add && !readOnly) << add;
                EXPECT_EQ(Enabled("actSync"), c.sync && !readOnly);
            }
            // The tree's own buttons never rename or remove the catalog root (selected for the results).
            const TFileObject* selected = c.focus == TFocus::Tree       ? object
                                          : c.focus == TFocus::Contents ? object->Parent
                                                                        : Object("My Catalog");
            EXPECT_EQ(Enabled("tbtnTreeRename"), !readOnly && selected->Kind != okCatalog);
            EXPECT_EQ(Enabled("tbtnTreeRemove"), !readOnly && selected->Kind != okCatalog);
            // Every container here has rows, and F2 and Del act on the focused list, the results
            // included; never in read-only mode.
            EXPECT_EQ(Enabled("actRename"), !readOnly);
            EXPECT_EQ(Enabled("actRemove"), !readOnly);
            EXPECT_EQ(s.PropertiesContext, c.focus == TFocus::Tree       ? acTree
                                           : c.focus == TFocus::Contents ? acContents
                                                                         : acResults);
            if (c.focus == TFocus::Results) {
                EXPECT_EQ(s.RenameContext, acResults);
                EXPECT_EQ(s.RemoveContext, acResults);
                EXPECT_TRUE(Enabled("actLocateInCatalog"));
            }
            std::string popup = c.popup;
            if (readOnly) std::erase_if(popup, [](char e) { return e == 'A' || e == 'S' || e == 'R'; });
            QWidget* view = c.focus == TFocus::Tree       ? static_cast<QWidget*>(tree)
                            : c.focus == TFocus::Contents ? files
                                                          : results;
            EXPECT_EQ(Popup(view), popup);
        }
    }
}

TEST_F(MainWindowCommands, SaveFollowsModifiedAndReadOnly)
{
    EXPECT_FALSE(Enabled("actSave"));
    w->browse().Catalog.Modified = true;
    w->scheduleCommandStates();
    WAIT_TRUE(Enabled("actSave"));
    w->setReadOnly(true);
    WAIT_TRUE(!Enabled("actSave"));
}

// Requests from many sources within one turn of the event loop give one update.
TEST_F(MainWindowCommands, UpdatesAreCoalesced)
{
    QSignalSpy updates(w.get(), &MainWindow::commandStatesUpdated);
    for (int i = 0; i < 10; ++i)
        w->scheduleCommandStates();
    WAIT_EQ(updates.count(), 1);
    QTest::qWait(50);
    EXPECT_EQ(updates.count(), 1) << "no timer keeps running";
}

TEST_F(MainWindowCommands, NavigationAndHistory)
{
    EXPECT_FALSE(Enabled("actToTheRoot"));
    EXPECT_FALSE(Enabled("actBack"));
    Focus(TFocus::Tree, Object("My Catalog\\Music\\USB (/media/usb)\\Rock"));
    EXPECT_TRUE(Enabled("actToTheRoot"));
    EXPECT_TRUE(Enabled("actLevelUp"));
    EXPECT_TRUE(Enabled("actBack"));
    Child<QAction>(w.get(), "actLevelUp")->trigger();
    EXPECT_EQ(w->selectedNode()->Text, "USB (/media/usb)");
    Child<QAction>(w.get(), "actBack")->trigger();
    EXPECT_EQ(w->selectedNode()->Text, "Rock");
    w->updateCommandStates();
    EXPECT_TRUE(Enabled("actForward"));
    Child<QAction>(w.get(), "actToTheRoot")->trigger();
    EXPECT_EQ(w->selectedNode(), w->browse().RootNode());
}

TEST_F(MainWindowCommands, ModelsPassTheModelTester)
{
    auto* treeModel = static_cast<CatalogTreeModel*>(tree->model());
    QAbstractItemModelTester treeTester(treeModel, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QAbstractItemModelTester filesTester(files->model(),
                                         QAbstractItemModelTester::FailureReportingMode::Fatal);
    QAbstractItemModelTester resultsTester(results->model(),
                                           QAbstractItemModelTester::FailureReportingMode::Fatal);
    Focus(TFocus::Contents, Object("My Catalog\\Music\\USB (/media/usb)", "notes.txt"));
    Focus(TFocus::Results, Object("My Catalog\\Music\\USB (/media/usb)", "Rock"));
    tree->expandAll();
    w->catalogChanged();
    const TTreeNode* rock =
        FindNodeByPath("My Catalog\\Music\\USB (/media/usb)\\Rock", '\\', w->browse().Tree);
    EXPECT_EQ(CatalogTreeModel::nodeAt(treeModel->indexOf(rock)), rock);
    EXPECT_EQ(treeModel->rowCount(), 1);
}
