#include "gui/Prompter.h"
#include "gui/models/ObjectListModels.h"
#include "tests/core/browse/BrowseFixture.h"
#include "tests/gui/GuiFixture.h"
#include "tests/gui/Wait.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTreeView>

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
