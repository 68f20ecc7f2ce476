// The library in the desktop program: one search over every catalog of the library, its hits
// leading to their catalogs, the Library window, and catalogs joining the library as they are
// opened and saved.

#include "core/library/Library.h"

#include "core/catalog/Catalog.h"
#include "core/catalog/crypto/PasswordCipher.h"
#include "gui/Prompter.h"
#include "gui/library/LibraryCommands.h"
#include "gui/library/LibrarySearch.h"
#include "gui/library/LibraryWindow.h"
#include "gui/main/DocumentCommands.h"
#include "gui/main/SearchCommands.h"
#include "gui/models/ObjectListModels.h"
#include "gui/search/SearchPage.h"
#include "tests/core/search/CatalogFixture.h"
#include "tests/gui/GuiFixture.h"
#include "tests/gui/ScanFakes.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTreeView>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>
#include <set>

using namespace dexorin;
using namespace dexorin::gui;
using namespace dexorin::gui::test;

namespace {

// Answers the question before a catalog is replaced with Reply, counting the questions, and gives
// Password for an encrypted catalog.
class SavePrompter : public Prompter {
public:
    void showError(QWidget*, const QString&) override {}
    std::optional<TSecret> askFilePassword(QWidget*, const QString&, bool) override
    {
        return TSecret::Copy(Password);
    }
    std::string Password = "open sesame";
    bool askYesNo(QWidget*, const QString&) override { return true; }
    Answer askSaveChanges(QWidget*, const QString&, const QStringList&) override
    {
        ++Asked;
        return Reply;
    }
    Answer Reply = Answer::No;
    int Asked = 0;
};

// The library and the indexes go to the test's own folders.
class LibraryGui : public GuiFixture {
protected:
    void SetUp() override
    {
        m_saved = {qgetenv("XDG_DATA_HOME"), qgetenv("XDG_CACHE_HOME")};
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.path() + "/data"));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(m_dir.path() + "/cache"));
    }
    void TearDown() override
    {
        qputenv("XDG_DATA_HOME", m_saved.first);
        qputenv("XDG_CACHE_HOME", m_saved.second);
    }

    // Saves a catalog whose root is captioned caption with the files in its folder "Music"; a
    // ".zkp" under password.
    std::string SaveCatalog(const char* name, const char* caption, const std::vector<std::string>& files,
                            const char* password = nullptr)
    {
        dexorin::test::TreeBuilder b(caption);
        const PFileObject folder = dexorin::test::TreeBuilder::Add(b.Root(), "Music", okFolder);
        for (const std::string& f : files)
            dexorin::test::TreeBuilder::File(folder, f, 100);
        TCatalog catalog;
        catalog.New();
        if (password) {
            catalog.NewKeyCosts = CheapestKeyCosts();
            catalog.SetFilePassword(TSecret::Copy(password));
        }
        const std::string path = Path(name);
        EXPECT_TRUE(catalog.SaveToFile(path, *b.Root(), 2).ok());
        return path;
    }

    // Three indexed catalogs and one listed whose file was never there.
    void MakeLibrary()
    {
        m_a = SaveCatalog("a.zkc", "Disk A", {"one.mp3", "notes.txt"});
        m_b = SaveCatalog("b.zkc", "Disk B", {"two.mp3"});
        m_c = SaveCatalog("c.zkc", "Disk C", {"three.mp3", "four.mp3"});
        ASSERT_TRUE(AddToLibrary({m_a, m_b, m_c, Path("gone.zkc")}).ok());
    }

    // Searches the library for masks and waits for its end.
    static void SearchLibrary(MainWindow& w, const QString& masks)
    {
        Child<QLineEdit>(&w, "edSearchFileName")->setText(masks);
        Child<QCheckBox>(&w, "chbSearchRecurse")->setChecked(true);
        SearchPage* page = w.searchPage();
        page->chooseLibrary();
        ASSERT_TRUE(page->libraryChosen());
        QSignalSpy ended(page, &SearchPage::searchEnded);
        ASSERT_TRUE(page->start());
        ASSERT_TRUE(ended.wait(10000));
    }

    // The row of the results whose name is name.
    static int RowOf(const ResultsModel& results, const QString& name)
    {
        for (int r = 0; r < results.rowCount(); ++r)
            if (results.index(r, 0).data().toString() == name) return r;
        return -1;
    }

    std::string m_a, m_b, m_c;

private:
    std::pair<QByteArray, QByteArray> m_saved;
};

