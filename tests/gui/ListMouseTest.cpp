// The mouse rules of the contents and results lists: a left press below the rows, right presses
// on rows with one or several rows selected, and a right press below the rows.

#include "gui/models/ObjectListModels.h"
#include "tests/core/browse/BrowseFixture.h"
#include "tests/gui/GuiFixture.h"

#include <QTabWidget>
#include <QTreeView>

using namespace dexorin;
using namespace dexorin::gui;
using namespace dexorin::gui::test;

namespace {
class ListMouse : public GuiFixture {
protected:
    // Three rows in the list named name, shown on its page.
    QTreeView* ThreeRows(const char* name)
    {
        EXPECT_TRUE(f.Catalog.SaveToFile(Path("music.zkc"), *f.Root, f.Model.Tree.NodeCount()));
        w = Show();
        EXPECT_TRUE(w->openCatalog(Path("music.zkc")));
        auto* list = Child<QTreeView>(w.get(), name);
        if (list == Child<QTreeView>(w.get(), "lbFiles")) {
            // The USB disk's rows: Rock, Live.zip, notes.txt.
            w->selectNode(FindNodeByPath("My Catalog\\Music\\USB (/media/usb)", '\\', w->browse().Tree));
        } else {
            w->resultsModel()->setResults({{f.A, "x"}, {f.B, "x"}, {f.Notes, "x"}});
            Child<QTabWidget>(w.get(), "tcLists")->setCurrentIndex(1);
        }
        w->updateCommandStates();         // a list is enabled once it has rows
        list->resize(list->width(), 300); // room below the rows
        EXPECT_EQ(list->model()->rowCount(), 3);
        return list;
    }

    ~ListMouse() override
    {
        if (w) w->resultsModel()->setResults({}); // before the fixture's objects go
        w.reset();
    }

    dexorin::test::TBrowseFixture f;
    std::unique_ptr<MainWindow> w;
};

// Selected rows as "0 2", with the current row marked "*".
std::string Rows(const QTreeView* list)
{
    std::string text;
    for (int row = 0; row < list->model()->rowCount(); ++row) {
        const bool selected = list->selectionModel()->isRowSelected(row, {});
        const bool current = list->currentIndex().row() == row;
        if (!selected && !current) continue;
        if (!text.empty()) text += ' ';
        text += std::to_string(row) + (current ? "*" : "") + (selected ? "" : "-");
    }
    return text;
}

void Select(QTreeView* list, std::initializer_list<int> rows, int current)
{
    QItemSelectionModel* selection = list->selectionModel();
    selection->setCurrentIndex(list->model()->index(current, 0), QItemSelectionModel::NoUpdate);
    selection->clearSelection();
    for (const int row : rows)
        selection->select(list->model()->index(row, 0),
                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
}
} // namespace

TEST_F(ListMouse, PressesOnAndBelowTheRows)
{
    constexpr int kBelow = -1;
    const struct {
        std::initializer_list<int> selected;
        int current;
        Qt::MouseButton button;
        Qt::KeyboardModifiers modifiers;
        int pressed;       // a row or kBelow
        const char* after; // Rows(): "*" the current row, "-" current but not selected
    } cases[] = {
        // Left below the rows: only the current row stays selected; with Ctrl the view decides.
        {{0, 2}, 2, Qt::LeftButton, Qt::NoModifier, kBelow, "2*"},
        {{0, 2}, 2, Qt::LeftButton, Qt::ControlModifier, kBelow, "0 2*"},
        // Right with one row or none selected: the current row gives way to the pressed one.
        {{2}, 2, Qt::RightButton, Qt::NoModifier, 0, "0*"},
        {{}, 2, Qt::RightButton, Qt::NoModifier, 1, "1*"},
        // ... but a selected row that is not the current one stays.
        {{0}, 2, Qt::RightButton, Qt::NoModifier, 1, "0 1*"},
        // Right on a row of a multiple selection keeps it; on another row it starts anew.
        {{0, 1}, 0, Qt::RightButton, Qt::NoModifier, 1, "0 1*"},
        {{0, 1}, 0, Qt::RightButton, Qt::NoModifier, 2, "2*"},
        // Right below the rows changes nothing.
        {{0, 1}, 1, Qt::RightButton, Qt::NoModifier, kBelow, "0 1*"},
    };
    for (const char* name : {"lbFiles", "lbResults"}) {
        QTreeView* list = ThreeRows(name);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(name) + " button " + std::to_string(int(c.button)) + " on " +
                         std::to_string(c.pressed) + " expecting " + c.after);
            Select(list, c.selected, c.current);
            Child<QTreeView>(w.get(), "tvFolders")->setFocus(); // away from the list
            const QPoint at = c.pressed == kBelow
                                  ? QPoint(5, list->viewport()->height() - 5)
                                  : list->visualRect(list->model()->index(c.pressed, 0)).center();
            QTest::mousePress(list->viewport(), c.button, c.modifiers, at);
            QTest::mouseRelease(list->viewport(), c.button, c.modifiers, at);
            EXPECT_EQ(Rows(list), c.after);
            if (c.button == Qt::RightButton) {
                EXPECT_TRUE(list->hasFocus());
            }
        }
        w->resultsModel()->setResults({});
        w.reset();
    }
}
