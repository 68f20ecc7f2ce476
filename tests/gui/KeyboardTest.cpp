#include "gui/Prompter.h"
#include "gui/models/ObjectListModels.h"
#include "tests/core/browse/BrowseFixture.h"
#include "tests/gui/GuiFixture.h"
#include "tests/gui/Wait.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTimer>
#include <QTreeView>
#include <optional>

using namespace dexorin;
using namespace dexorin::gui;
using namespace dexorin::gui::test;

namespace {
// Rename asks for a name and Remove asks its question; both are cancelled here.
class AskedPrompter : public Prompter {
public:
    void showError(QWidget*, const QString&) override {}
    bool askYesNo(QWidget*, const QString&) override
    {
        Asked << QStringLiteral("remove");
        return false;
    }
    bool askName(QWidget*, const QString&, QString& text, bool, QPair<int, int>) override
    {
        Asked << QStringLiteral("rename:") + text;
        return false;
    }
    QStringList Asked;
};

class Keyboard : public GuiFixture {
protected:
    void SetUp() override { setPrompter(&m_prompter); }
    void TearDown() override { setPrompter(nullptr); }
    AskedPrompter m_prompter;
};

std::string Names(const QSignalSpy& spy)
{
    QStringList names;
    for (const QList<QVariant>& call : spy)
        names << call.at(0).toString();
    return names.join(' ').toStdString();
}
} // namespace

// Del and F2 are commands in the lists, but typing in the search name box they edit the text.
TEST_F(Keyboard, CommandKeysBelongToTheEditBox)
{
    dexorin::test::TBrowseFixture f;
    const std::string path = Path("fixture.zkc");
    ASSERT_TRUE(f.Catalog.SaveToFile(path, *f.Root, f.Model.Tree.NodeCount()));
    const auto w = Show();
    ASSERT_TRUE(w->openCatalog(path));
    w->selectNode(FindNodeByPath("My Catalog\\Music", '\\', w->browse().Tree));
    w->updateCommandStates();
    ASSERT_TRUE(w->commandStates().Rename) << "Del and F2 would act if the edit box did not keep them";
    QSignalSpy commands(w.get(), &MainWindow::commandRan);

    Child<QTabWidget>(w.get(), "tcLeft")->setCurrentIndex(1);
    auto* name = Child<QLineEdit>(w.get(), "edSearchFileName");
    name->setFocus();
    WAIT_TRUE(name->hasFocus());
    QTest::keyClicks(name, "*.mp3");
    QTest::keyClick(name, Qt::Key_Home);
    QTest::keyClick(name, Qt::Key_Delete);
    QTest::keyClick(name, Qt::Key_F2);
    QTest::keyClick(name, Qt::Key_End);
    QTest::keyClick(name, Qt::Key_Backspace);
    EXPECT_EQ(name->text(), ".mp");
    EXPECT_TRUE(commands.isEmpty()) << Names(commands);
    EXPECT_TRUE(m_prompter.Asked.isEmpty()) << m_prompter.Asked.join(' ').toStdString();

    // In the tree the same keys are the commands, acting on the tree.
    auto* tree = Child<QTreeView>(w.get(), "tvFolders");
    Child<QTabWidget>(w.get(), "tcLeft")->setCurrentIndex(0);
    tree->setFocus();
    WAIT_TRUE(tree->hasFocus());
    w->updateCommandStates();
    QTest::keyClick(tree, Qt::Key_F2);
    QTest::keyClick(tree, Qt::Key_Delete);
    EXPECT_EQ(m_prompter.Asked.join(' '), "rename:Music remove");

    // With the search results focused they act on the results.
    m_prompter.Asked.clear();
    w->resultsModel()->setResults({{f.Notes, "x"}});
    w->updateCommandStates();
    auto* results = Child<QTreeView>(w.get(), "lbResults");
    Child<QTabWidget>(w.get(), "tcLists")->setCurrentIndex(1);
    results->setCurrentIndex(results->model()->index(0, 0));
    results->setFocus();
    WAIT_TRUE(results->hasFocus());
    w->updateCommandStates();
    QTest::keyClick(results, Qt::Key_F2);
    QTest::keyClick(results, Qt::Key_Delete);
    EXPECT_EQ(m_prompter.Asked.join(' '), "rename:notes.txt remove");
    w->resultsModel()->setResults({});
}

