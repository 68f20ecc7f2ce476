// Searches run from the Search page: the window stays responsive, Stop and edits end a search,
// failures say why, and results lead back to their place in the catalog.

#include "gui/Prompter.h"
#include "gui/QtText.h"
#include "gui/main/SearchCommands.h"
#include "gui/models/ObjectListModels.h"
#include "gui/search/SearchPage.h"
#include "tests/core/browse/BrowseFixture.h"
#include "tests/gui/GuiFixture.h"
#include "tests/gui/Wait.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTabWidget>
#include <QTreeView>
#include <cstdio>

using namespace dexorin;
using namespace dexorin::gui;
using namespace dexorin::gui::test;

namespace {

// Answers every question yes and every name with Name.
class AnsweringPrompter : public Prompter {
public:
    void showError(QWidget*, const QString&) override {}
    bool askYesNo(QWidget*, const QString&) override { return true; }
    bool askName(QWidget*, const QString&, QString& text, bool, QPair<int, int>) override
    {
        text = Name;
        return true;
    }
    QString Name;
};

class SearchRun : public GuiFixture {
protected:
    // The window with the small music catalog of the browse tests open.
    std::unique_ptr<MainWindow> ShowMusic()
    {
        dexorin::test::TBrowseFixture f;
        EXPECT_TRUE(f.Catalog.SaveToFile(Path("music.zkc"), *f.Root, f.Model.Tree.NodeCount()));
        auto w = Show();
        EXPECT_TRUE(w->openCatalog(Path("music.zkc")));
        return w;
    }

    // Fills the empty catalog of w with folders x files files, named so that no mask of
    // SlowMasks fits them.
    static void FillCatalog(MainWindow& w, int folders, int files)
    {
        const TCatalogGate::TEditLock edit = w.lockForEdit();
        TBrowseModel& b = w.browse();
        const PFileObject root = b.RootNode()->Data;
        char name[32];
        for (int d = 0; d < folders; ++d) {
            std::snprintf(name, sizeof name, "folder%04d", d);
            const PFileObject folder = dexorin::test::Make(root, name, okFolder);
            for (int f = 0; f < files; ++f) {
                std::snprintf(name, sizeof name, "file%07d.dat", d * files + f);
                dexorin::test::Make(folder, name, okFile, f);
            }
        }
        AttachLoadedCatalog(b);
    }

    // Wildcard masks that fit none of FillCatalog's names, each tried on every name: a search
    // over a million files with them lasts far longer than any test waits.
    static QString SlowMasks()
    {
        QStringList masks;
        for (int i = 0; i < 200; ++i)
            masks << QStringLiteral("*[q%1]?z*x").arg(i % 10);
        return masks.join(QLatin1Char(';'));
    }

    static void Search(MainWindow& w, const QString& masks, bool recurse = true)
    {
        Child<QLineEdit>(&w, "edSearchFileName")->setText(masks);
        Child<QCheckBox>(&w, "chbSearchRecurse")->setChecked(recurse);
        ASSERT_TRUE(w.searchPage()->start());
    }