TEST_F(LibraryGui, SearchOfTheLibraryStreamsEachCatalogsHitsWithTheCatalogColumn)
{
    MakeLibrary();
    const auto w = Show();
    ResultsModel* results = w->resultsModel();
    const int ownColumns = results->columnCount();
    QSignalSpy skipped(w->libraryCommands().search(), &LibrarySearch::skipped);
    // The list as each catalog's batch arrived (this runs after the list took it): it grows while
    // the others are searched.
    std::vector<int> rowsSeen;
    QObject::connect(w->libraryCommands().search(), &LibrarySearch::answered, results,
                     [&] { rowsSeen.push_back(results->rowCount()); });
    SearchLibrary(*w, "*.mp3");
    QCoreApplication::processEvents();

    EXPECT_EQ(rowsSeen, (std::vector<int>{1, 2, 4}));
    ASSERT_EQ(results->rowCount(), 4);
    const int catalogColumn = results->columnCount() - 1;
    EXPECT_EQ(results->headerData(catalogColumn, Qt::Horizontal, Qt::DisplayRole).toString(), "Catalog");
    std::set<std::pair<QString, QString>> rows;
    for (int r = 0; r < results->rowCount(); ++r)
        rows.emplace(results->index(r, 0).data().toString(),
                     results->index(r, catalogColumn).data().toString());
    EXPECT_EQ(rows, (std::set<std::pair<QString, QString>>{
                        {"one", "a.zkc"}, {"two", "b.zkc"}, {"three", "c.zkc"}, {"four", "c.zkc"}}));
    EXPECT_EQ(results->results().PathOf(std::size_t(RowOf(*results, "two"))), "Disk B\\Music");

    // The catalog that cannot be read was skipped with a note; the search went on past it.
    ASSERT_EQ(skipped.size(), 1);
    EXPECT_EQ(skipped.front().front().toString().toStdString(), Path("gone.zkc"));
    EXPECT_TRUE(Child<QLabel>(w.get(), "sbHint")->text().contains("gone.zkc"));

    // A search of the open catalog afterwards lists its own objects, without the column.
    Child<QComboBox>(w.get(), "cbSearchLookIn")->setCurrentIndex(0);
    QSignalSpy ended(w->searchPage(), &SearchPage::searchEnded);
    ASSERT_TRUE(w->searchPage()->start());
    ASSERT_TRUE(ended.wait(5000));
    EXPECT_FALSE(results->fromLibrary());
    EXPECT_EQ(results->columnCount(), ownColumns);
}

TEST_F(LibraryGui, LocateAndDoubleClickOpenTheHitsCatalogAtTheObject)
{
    MakeLibrary();
    SavePrompter answers;
    const PrompterScope scope(answers);
    const auto w = Show();
    ASSERT_TRUE(w->openCatalog(m_a));
    SearchLibrary(*w, "*.mp3");
    QTreeView* list = Child<QTreeView>(w.get(), "lbResults");
    // The hits stand for objects of other catalogs: nothing edits them from this window.
    list->setFocus();
    list->setCurrentIndex(w->resultsModel()->index(0, 0));
    w->updateCommandStates();
    const TButtonStates buttons = w->commandStates().ResultsButtons;
    EXPECT_FALSE(buttons.Rename || buttons.Remove || buttons.Properties);
    EXPECT_TRUE(Child<QAction>(w.get(), "actLocateInCatalog")->isEnabled());

    struct Case {
        const char* Name;
        std::string Catalog;
        bool DoubleClick;
    };
    for (const Case& c : {Case{"two", m_b, false}, Case{"four", m_c, true}, Case{"one", m_a, false}}) {
        SCOPED_TRACE(c.Name);
        // The open catalog was changed: the question comes before another is opened.
        w->browse().Catalog.Modified = true;
        const int asked = answers.Asked;
        const int row = RowOf(*w->resultsModel(), c.Name);
        ASSERT_GE(row, 0);
        list->setCurrentIndex(w->resultsModel()->index(row, 0));
        if (c.DoubleClick)
            Q_EMIT list->doubleClicked(list->currentIndex());
        else
            w->searchCommands().locateInCatalog();
        EXPECT_EQ(w->document().FileName(), c.Catalog);
        EXPECT_EQ(answers.Asked, asked + 1);
        const PFileObject current =
            w->contentsModel()->objectAt(Child<QTreeView>(w.get(), "lbFiles")->currentIndex().row());
        ASSERT_NE(current, nullptr);
        EXPECT_EQ(ObjectCaption(*current), std::string(c.Name) + ".mp3");
        EXPECT_EQ(w->resultsModel()->rowCount(), 4) << "the hits stay listed";
        EXPECT_TRUE(w->searchPage()->libraryChosen()) << "the next search is of the library again";
    }

    // Cancel keeps the catalog that is open.
    answers.Reply = Prompter::Answer::Cancel;
    w->browse().Catalog.Modified = true;
    list->setCurrentIndex(w->resultsModel()->index(RowOf(*w->resultsModel(), "two"), 0));
    w->searchCommands().locateInCatalog();
    EXPECT_EQ(w->document().FileName(), m_a);
    w->browse().Catalog.Modified = false;
}