// File managers' keys in each pane: what a key does where the focus is. The catalog shows Music,
// reached from the root, so there is a level up, a way back and a list to select in.
TEST_F(Keyboard, FileManagerKeysInEachPane)
{
    dexorin::test::TBrowseFixture f;
    const std::string path = Path("fixture.zkc");
    ASSERT_TRUE(f.Catalog.SaveToFile(path, *f.Root, f.Model.Tree.NodeCount()));
    const auto w = Show();
    ASSERT_TRUE(w->openCatalog(path));
    struct Case {
        const char* Pane;
        QKeyCombination Key;
        const char* Effect; // the commands run, or the widget that takes the focus
    };
    const Case cases[] = {
        {"tvFolders", Qt::Key_Backspace, "actLevelUp"},
        {"lbFiles", Qt::Key_Backspace, "actLevelUp"},
        {"tvFolders", Qt::ALT | Qt::Key_Up, "actLevelUp"},
        {"lbFiles", Qt::ALT | Qt::Key_Up, "actLevelUp"},
        {"lbFiles", Qt::CTRL | Qt::Key_Left, "actLevelUp"},
        {"tvFolders", Qt::ALT | Qt::Key_Left, "actBack"},
        {"lbFiles", Qt::ALT | Qt::Key_Left, "actBack"},
        {"lbFiles", Qt::CTRL | Qt::Key_A, "actSelectAll"},
        {"tvFolders", Qt::CTRL | Qt::Key_F, "focus:edSearchFileName"},
        {"lbFiles", Qt::CTRL | Qt::Key_F, "focus:edSearchFileName"},
        {"tvFolders", Qt::Key_Tab, "focus:lbFiles"},
        {"lbFiles", Qt::Key_Tab, "focus:memoComments"},
        // Typing in the comments, the list keys edit the text.
        {"memoComments", Qt::Key_Backspace, "focus:memoComments"},
        {"memoComments", Qt::CTRL | Qt::Key_A, "focus:memoComments"},
        {"tvFolders", Qt::CTRL | Qt::Key_Q, "mmiFileExit"}, // last: it closes the window
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Pane) + " " + QKeySequence(c.Key).toString().toStdString());
        Child<QTabWidget>(w.get(), "tcLeft")->setCurrentIndex(0);
        Child<QTabWidget>(w.get(), "tcLists")->setCurrentIndex(0);
        w->selectNode(w->browse().RootNode());
        w->selectNode(FindNodeByPath("My Catalog\\Music", '\\', w->browse().Tree));
        w->updateCommandStates();
        auto* pane = Child<QWidget>(w.get(), c.Pane);
        pane->setFocus();
        WAIT_TRUE(pane->hasFocus());
        QSignalSpy commands(w.get(), &MainWindow::commandRan);
        QTest::keyClick(pane, c.Key.key(), c.Key.keyboardModifiers());
        const QWidget* focus = QApplication::focusWidget();
        const std::string effect =
            commands.isEmpty() ? "focus:" + (focus ? focus->objectName().toStdString() : std::string())
                               : Names(commands);
        EXPECT_EQ(effect, c.Effect);
    }
}

// The pane without the focus shows its selection unlike the focused one.
TEST_F(Keyboard, OnlyTheFocusedPaneShowsTheActiveHighlight)
{
    const auto w = Show();
    for (const char* name : {"tvFolders", "lbFiles", "lbResults"}) {
        const QPalette colours = Child<QWidget>(w.get(), name)->palette();
        EXPECT_NE(colours.color(QPalette::Inactive, QPalette::Highlight),
                  colours.color(QPalette::Active, QPalette::Highlight))
            << name;
    }
}

// Enter on the question before a removal answers No.
TEST(KeyboardQuestion, RemovalQuestionDefaultsToNo)
{
    QWidget parent;
    std::optional<QMessageBox::StandardButton> defaultButton;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        if (box->defaultButton()) defaultButton = box->standardButton(box->defaultButton());
        QTest::keyClick(box, Qt::Key_Return);
    });
    EXPECT_FALSE(prompter().askYesNo(&parent, QStringLiteral("Remove?")));
    EXPECT_EQ(defaultButton, QMessageBox::No);
}

// F2 edits a name in place in the tree and the contents list: Enter renames, Esc keeps the name.
// A group keeps the name dialog (see CommandKeysBelongToTheEditBox).
TEST_F(Keyboard, F2RenamesInPlace)
{
    dexorin::test::TBrowseFixture f;
    const std::string path = Path("fixture.zkc");
    ASSERT_TRUE(f.Catalog.SaveToFile(path, *f.Root, f.Model.Tree.NodeCount()));
    const auto w = Show();
    ASSERT_TRUE(w->openCatalog(path));
    struct Case {
        const char* Pane;
        Qt::Key End;
        const char* Shown; // the tree's name for the disk afterwards
    };
    for (const Case& c :
         {Case{"tvFolders", Qt::Key_Escape, "USB (/media/usb)"}, Case{"tvFolders", Qt::Key_Return, "Stick"},
          Case{"lbFiles", Qt::Key_Return, "Card"}}) {
        SCOPED_TRACE(std::string(c.Pane) + " " + std::to_string(c.End));
        auto* view = Child<QTreeView>(w.get(), c.Pane);
        TTreeNode* music = FindNodeByPath("My Catalog\\Music", '\\', w->browse().Tree);
        ASSERT_NE(music, nullptr);
        w->selectNode(view->objectName() == "lbFiles" ? music : music->FirstChild());
        view->setFocus();
        WAIT_TRUE(view->hasFocus());
        if (view->objectName() == "lbFiles")
            view->selectionModel()->setCurrentIndex(
                view->model()->index(0, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        w->updateCommandStates();
        QTest::keyClick(view, Qt::Key_F2);
        const QPointer<QLineEdit> editor = view->findChild<QLineEdit*>("edInPlaceName");
        ASSERT_NE(editor, nullptr) << m_prompter.Asked.join(QLatin1Char(' ')).toStdString();
        WAIT_TRUE(!editor || editor->hasFocus());
        ASSERT_NE(editor, nullptr) << "the editor closed as it opened";
        EXPECT_TRUE(m_prompter.Asked.isEmpty()) << m_prompter.Asked.join(' ').toStdString();
        editor->selectAll();
        QTest::keyClicks(editor, c.End == Qt::Key_Escape ? "Ignored" : c.Shown);
        QTest::keyClick(editor, c.End);
        WAIT_TRUE(view->hasFocus());
        EXPECT_EQ(music->FirstChild()->Text, std::string(c.Shown));
    }
}