    static QString Status(const MainWindow& w) { return Child<QLabel>(&w, "sbSummary")->text(); }
};

TEST_F(SearchRun, AMillionFileSearchKeepsTheWindowTurningAndStops)
{
    const auto w = Show();
    FillCatalog(*w, 1000, 1000);
    SearchPage* page = w->searchPage();
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(5);

    Search(*w, SlowMasks());
    EXPECT_TRUE(Child<QWidget>(w.get(), "lbSearchInactive")->isHidden());
    // The timer keeps firing and the indicator follows the worker while the search runs.
    WAIT_TRUE_FOR(ticks >= 20 && Child<QProgressBar>(w.get(), "pbSearch")->value() > 0, 30000);
    ASSERT_TRUE(page->running()) << "the search ended before the test could watch it";
    EXPECT_FALSE(page->start()) << "one search at a time";
    EXPECT_FALSE(Child<QLabel>(w.get(), "lbSearchPath")->text().isEmpty());

    w->findChild<QAction*>(QStringLiteral("tbSearchStop"))->trigger();
    WAIT_TRUE_FOR(!page->running(), 10000);
    EXPECT_EQ(page->state(), SearchState::Aborted);
    EXPECT_EQ(Child<QTabWidget>(w.get(), "tcLists")->currentIndex(), 1);
    EXPECT_EQ(Status(*w), "Found 0 object(s) - Search Aborted");
    EXPECT_TRUE(w->findChild<QAction*>(QStringLiteral("tbSearchStart"))->isEnabled());
    EXPECT_FALSE(w->findChild<QAction*>(QStringLiteral("tbSearchStop"))->isEnabled());
    EXPECT_FALSE(Child<QWidget>(w.get(), "lbSearchInactive")->isHidden());
}

// The root holds no files itself: a first search from it must look below, and a search that
// left subfolders out and found nothing offers them.
TEST_F(SearchRun, FirstSearchLooksInSubfoldersAndOffersThemWhenLeftOut)
{
    auto w = ShowMusic();
    auto* recurse = Child<QCheckBox>(w.get(), "chbSearchRecurse");
    auto* indicator = Child<QLabel>(w.get(), "lbSearchInactive");
    SearchPage* page = w->searchPage();
    EXPECT_TRUE(recurse->isChecked());
    Child<QLineEdit>(w.get(), "edSearchFileName")->setText(QStringLiteral("*.mp3"));
    ASSERT_TRUE(page->start());
    WAIT_TRUE(!page->running());
    const int found = w->findChild<QTreeView*>(QStringLiteral("lbResults"))->model()->rowCount();
    EXPECT_EQ(found, 3); // a.mp3 and b.mp3 three levels down, live.mp3 inside an archive
    EXPECT_EQ(Status(*w), "Found 3 object(s) - Search Complete");
    EXPECT_EQ(indicator->text(), Status(*w)) << "the indicator ends with the count";

    Search(*w, QStringLiteral("*.mp3"), false);
    WAIT_TRUE(!page->running());
    EXPECT_TRUE(Status(*w).contains("No objects found here; search in subfolders?"))
        << Status(*w).toStdString();
    EXPECT_TRUE(indicator->text().contains("search in subfolders?"));
    Q_EMIT indicator->linkActivated(QStringLiteral("subfolders"));
    EXPECT_TRUE(recurse->isChecked());
    WAIT_TRUE(!page->running());
    EXPECT_EQ(Status(*w), "Found 3 object(s) - Search Complete");

    // A search without subfolders from a folder that has none finds nothing and offers nothing.
    w->searchPage()->chooseScope(
        FindNodeByPath("My Catalog\\Music\\USB (/media/usb)\\Rock", '\\', w->browse().Tree));
    Search(*w, QStringLiteral("*.txt"), false);
    WAIT_TRUE(!page->running());
    EXPECT_EQ(Status(*w), "Found 0 object(s) - Search Complete");

    // The box stays as it was left, across runs.
    ASSERT_TRUE(w->close());
    w.reset();
    const auto again = Show();
    EXPECT_FALSE(Child<QCheckBox>(again.get(), "chbSearchRecurse")->isChecked());
}

// An edit of the tree waits for no one: it stops the search, whose results are listed first.
TEST_F(SearchRun, EditsAndOpenStopARunningSearch)
{
    const auto w = Show();
    FillCatalog(*w, 200, 1000);
    SearchPage* page = w->searchPage();

    Search(*w, SlowMasks() + QStringLiteral(";file0000001"));
    {
        const TCatalogGate::TEditLock edit = w->lockForEdit();
        EXPECT_TRUE(edit.owns_lock());
        EXPECT_FALSE(page->running());
        EXPECT_EQ(page->state(), SearchState::Aborted);
        // The page stays where the user is; the results found are listed.
        EXPECT_EQ(Child<QTabWidget>(w.get(), "tcLists")->currentIndex(), 0);
    }
    EXPECT_LE(w->resultsModel()->rowCount(), 1);

    // A command that changes the tree reaches whoever carries it out with the search stopped.
    Search(*w, SlowMasks());
    w->updateCommandStates();
    QAction* addGroup = w->findChild<QAction*>(QStringLiteral("actAddGroup"));
    ASSERT_TRUE(addGroup->isEnabled());
    addGroup->trigger();
    EXPECT_FALSE(page->running());
    EXPECT_EQ(page->state(), SearchState::Aborted);

    // Opening a catalog stops the search and starts over with nothing found.
    Search(*w, SlowMasks());
    dexorin::test::TBrowseFixture f;
    ASSERT_TRUE(f.Catalog.SaveToFile(Path("music.zkc"), *f.Root, f.Model.Tree.NodeCount()));
    ASSERT_TRUE(w->openCatalog(Path("music.zkc")));
    EXPECT_FALSE(page->running());
    EXPECT_EQ(page->state(), SearchState::Inactive);
    EXPECT_EQ(w->resultsModel()->rowCount(), 0);
    Child<QTabWidget>(w.get(), "tcLists")->setCurrentIndex(1);
    EXPECT_EQ(Status(*w), "Search Inactive");

    // A search started afterwards searches the new catalog to its end.
    Search(*w, QStringLiteral("*.mp3"));
    WAIT_TRUE_FOR(!page->running(), 10000);
    EXPECT_EQ(w->resultsModel()->rowCount(), 3);
    EXPECT_EQ(Status(*w), "Found 3 object(s) - Search Complete");
}

TEST_F(SearchRun, AFailingSearchSaysWhy)
{
    const auto w = ShowMusic();
    Search(*w, QStringLiteral("a.mp3;[abc"));
    WAIT_TRUE_FOR(!w->searchPage()->running(), 10000);
    EXPECT_EQ(w->searchPage()->state(), SearchState::Failed);
    // The files found before the bad mask was reached are listed.
    EXPECT_EQ(Status(*w), "Found 1 object(s) - Search Failed: Invalid file mask: \"[abc\"");
    EXPECT_EQ(w->resultsModel()->rowCount(), 1);
}

TEST_F(SearchRun, LocateAndDoubleClickFindTheResultInTheCatalog)
{
    const auto w = ShowMusic();
    Search(*w, QStringLiteral("b.mp3;live.mp3"));
    WAIT_TRUE_FOR(!w->searchPage()->running(), 10000);
    ASSERT_EQ(w->resultsModel()->rowCount(), 2);
    auto* results = Child<QTreeView>(w.get(), "lbResults");
    auto* files = Child<QTreeView>(w.get(), "lbFiles");
    auto* left = Child<QTabWidget>(w.get(), "tcLeft");
    auto* lists = Child<QTabWidget>(w.get(), "tcLists");
    left->setCurrentIndex(1);
    EXPECT_EQ(lists->currentIndex(), 1);

    const auto rowOf = [&](std::string_view name) {
        for (int r = 0; r < w->resultsModel()->rowCount(); ++r)
            if (w->resultsModel()->objectAt(r)->Name() == name) return w->resultsModel()->index(r, 0);
        return QModelIndex();
    };
    results->setCurrentIndex(rowOf("b.mp3"));
    w->searchCommands().locateInCatalog();
    EXPECT_EQ(left->currentIndex(), 0);
    EXPECT_EQ(lists->currentIndex(), 0);
    EXPECT_EQ(toStd(Child<QLabel>(w.get(), "lbAddress")->text()),
              "  My Catalog\\Music\\USB (/media/usb)\\Rock");
    EXPECT_EQ(w->resultsModel()->objectAt(results->currentIndex().row())->Name(), "b.mp3");
    ASSERT_TRUE(files->currentIndex().isValid());
    EXPECT_EQ(w->contentsModel()->objectAt(files->currentIndex().row())->Name(), "b.mp3");
    EXPECT_EQ(files->selectionModel()->selectedRows().size(), 1);

    // Double-clicking a result inside an archive (the default action) locates it too.
    lists->setCurrentIndex(1);
    results->setCurrentIndex(rowOf("live.mp3"));
    Q_EMIT results->doubleClicked(results->currentIndex());
    EXPECT_EQ(lists->currentIndex(), 0);
    EXPECT_EQ(toStd(Child<QLabel>(w.get(), "lbAddress")->text()),
              "  My Catalog\\Music\\USB (/media/usb)\\Live.zip");
    EXPECT_EQ(w->contentsModel()->objectAt(files->currentIndex().row())->Name(), "live.mp3");
}

// The results toolbar renames and removes results through the window's own editing commands:
// the rows follow, and the catalog with them.
TEST_F(SearchRun, ResultsAreRenamedAndRemovedThroughTheWindowsCommands)
{
    AnsweringPrompter answers;
    setPrompter(&answers);
    const std::unique_ptr<AnsweringPrompter, void (*)(AnsweringPrompter*)> restore(
        &answers, [](AnsweringPrompter*) { setPrompter(nullptr); });
    const auto w = ShowMusic();
    Search(*w, QStringLiteral("*.mp3"));
    WAIT_TRUE_FOR(!w->searchPage()->running(), 10000);
    ResultsModel* model = w->resultsModel();
    ASSERT_EQ(model->rowCount(), 3);
    auto* results = Child<QTreeView>(w.get(), "lbResults");
    const auto select = [&](std::string_view name) {
        for (int r = 0; r < model->rowCount(); ++r)
            if (model->objectAt(r)->Name() == name)
                results->selectionModel()->setCurrentIndex(
                    model->index(r, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        results->setFocus();
        w->updateCommandStates();
    };

    select("b.mp3");
    answers.Name = QStringLiteral("c.mp3");
    w->findChild<QAction*>(QStringLiteral("tbtnResultsRename"))->trigger();
    ASSERT_EQ(model->rowCount(), 3);
    EXPECT_EQ(ObjectCaption(*model->objectAt(results->currentIndex().row())), "c.mp3");

    select("a.mp3");
    w->findChild<QAction*>(QStringLiteral("tbtnResultsRemove"))->trigger();
    ASSERT_EQ(model->rowCount(), 2);
    for (int r = 0; r < model->rowCount(); ++r)
        EXPECT_NE(model->objectAt(r)->Name(), "a.mp3");
    // Gone from the catalog too: a new search finds the two left.
    Search(*w, QStringLiteral("*.mp3"));
    WAIT_TRUE_FOR(!w->searchPage()->running(), 10000);
    EXPECT_EQ(model->rowCount(), 2);
}

} // namespace