TEST_F(LibraryGui, AnEncryptedCatalogIsSearchedOnlyWhileItIsOpen)
{
    const std::string plain = SaveCatalog("plain.zkc", "Disk A", {"one.mp3"});
    const std::string secret = SaveCatalog("secret.zkp", "Diary", {"two.mp3"}, "open sesame");
    ASSERT_TRUE(AddToLibrary({plain, secret}).ok());
    SavePrompter answers;
    const PrompterScope scope(answers);
    const auto w = Show();
    const auto catalogsFound = [&] {
        SearchLibrary(*w, "*.mp3");
        QCoreApplication::processEvents();
        std::set<std::string> found;
        for (int r = 0; r < w->resultsModel()->rowCount(); ++r)
            found.insert(w->resultsModel()->catalogAt(r));
        return found;
    };

    ASSERT_TRUE(w->openCatalog(secret));
    EXPECT_EQ(catalogsFound(), (std::set<std::string>{plain, secret}));
    ASSERT_TRUE(w->openCatalog(plain));
    EXPECT_EQ(catalogsFound(), (std::set<std::string>{plain}));
}

TEST_F(LibraryGui, LibraryWindowListsMissingAndLockedCatalogsAndAddsAndRemoves)
{
    MakeLibrary();
    {
        std::ofstream secret(Path("secret.zkp"), std::ios::binary);
        secret << "zkp!";
    }
    ASSERT_TRUE(AddToLibrary({Path("secret.zkp")}).ok());
    const auto state = [](const LibraryWindow& window, const std::string& path) {
        for (int i = 0; i < window.list()->topLevelItemCount(); ++i)
            if (window.list()->topLevelItem(i)->text(0).toStdString() == path)
                return window.list()->topLevelItem(i)->text(5);
        return QStringLiteral("(not listed)");
    };

    LibraryWindow locked(nullptr, {}, nullptr);
    EXPECT_EQ(state(locked, m_a), "");
    EXPECT_EQ(state(locked, Path("gone.zkc")), "missing");
    EXPECT_EQ(state(locked, Path("secret.zkp")), "locked");
    EXPECT_EQ(locked.list()->topLevelItem(0)->text(1), "Disk A");
    EXPECT_EQ(locked.list()->topLevelItem(0)->text(2), "3");

    // The encrypted catalog open in the program is not locked.
    LibraryWindow unlocked(nullptr, Path("secret.zkp"), nullptr);
    EXPECT_EQ(state(unlocked, Path("secret.zkp")), "");

    // Adding indexes in the background; names of other files are left out.
    const std::string d = SaveCatalog("d.zkc", "Disk D", {"five.mp3"});
    QSignalSpy indexed(&locked, &LibraryWindow::indexed);
    locked.addCatalogs({d, Path("notes.txt")});
    ASSERT_TRUE(indexed.wait(10000));
    EXPECT_EQ(state(locked, d), "");
    EXPECT_EQ(state(locked, Path("notes.txt")), "(not listed)");
    TCatalogIndex index;
    EXPECT_TRUE(OpenCurrentIndex(d, index).ok());

    for (int i = 0; i < locked.list()->topLevelItemCount(); ++i)
        locked.list()->topLevelItem(i)->setSelected(locked.list()->topLevelItem(i)->text(0).toStdString() ==
                                                    m_b);
    locked.removeSelected();
    EXPECT_EQ(state(locked, m_b), "(not listed)");
    EXPECT_EQ(locked.entries().size(), 5u);
}

TEST_F(LibraryGui, OpenedAndSavedCatalogsJoinTheLibraryUnlessTheOptionIsOff)
{
    const std::string a = SaveCatalog("a.zkc", "Disk A", {"one.mp3"});
    const std::string b = SaveCatalog("b.zkc", "Disk B", {"two.mp3"});
    const auto listed = [](const std::string& path) {
        std::vector<TLibraryEntry> entries;
        EXPECT_TRUE(ReadLibrary(entries).ok());
        return std::any_of(entries.begin(), entries.end(),
                           [&](const TLibraryEntry& e) { return e.Path == LibraryPathOf(path); });
    };
    const auto w = Show();
    ASSERT_TRUE(w->openCatalog(a));
    w->libraryCommands().indexer().waitIdle();
    EXPECT_TRUE(listed(a));

    TProgramOptions off = w->options();
    off.AddToLibrary = false;
    w->changeOptions(off);
    ASSERT_TRUE(w->openCatalog(b));
    w->libraryCommands().indexer().waitIdle();
    EXPECT_FALSE(listed(b));

    // A listed catalog saved with the option off gets its index rebuilt all the same.
    ASSERT_TRUE(w->openCatalog(a));
    w->browse().Catalog.Modified = true;
    w->updateCommandStates();
    Child<QAction>(w.get(), "actSave")->trigger();
    w->libraryCommands().indexer().waitIdle();
    TCatalogIndex index;
    EXPECT_TRUE(OpenCurrentIndex(a, index).ok());
}

} // namespace
