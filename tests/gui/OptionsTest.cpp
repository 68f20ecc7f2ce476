// The program options as the main window shows them.

#include "core/settings/IniFile.h"
#include "gui/models/CatalogTreeModel.h"
#include "gui/models/ListDelegate.h"
#include "gui/models/ObjectListModels.h"
#include "tests/core/browse/BrowseFixture.h"
#include "tests/gui/GuiFixture.h"
#include "tests/gui/Wait.h"

#include <QAction>
#include <QComboBox>
#include <QHelpEvent>
#include <QTabWidget>
#include <QToolTip>
#include <QTreeView>

using namespace dexorin;
using namespace dexorin::gui;
using namespace dexorin::gui::test;

namespace {
class Options : public GuiFixture {
protected:
    std::unique_ptr<MainWindow> ShowFixtureCatalog()
    {
        dexorin::test::TBrowseFixture f;
        const std::string path = Path("fixture.zkc");
        EXPECT_TRUE(f.Catalog.SaveToFile(path, *f.Root, f.Model.Tree.NodeCount()));
        auto w = Show();
        EXPECT_TRUE(w->openCatalog(path));
        return w;
    }
};

QVariant Foreground(const QTreeView* view, const char* caption)
{
    const QModelIndexList found =
        view->model()->match(view->model()->index(0, 0), Qt::DisplayRole, QString::fromLatin1(caption), 1,
                             Qt::MatchExactly | Qt::MatchRecursive);
    EXPECT_EQ(found.size(), 1) << caption;
    return found.value(0).data(Qt::ForegroundRole);
}
} // namespace

// Colours by kind are stored as 0x00BBGGRR; "no colour" leaves the palette's; the switch turns
// them all off.
TEST_F(Options, ItemColoursByKind)
{
    WriteSettings("[Colors]\nEnable=1\nGroup=255\nDisk=16711680\nFolder=536870911\n");
    auto w = ShowFixtureCatalog();
    auto* tree = Child<QTreeView>(w.get(), "tvFolders");
    tree->expandAll();
    EXPECT_EQ(Foreground(tree, "Music").value<QColor>(), QColor(255, 0, 0));
    EXPECT_EQ(Foreground(tree, "USB (/media/usb)").value<QColor>(), QColor(0, 0, 255));
    EXPECT_FALSE(Foreground(tree, "Rock").isValid());
    w.reset();

    WriteSettings("[Colors]\nEnable=0\nGroup=255\n");
    w = ShowFixtureCatalog();
    EXPECT_FALSE(Foreground(Child<QTreeView>(w.get(), "tvFolders"), "Music").isValid());
}

