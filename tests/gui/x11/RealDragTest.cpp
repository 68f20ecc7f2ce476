// Drag and drop the way a user does it: a press, moves past the drag distance and a release,
// delivered through the window on the xcb platform, so the window's drag runs the window system's
// drag and drop loop. Each drag moves or bookmarks what the drop's place says.

#include "core/browse/CatalogTree.h"
#include "gui/Prompter.h"
#include "tests/core/browse/BrowseFixture.h"
#include "tests/gui/GuiFixture.h"
#include "tests/gui/x11/XServer.h"

#include <QApplication>
#include <QListView>
#include <QTabWidget>
#include <QTimer>
#include <QTreeView>
#include <QWindow>

using namespace dexorin;
using namespace dexorin::gui;
using namespace dexorin::gui::test;

namespace {
struct NamingPrompter : Prompter {
    int Names = 0;
    void showError(QWidget*, const QString&) override {}
    bool askYesNo(QWidget*, const QString&) override { return true; }
    bool askName(QWidget*, const QString&, QString&, bool, QPair<int, int>) override
    {
        ++Names;
        return true; // the name offered
    }
};

class RealDrag : public GuiFixture {
protected:
    NamingPrompter m_prompter;
    std::unique_ptr<MainWindow> w;

    void SetUp() override
    {
        if (!NoXServerReason().empty()) GTEST_SKIP() << "no X server: " << NoXServerReason();
        setPrompter(&m_prompter);
        dexorin::test::TBrowseFixture f;
        ASSERT_TRUE(f.Catalog.SaveToFile(Path("music.zkc"), *f.Root, f.Model.Tree.NodeCount()));
        w = Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        ASSERT_TRUE(w->openCatalog(Path("music.zkc")));
        w->selectNode(w->browse().RootNode());
        Child<QTreeView>(w.get(), "tvFolders")->expandAll();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        w.reset();
        setPrompter(nullptr);
    }

    [[nodiscard]] TTreeNode* Node(const char* path) const
    {
        return FindNodeByPath(path, '\\', w->browse().Tree);
    }

    // The row of view showing caption.
    static QModelIndex RowOf(const QAbstractItemView* view, const QString& caption)
    {
        const QModelIndexList found = view->model()->match(view->model()->index(0, 0), Qt::DisplayRole,
                                                           caption, 1, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? QModelIndex() : found.first();
    }

    // Presses at from on source's viewport, moves in steps to to on target's viewport and releases
    // there, all as window events. The drag's loop runs inside the move that starts it, so the rest
    // of the gesture comes from a timer; true once the release was delivered.
    bool DragAndDrop(QAbstractItemView* source, QPoint from, QAbstractItemView* target, QPoint to)
    {
        QWindow* window = w->windowHandle();
        const QPoint a = source->viewport()->mapTo(w.get(), from);
        const QPoint b = target->viewport()->mapTo(w.get(), to);
        bool released = false;
        QTimer::singleShot(100, w.get(), [&] {
            for (int step = 1; step <= 8; ++step) {
                QTest::mouseMove(window, a + (b - a) * step / 8, 10);
                QApplication::processEvents();
            }
            QTest::mouseRelease(window, Qt::LeftButton, {}, b, 10);
            released = true;
        });
        QTest::mousePress(window, Qt::LeftButton, {}, a, 10);
        const int distance = QApplication::startDragDistance();
        for (int step = 1; step <= 3 && !released; ++step)
            QTest::mouseMove(window, a + QPoint(step * distance, 0), 10);
        return QTest::qWaitFor([&] { return released; }, 10000);
    }
};
} // namespace

TEST_F(RealDrag, ATreeNodeDraggedOntoAGroupMovesIntoIt)
{
    auto* tree = Child<QTreeView>(w.get(), "tvFolders");
    const QModelIndex disk = RowOf(tree, QStringLiteral("Win (D:)"));
    const QModelIndex group = RowOf(tree, QStringLiteral("Music"));
    ASSERT_TRUE(disk.isValid() && group.isValid());
    ASSERT_TRUE(DragAndDrop(tree, tree->visualRect(disk).center(), tree, tree->visualRect(group).center()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Node("My Catalog\\Music\\Win (D:)") != nullptr; }, 5000));
    EXPECT_EQ(Node("My Catalog\\Win (D:)"), nullptr);
    EXPECT_TRUE(w->browse().Catalog.Modified);
}

TEST_F(RealDrag, AContentsRowDraggedOntoAGroupRowMovesIntoIt)
{
    auto* files = Child<QTreeView>(w.get(), "lbFiles");
    const QModelIndex disk = RowOf(files, QStringLiteral("Win (D:)"));
    const QModelIndex group = RowOf(files, QStringLiteral("Music"));
    ASSERT_TRUE(disk.isValid() && group.isValid());
    ASSERT_TRUE(
        DragAndDrop(files, files->visualRect(disk).center(), files, files->visualRect(group).center()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Node("My Catalog\\Music\\Win (D:)") != nullptr; }, 5000));
    EXPECT_TRUE(w->browse().Catalog.Modified);
}

TEST_F(RealDrag, AContentsRowDraggedOntoTheBookmarkPageIsBookmarked)
{
    auto* files = Child<QTreeView>(w.get(), "lbFiles");
    auto* page = Child<QListView>(w.get(), "lvBookmarks");
    Child<QTabWidget>(w.get(), "tcLeft")->setCurrentWidget(page->parentWidget());
    QApplication::processEvents();
    const QModelIndex disk = RowOf(files, QStringLiteral("Win (D:)"));
    ASSERT_TRUE(disk.isValid());
    ASSERT_TRUE(
        DragAndDrop(files, files->visualRect(disk).center(), page, page->viewport()->rect().center()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->model()->rowCount() == 1; }, 5000));
    EXPECT_EQ(m_prompter.Names, 1);
}