// Stripes start at row 0 and leave selected rows alone; a system colour follows the desktop's
// palette (here the highlight colour as the background).
TEST_F(Options, ListLooks)
{
    WriteSettings("[FileList]\nDrawStripes=0\nBackGround=1\nBackGroundColor=-2147483635\nShowIcons=0\n"
                  "[SearchList]\nDrawStripes=1\nStripeColor=255\nDrawGrid=0\n");
    dexorin::test::TBrowseFixture f; // the results point at its objects: it outlives the window
    const auto w = ShowFixtureCatalog();
    auto* files = Child<QTreeView>(w.get(), "lbFiles");
    auto* results = Child<QTreeView>(w.get(), "lbResults");
    const QColor background = QApplication::palette().color(QPalette::Highlight);
    EXPECT_EQ(files->palette().color(QPalette::Base), background);
    EXPECT_EQ(files->iconSize(), QSize(0, 0));

    // The colour of a row where its Name cell has no text: right of the short names.
    const auto rowColor = [](QTreeView* list, int row) {
        const QImage image = list->viewport()->grab().toImage();
        const QRect cell = list->visualRect(list->model()->index(row, 0));
        return image.pixelColor(cell.right() - 4, cell.center().y());
    };
    ASSERT_GT(files->model()->rowCount(), 0);
    files->selectionModel()->clearSelection();
    EXPECT_EQ(rowColor(files, 0), background) << "no stripes";

    w->resultsModel()->setResults({{f.Notes, "x"}, {f.A, "x"}, {f.B, "x"}});
    Child<QTabWidget>(w.get(), "tcLists")->setCurrentIndex(1);
    results->selectionModel()->setCurrentIndex(
        results->model()->index(2, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    const QColor red(255, 0, 0);
    EXPECT_EQ(rowColor(results, 0), red);
    EXPECT_NE(rowColor(results, 1), red);
    EXPECT_NE(rowColor(results, 2), red) << "selected";
    w->resultsModel()->setResults({});
}

// Under a dark palette the tree and the lists take its colours, also where the settings file
// holds the old default colours; a colour chosen in Options stays. A palette switched to while
// the program runs is followed too.
TEST_F(Options, DarkPaletteColoursTreeAndLists)
{
    const QPalette original = QApplication::palette();
    QPalette dark = original;
    dark.setColor(QPalette::Base, QColor(30, 30, 30));
    dark.setColor(QPalette::AlternateBase, QColor(45, 45, 50));
    dark.setColor(QPalette::Text, QColor(230, 230, 230));
    dark.setColor(QPalette::Mid, QColor(80, 80, 80));
    QApplication::setPalette(dark);
    WriteSettings("[FileList]\nDrawStripes=1\nStripeColor=16250871\nDrawGrid=1\nGridColor=13160660\n"
                  "BackGround=1\nBackGroundColor=16777215\n"
                  "[SearchList]\nDrawStripes=1\nStripeColor=255\n");
    {
        const auto w = ShowFixtureCatalog();
        auto* tree = Child<QTreeView>(w.get(), "tvFolders");
        auto* files = Child<QTreeView>(w.get(), "lbFiles");
        auto* results = Child<QTreeView>(w.get(), "lbResults");
        const auto* filesLook = static_cast<const ListDelegate*>(files->itemDelegate());
        const auto* resultsLook = static_cast<const ListDelegate*>(results->itemDelegate());
        EXPECT_EQ(tree->palette().color(QPalette::Text), QColor(230, 230, 230));
        EXPECT_EQ(tree->palette().color(QPalette::Base), QColor(30, 30, 30));
        EXPECT_EQ(files->palette().color(QPalette::Base), QColor(30, 30, 30));
        EXPECT_EQ(filesLook->stripeColor(files->palette()), QColor(45, 45, 50));
        EXPECT_EQ(filesLook->gridColor(files->palette()), QColor(80, 80, 80));
        EXPECT_EQ(resultsLook->stripeColor(results->palette()), QColor(255, 0, 0)) << "chosen in Options";

        dark.setColor(QPalette::Text, QColor(200, 255, 200));
        dark.setColor(QPalette::AlternateBase, QColor(20, 60, 20));
        QApplication::setPalette(dark);
        WAIT_EQ(tree->palette().color(QPalette::Text), QColor(200, 255, 200));
        EXPECT_EQ(filesLook->stripeColor(files->palette()), QColor(20, 60, 20));
    }
    QApplication::setPalette(original);
}

// With hints off no control shows a tool tip; with them on it shows and stays up.
TEST_F(Options, Hints)
{
    for (const bool shown : {true, false}) {
        SCOPED_TRACE(shown);
        WriteSettings(std::string("[General]\nShowHints=") + (shown ? "1" : "0") + "\n");
        const auto w = Show();
        auto* tree = Child<QTreeView>(w.get(), "tvFolders");
        tree->setToolTip("tip");
        QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), tree->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(tree, &help);
        EXPECT_EQ(QToolTip::isVisible(), shown);
        if (shown) {
            EXPECT_EQ(QToolTip::text(), "tip");
        }
        QToolTip::hideText();
        EXPECT_EQ(Child<QAction>(w.get(), "actNew")->toolTip(), "New")
            << "the texts stay for when hints are on";
    }
}

// Options confirmed while the program runs: the panels follow, and the language they name is
// applied and reloads the messages.
TEST_F(Options, ChangedWhileRunning)
{
    // A program folder of the test's own, holding only the test language.
    StartOptions start = Start();
    start.ProgramFolder = Path(""); // ends with "/"
    const std::string german = start.ProgramFolder + "Languages/DEXOR_TST.lng";
    ASSERT_TRUE(TIniFile::FromText("[Header]\nLanguage=Test\n[Messages]\nSTR_COMBOEXBROWSE=Suchen...\n"
                                   "[frmMain]\nactOpen=&Öffnen...\n")
                    .SaveToFile(german));
    const auto w = Show(start);
    TProgramOptions changed = w->options();
    changed.AddressLabel = false;
    changed.Language = "DEXOR_TST.lng";
    w->changeOptions(changed);
    EXPECT_FALSE(Child<QWidget>(w.get(), "lbAddress")->isVisible());
    EXPECT_FALSE(Child<QAction>(w.get(), "mmiViewAddressLabel")->isChecked());
    EXPECT_EQ(Child<QAction>(w.get(), "actOpen")->text(), "&Öffnen...");
    EXPECT_EQ(w->messages().Message("STR_COMBOEXBROWSE"), "Suchen...");
    auto* scopes = Child<QComboBox>(w.get(), "cbSearchLookIn");
    EXPECT_EQ(scopes->itemText(1), "Suchen...") << "the run-time list is filled again, never numbered";
    EXPECT_EQ(scopes->itemText(0), "My Catalog");
}
