// The window's catalog documents and editing: the password prompt and read-only mode, the name
// dialog's preselection, Catalog Information's checks, and drops the tree must refuse.

#include "core/browse/Editing.h"
#include "gui/LanguageApplier.h"
#include "gui/Prompter.h"
#include "gui/dialogs/CatalogInfoDialog.h"
#include "gui/dialogs/NameDialog.h"
#include "gui/dialogs/PropertiesDialog.h"
#include "gui/models/CatalogTreeModel.h"
#include "tests/core/browse/BrowseFixture.h"
#include "tests/gui/GuiFixture.h"
#include "tests/gui/LanguageSection.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDrag>
#include <QDragMoveEvent>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTimer>
#include <QTreeView>
#include <deque>
#include <set>

using namespace dexorin;
using namespace dexorin::gui;
using namespace dexorin::gui::test;

namespace {
// Answers every question from queues and records what was shown.
class FakePrompter : public Prompter {
public:
    // Errors and warnings are only recorded in Shown, in the order they arrive, so a test can
    // compare the exact list of messages the window produced.
    void showError(QWidget*, const QString& text) override { Shown << text; }
    void showWarning(QWidget*, const QString& text) override { Shown << text; }
    // The question is recorded and answered with YesNo, which stays true unless a test changes it.
    bool askYesNo(QWidget*, const QString& text) override
    {
        Shown << text;
        return YesNo;
    }
    // Every save-changes question is recorded and answered with SaveAnswer, which defaults to
    // Cancel; the closing test counts these recorded texts to see how often the window asked.
    Answer askSaveChanges(QWidget*, const QString& text, const QStringList&) override
    {
        Shown << text;
        return SaveAnswer;
    }
    // Filters is overwritten on each file dialog, so after an action it holds only that dialog's
    // filters; OpenFile is returned as the chosen file.
    QString openFileName(QWidget*, const QString&, const QStringList& filters) override
    {
        Filters = filters;
        return OpenFile;
    }
    // The selected filter is reported as filters[SaveFilter]; QStringList::value yields an empty
    // string when SaveFilter is out of range. For example, SaveFilter 1 with the three save
    // filters reports the scrambled catalog filter.
    QString saveFileName(QWidget*, const QString&, const QStringList& filters, QString* selected) override
    {
        Filters = filters;
        if (selected) *selected = filters.value(SaveFilter);
        return SaveFile;
    }
    // Each call is logged in Asked before it is answered, so a cancelled prompt still counts.
    // Answers come from Names front first: an empty queue or a nullopt entry returns false and
    // leaves text as given, while a string replaces text and returns true.
    bool askName(QWidget*, const QString& label, QString& text, bool password,
                 QPair<int, int> selection) override
    {
        Asked.push_back({label, text, password, selection});
        if (Names.empty()) return false;
        const std::optional<QString> answer = Names.front();
        Names.pop_front();
        if (answer) text = *answer;
        return answer.has_value();
    }

    // One askName call as the window made it: the label, the prefilled text, whether the field
    // hides what is typed, and the selection pair passed with it.
    struct Question {
        QString Label, Text;
        bool Password;
        QPair<int, int> Selection;
    };
    // Shown collects every message text across the test unless the test resets the prompter; Asked
    // keeps every name question in order.
    QStringList Shown, Filters;
    std::vector<Question> Asked;
    // Tests fill Names before the action that prompts, one entry per expected question.
    std::deque<std::optional<QString>> Names;
    bool YesNo = true;
    Answer SaveAnswer = Answer::Cancel;
    QString OpenFile, SaveFile;
    int SaveFilter = 0;
};

// Installs the fake prompter before each test and removes it after, so prompts go through the
// queues instead of blocking on a real dialog.
class DocumentWindow : public GuiFixture {
protected:
    // Tests that need the real message box call setPrompter(nullptr) themselves and must reinstall
    // m_prompter before they end.
    void SetUp() override { setPrompter(&m_prompter); }
    void TearDown() override { setPrompter(nullptr); }

    // The browse fixture catalog, protected with password when one is given.
    std::string SaveFixture(const char* name, const char* password = nullptr)
    {
        // A fresh browse fixture supplies the catalog; it is saved and then dropped, so the window
        // reads the catalog back from the file.
        dexorin::test::TBrowseFixture f;
        if (password) {
            // Protection is set before saving, so the written file asks for the password when
            // opened.
            EXPECT_TRUE(f.Catalog.SetProtection(true, password));
        }
        // The same Path(name) is saved to and returned, so the caller opens exactly the file
        // written here.
        EXPECT_TRUE(f.Catalog.SaveToFile(Path(name), *f.Root, f.Model.Tree.NodeCount()));
        return Path(name);
    }

    // An action that is not found counts as not enabled.
    static bool Enabled(const MainWindow* w, const char* name)
    {
        QAction* action = Child<QAction>(w, name);
        return action && action->isEnabled();
    }

    FakePrompter m_prompter;
};

// Three cases: the exact password gives full access, a password differing only in case is refused
// with a message and read-only mode, and cancelling gives read-only mode without any message.
TEST_F(DocumentWindow, PasswordPromptDecidesReadOnlyMode)
{
    const std::string path = SaveFixture("locked.zkc", "Secret");
    const struct {
        std::optional<QString> typed;
        bool readOnly;
        QStringList shown;
    } cases[] = {
        {QStringLiteral("Secret"), false, {}},
        {QStringLiteral("SECRET"), true, {QStringLiteral("Invalid password!")}},
        {std::nullopt, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.value_or(QStringLiteral("(cancelled)")).toStdString());
        // Resetting the prompter per case keeps Asked and Shown limited to this open; Names then
        // holds the single answer to give.
        m_prompter = {};
        m_prompter.Names = {c.typed};
        // A new window per case, so read-only mode from an earlier case cannot carry over.
        const auto w = Show();
        ASSERT_TRUE(w->openCatalog(path));
        // Exactly one question per open: a refused password is not asked again.
        ASSERT_EQ(m_prompter.Asked.size(), 1u);
        EXPECT_EQ(m_prompter.Asked[0].Label, "Enter a password for full access to this catalog:");
        EXPECT_TRUE(m_prompter.Asked[0].Password);
        EXPECT_TRUE(m_prompter.Asked[0].Text.isEmpty());
        EXPECT_EQ(m_prompter.Shown, c.shown);
        EXPECT_EQ(w->readOnly(), c.readOnly);
        // Read-only mode appends " [read-only]" to the title after the bracketed path.
        EXPECT_EQ(ShownTitle(w.get()).toStdString(),
                  "Dexorin 1.20 - [" + path + "]" + (c.readOnly ? " [read-only]" : ""));
    }
}

// The title marks unsaved changes; the file dialogs name the kinds of catalog files plainly.
TEST_F(DocumentWindow, TitleMarksChangesAndDialogsNameTheFileKinds)
{
    const std::string path = SaveFixture("plain.zkc");
    const auto w = Show();
    ASSERT_TRUE(w->openCatalog(path));
    // The test calls updateCommandStates before each title check so the title reflects the current
    // state.
    w->updateCommandStates();
    const QString title = QString::fromStdString("Dexorin 1.20 - [" + path + "]");
    EXPECT_EQ(ShownTitle(w.get()), title);

    // The queued name answers the name prompt that actAddGroup raises.
    m_prompter.Names = {QStringLiteral("New Group")};
    Child<QAction>(w.get(), "actAddGroup")->trigger();
    ASSERT_TRUE(w->browse().Catalog.Modified);
    w->updateCommandStates();
    // The only change to the title after modification is a trailing asterisk.
    EXPECT_EQ(ShownTitle(w.get()), title + "*");

    // The save name has no extension; with SaveFilter at 0 the test expects ".zkc" to be added, as
    // the title check below shows.
    m_prompter.SaveFile = QString::fromStdString(Path("saved"));
    Child<QAction>(w.get(), "actSaveAs")->trigger();
    // The order of the filters matters because SaveFilter picks one by index.
    EXPECT_EQ(m_prompter.Filters, (QStringList{"Dexorin Catalog (*.zkc)", "Dexorin Scrambled Catalog (*.zke)",
                                               "Dexorin Encrypted Catalog (*.zkp)"}));
    w->updateCommandStates();
    EXPECT_EQ(ShownTitle(w.get()).toStdString(), "Dexorin 1.20 - [" + Path("saved.zkc") + "]");

    // OpenFile is empty here; the test only checks the filters the open dialog offered, with the
    // combined filter first.
    Child<QAction>(w.get(), "actOpen")->trigger();
    EXPECT_EQ(m_prompter.Filters,
              (QStringList{"All Supported Types (*.zkc;*.zke;*.zkp)", "Dexorin Catalog (*.zkc)",
                           "Dexorin Scrambled Catalog (*.zke)", "Dexorin Encrypted Catalog (*.zkp)"}));
}

// The question before a modified catalog goes answers with Save, Discard and Cancel.
TEST_F(DocumentWindow, SaveQuestionOffersSaveDiscardCancel)
{
    // Only the name prompt of actAddGroup goes through the fake; the save question before closing
    // uses the real message box.
    setPrompter(nullptr); // the real message box
    const auto w = Show();
    m_prompter.Names = {QStringLiteral("New Group")};
    setPrompter(&m_prompter);
    Child<QAction>(w.get(), "actAddGroup")->trigger();
    setPrompter(nullptr);
    ASSERT_TRUE(w->browse().Catalog.Modified);

    // Cancel is tried first because it leaves the window open; after Discard the window is closed
    // and the loop ends.
    for (const auto& [button, staysOpen] : {std::pair{"Cancel", true}, std::pair{"Discard", false}}) {
        SCOPED_TRACE(button);
        QStringList offered;
        // The zero-delay timer runs inside the modal loop that close() starts, so the message box
        // is the active modal widget by then; it records every button text and clicks the one
        // named.
        QTimer::singleShot(0, [&, button = QString::fromLatin1(button)] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            QAbstractButton* chosen = nullptr;
            for (QAbstractButton* b : box->buttons()) {
                offered << b->text();
                if (b->text() == button) chosen = b;
            }
            ASSERT_NE(chosen, nullptr);
            chosen->click();
        });
        // close() returns true only when the window agreed to close, so Cancel expects false and
        // Discard true.
        EXPECT_EQ(w->close(), !staysOpen);
        // Sorting makes the check independent of the order in which the box lays out its buttons.
        offered.sort();
        EXPECT_EQ(offered, (QStringList{"Cancel", "Discard", "Save"}));
    }
    setPrompter(&m_prompter);
}

TEST_F(DocumentWindow, PasswordFieldHidesWhatIsTyped)
{
    // A default name dialog shows what is typed; only setPassword(true) switches to hidden input.
    NameDialog dialog;
    auto* field = Child<QLineEdit>(&dialog, "edNewName");
    EXPECT_EQ(field->echoMode(), QLineEdit::Normal);
    dialog.setPassword(true);
    dialog.setLabel(QStringLiteral("Enter a password for full access to this catalog:"));
    EXPECT_EQ(field->echoMode(), QLineEdit::Password);
    // The label does not change the window title.
    EXPECT_EQ(dialog.windowTitle(), "Dexorin");
}

TEST_F(DocumentWindow, ReadOnlyModeWithholdsEveryChange)
{
    const std::string path = SaveFixture("locked.zkc", "Secret");
    // Cancelling the password prompt opens the catalog in read-only mode.
    m_prompter.Names = {std::nullopt};
    const auto w = Show();
    ASSERT_TRUE(w->openCatalog(path));
    ASSERT_TRUE(w->readOnly());
    auto* tree = Child<QTreeView>(w.get(), "tvFolders");
    // A group selected in the tree: every change is off, Save too while modified (bookmarks).
    w->selectNode(FindNodeByPath("My Catalog\\Music", '\\', w->browse().Tree));
    tree->setFocus();
    // Modified is forced so Save would otherwise have a reason to be enabled.
    w->browse().Catalog.Modified = true;
    w->updateCommandStates();
    for (const char* name : {"actSave", "actAddGroup", "actAddVolume", "actAddFolder", "actAddFile",
                             "actSync", "actRename", "actRemove", "tbtnTreeRename", "tbtnTreeRemove"})
        EXPECT_FALSE(Enabled(w.get(), name)) << name;
    // Actions that do not change the catalog stay available in read-only mode.
    for (const char* name : {"actSaveAs", "actCatalogInfo", "actProperties", "actOpen", "actNew"})
        EXPECT_TRUE(Enabled(w.get(), name)) << name;
    // Triggered anyway (a key that reaches a stale entry), nothing changes and nothing is asked.
    const std::size_t nodes = w->browse().Tree.NodeCount();
    // Each action is re-enabled and triggered, so the check covers the handlers as well as the
    // enabled states.
    for (const char* name : {"actAddGroup", "actRename", "actRemove"}) {
        QAction* action = Child<QAction>(w.get(), name);
        action->setEnabled(true);
        action->trigger();
    }
    EXPECT_EQ(w->browse().Tree.NodeCount(), nodes);
    // Had actAddGroup or actRename reached its name prompt, Asked would hold more than the
    // password question.
    EXPECT_EQ(m_prompter.Asked.size(), 1u); // the password only

    // Catalog Information shows without the Protection page and changes nothing.
    TCatalog& catalog = w->browse().Catalog;
    const std::string author = catalog.Author;
    // With true as the second argument the dialog is checked to have a single page and a read-only
    // author field.
    CatalogInfoDialog info(catalog, true, w->messages());
    auto* pages = Child<QTabWidget>(&info, "pcCatalogInfo");
    EXPECT_EQ(pages->count(), 1);
    EXPECT_TRUE(Child<QLineEdit>(&info, "edAuthor")->isReadOnly());
    // The author typed into the read-only field is not stored on accept.
    Child<QLineEdit>(&info, "edAuthor")->setText(QStringLiteral("someone else"));
    info.accept();
    EXPECT_EQ(catalog.Author, author);
    EXPECT_TRUE(catalog.Protected);

    // Save offers Save As; New gives a fully editable catalog.
    m_prompter.SaveFile = QString::fromStdString(Path("copy"));
    // Index 1 of the save filters, so the saved file gets the .zke extension.
    m_prompter.SaveFilter = 1; // Dexorin Scrambled Catalog (*.zke)
    // Save is forced on; in read-only mode it goes through the save file dialog, and the window
    // stays read-only after saving a copy.
    Child<QAction>(w.get(), "actSave")->setEnabled(true);
    Child<QAction>(w.get(), "actSave")->trigger();
    EXPECT_EQ(catalog.FileName, Path("copy.zke"));
    EXPECT_TRUE(w->readOnly());
    // New clears read-only mode and shows the bare title with no file.
    Child<QAction>(w.get(), "actNew")->trigger();
    EXPECT_FALSE(w->readOnly());
    EXPECT_EQ(ShownTitle(w.get()), "Dexorin 1.20");
}

// With SelectNameOnly=1 the selection stops before the last dot: "archive.tar.gz" gives 11
// ("archive.tar"), "noext" gives all 5, and ".hidden" gives 0 because its only dot is first; with
// 0 the whole "song.mp3" (8) is selected.
TEST_F(DocumentWindow, NameDialogPreselectsTheNameBeforeItsExtension)
{
    const struct {
        QString text;
        bool selectNameOnly;
        QPair<int, int> selection;
    } cases[] = {
        {QStringLiteral("song.mp3"), true, {0, 4}},        {QStringLiteral("song.mp3"), false, {0, 8}},
        {QStringLiteral("archive.tar.gz"), true, {0, 11}}, {QStringLiteral("noext"), true, {0, 5}},
        {QStringLiteral("ünïcödé.txt"), true, {0, 7}}, // characters, not bytes
        {QStringLiteral(".hidden"), true, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString() + (c.selectNameOnly ? " name only" : ""));
        // Settings are written before Show, so each new window reads this case's value.
        WriteSettings(c.selectNameOnly ? "[General]\nSelectNameOnly=1\n" : "[General]\nSelectNameOnly=0\n");
        m_prompter = {};
        // The nullopt answer cancels the rename, leaving the group name unchanged.
        m_prompter.Names = {std::nullopt};
        const auto w = Show();
        TTreeNode* root = w->browse().RootNode();
        (void)AddGroup(w->browse(), root, [&](std::string_view) { return c.text.toStdString(); });
        w->selectNode(root->Children.front().get());
        // Focus on the tree makes actRename act on the selected tree node.
        Child<QTreeView>(w.get(), "tvFolders")->setFocus();
        w->updateCommandStates();
        Child<QAction>(w.get(), "actRename")->trigger();
        ASSERT_EQ(m_prompter.Asked.size(), 1u);
        EXPECT_EQ(m_prompter.Asked[0].Text, c.text);
        EXPECT_EQ(m_prompter.Asked[0].Selection, c.selection);
    }
    // The dialog selects what it was given once it shows, with the field focused.
    NameDialog dialog;
    // Given range (0, 4) for "song.mp3", the visible selection is "song".
    dialog.setText(QStringLiteral("song.mp3"), 0, 4);
    dialog.show();
    // The selection is checked only after the dialog is exposed, since the dialog applies it once
    // it shows.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(Child<QLineEdit>(&dialog, "edNewName")->selectedText(), "song");
}

TEST_F(DocumentWindow, CatalogInformationChecksThePasswordBeforeOk)
{
    const struct {
        const char* name;
        bool protect;
        QString password, confirmation;
        bool accepted;
    } cases[] = {
        {"empty password", true, "", "", false},
        {"confirmation differs", true, "abc", "abd", false},
        {"too long to store whole", true, QString(190, QLatin1Char('x')), QString(190, QLatin1Char('x')),
         false},
        {"longest that fits", true, QString(189, QLatin1Char('x')), QString(189, QLatin1Char('x')), true},
        {"unprotected needs none", false, "", "", true},
    };
    TMessageTable messages;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_prompter = {};
        // A fresh catalog per case; Modified is cleared so the test can see whether accept set it.
        TCatalog catalog;
        catalog.New();
        catalog.Modified = false;
        CatalogInfoDialog dialog(catalog, false, messages);
        auto* box = Child<QCheckBox>(&dialog, "chbReadOnly");
        auto* password = Child<QLineEdit>(&dialog, "edPassword");
        // The password field stays disabled until the protection box is checked.
        EXPECT_FALSE(password->isEnabled());
        box->setChecked(c.protect);
        EXPECT_EQ(password->isEnabled(), c.protect);
        password->setText(c.password);
        Child<QLineEdit>(&dialog, "edConfirmation")->setText(c.confirmation);
        Child<QLineEdit>(&dialog, "edAuthor")->setText(QStringLiteral("Ann"));
        // The dialog is shown first so isVisible afterwards tells whether accept closed it or was
        // refused.
        dialog.show();
        dialog.accept();
        EXPECT_EQ(dialog.isVisible(), !c.accepted);
        // A refused accept shows exactly one message, starting with the invalid password text.
        EXPECT_EQ(m_prompter.Shown.size(), c.accepted ? 0 : 1);
        if (!c.accepted) {
            EXPECT_TRUE(m_prompter.Shown[0].startsWith("Invalid password or password confirmation!"));
        }
        // A refused accept leaves the catalog untouched, author included; an accepted one marks it
        // modified.
        EXPECT_EQ(catalog.Modified, c.accepted);
        EXPECT_EQ(catalog.Protected, c.accepted && c.protect);
        EXPECT_EQ(catalog.Author == "Ann", c.accepted);
        if (catalog.Protected) {
            EXPECT_EQ(catalog.Password.size(), 189u);
        }
    }
}

TEST_F(DocumentWindow, TreeRefusesAGroupDroppedOnItsOwnDescendant)
{
    const auto w = Show();
    TBrowseModel& browse = w->browse();
    // named builds a namer that ignores the suggested name and always returns the given one.
    const auto named = [](const char* name) {
        return [name](std::string_view) { return std::string(name); };
    };
    // The Select of each AddGroup result is the node the test uses as that group.
    TTreeNode* outer = AddGroup(browse, browse.RootNode(), named("Outer")).Select;
    TTreeNode* inner = AddGroup(browse, outer, named("Inner")).Select;
    TTreeNode* other = AddGroup(browse, browse.RootNode(), named("Other")).Select;
    auto* tree = Child<QTreeView>(w.get(), "tvFolders");
    // Expanding makes Inner visible, so visualRect gives a real place to drag to.
    tree->expandAll();
    // The selected node is what the tree treats as dragged; the mime data only says the drag comes
    // from the tree.
    w->selectNode(outer);

    QMimeData mime;
    mime.setData(QStringLiteral("application/x-dexorin-rows"), "tree");
    // A drag enters, then moves at once where it entered, then drops; Qt hands the moves and the
    // drop to the widget that took the enter, and the place is decided by the move.
    const auto dragOnto = [&](TTreeNode* target, QEvent::Type type) {
        // indexOf maps a node to its model index, whose rectangle centre is where every event of
        // the drag is sent.
        auto* model = qobject_cast<CatalogTreeModel*>(tree->model());
        const QPoint at = tree->visualRect(model->indexOf(target)).center();
        QDragEnterEvent enter(at, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &enter);
        // A refused enter means the view takes no move or drop, so the drag counts as refused.
        if (!enter.isAccepted()) return false;
        QDragMoveEvent move(at, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &move);
        // For DragMove the move's answer is the result; a drop is only sent when the move was
        // accepted.
        if (type != QEvent::Drop || !move.isAccepted()) return move.isAccepted();
        QDropEvent drop(at, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &drop);
        return drop.isAccepted();
    };
    // Outer onto Inner (its descendant) or onto itself is refused, and the refused drop leaves
    // Outer under the root.
    EXPECT_FALSE(dragOnto(inner, QEvent::DragMove));
    EXPECT_FALSE(dragOnto(outer, QEvent::DragMove));
    EXPECT_FALSE(dragOnto(inner, QEvent::Drop));
    EXPECT_EQ(outer->Parent, browse.RootNode());
    // Onto an unrelated group the drop moves Outer there, selects the target and marks the catalog
    // modified.
    EXPECT_TRUE(dragOnto(other, QEvent::DragMove));
    EXPECT_TRUE(dragOnto(other, QEvent::Drop));
    EXPECT_EQ(outer->Parent, other);
    EXPECT_EQ(w->selectedNode(), other);
    EXPECT_TRUE(browse.Catalog.Modified);
}

TEST_F(DocumentWindow, PropertiesShowThePagesOfTheObjectAndWithholdEditsInReadOnlyMode)
{
    const std::string path = SaveFixture("locked.zkc", "Secret");
    m_prompter.Names = {std::nullopt};
    const auto w = Show();
    ASSERT_TRUE(w->openCatalog(path));
    ASSERT_TRUE(w->readOnly());
    // A separate fixture describes the objects, independent of the window's read-only catalog.
    dexorin::test::TBrowseFixture f;
    const TMessageTable messages;
    // Builds the properties view of the object's node as seen from the tree, reports through
    // captionReadOnly whether the name field is read-only, and returns the tab object names joined
    // by spaces.
    const auto pagesOf = [&](PFileObject object, bool readOnly, bool* captionReadOnly) {
        TBrowseSelection sel;
        sel.Node = f.Node(object);
        const TPropertiesView view =
            DescribeProperties(PropertiesSubject(f.Model, acTree, sel, {}), messages, readOnly, {});
        PropertiesDialog dialog(view, QIcon());
        *captionReadOnly = Child<QLineEdit>(&dialog, "edName")->isReadOnly();
        QStringList pages;
        auto* tabs = Child<QTabWidget>(&dialog, "pcProperties");
        for (int i = 0; i < tabs->count(); ++i)
            pages << tabs->widget(i)->objectName();
        return pages.join(' ');
    };
    bool readOnlyCaption = false;
    // The root shows only the General page and its caption is read-only even with full access.
    EXPECT_EQ(pagesOf(f.Root, false, &readOnlyCaption), "tsGeneral");
    EXPECT_TRUE(readOnlyCaption);
    // A group's caption is editable with full access and read-only when readOnly is passed.
    EXPECT_EQ(pagesOf(f.Music, false, &readOnlyCaption), "tsGeneral");
    EXPECT_FALSE(readOnlyCaption);
    EXPECT_EQ(pagesOf(f.Music, true, &readOnlyCaption), "tsGeneral");
    EXPECT_TRUE(readOnlyCaption);
    // A volume adds the volume page; a file adds file, volume and summary pages, in that order.
    EXPECT_EQ(pagesOf(f.Usb, false, &readOnlyCaption), "tsGeneral tsVolumeInfo");
    EXPECT_EQ(pagesOf(f.Rock, false, &readOnlyCaption), "tsGeneral tsFileInfo tsVolumeInfo tsSummary");

    // In the window, read-only mode leaves the caption and comment of a group as they were.
    PFileObject music = FindNodeByPath("My Catalog\\Music", '\\', w->browse().Tree)->Data;
    w->selectNode(FindNodeOfObject(w->browse().Tree, music));
    Child<QTreeView>(w.get(), "tvFolders")->setFocus();
    w->updateCommandStates();
    // The zero-delay timer runs inside the dialog's modal loop; it types a new name and accepts,
    // and the checks after the trigger confirm nothing was stored.
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<PropertiesDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(Child<QLineEdit>(dialog, "edName")->isReadOnly());
        EXPECT_TRUE(Child<QPlainTextEdit>(dialog, "mmComments")->isReadOnly());
        Child<QLineEdit>(dialog, "edName")->setText(QStringLiteral("Changed"));
        dialog->accept();
    });
    Child<QAction>(w.get(), "actProperties")->trigger();
    EXPECT_EQ(ObjectCaption(*music), "Music");
    EXPECT_FALSE(w->browse().Catalog.Modified);
}

TEST_F(DocumentWindow, PropertiesOfAContentsRowLeaveItsCommentInThePanel)
{
    const auto w = Show();
    ASSERT_TRUE(w->openCatalog(SaveFixture("music.zkc")));
    auto* files = Child<QTreeView>(w.get(), "lbFiles");
    w->selectNode(w->browse().RootNode());
    w->updateCommandStates();
    files->setFocus();
    // Focus on the contents list with its first row current makes actProperties act on that row
    // rather than the tree node.
    files->selectionModel()->setCurrentIndex(files->model()->index(0, 0),
                                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    w->updateCommandStates();
    // Runs inside the Properties dialog's modal loop: sets the comment and accepts.
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<PropertiesDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        Child<QPlainTextEdit>(dialog, "mmComments")->setPlainText(QStringLiteral("row comment"));
        dialog->accept();
    });
    Child<QAction>(w.get(), "actProperties")->trigger();
    // The row's object is found by its caption, and its comment checked against what was typed.
    const QString caption = files->model()->index(0, 0).data().toString();
    for (PFileObject row : *w->browse().RootNode()->Data->Children)
        if (QString::fromStdString(std::string(ObjectCaption(*row))) == caption) {
            EXPECT_EQ(row->Comment(), "row comment");
        }
    // The comment panel of the window already shows the new comment after the dialog closes.
    EXPECT_EQ(Child<QPlainTextEdit>(w.get(), "memoComments")->toPlainText(), QStringLiteral("row comment"));
}

TEST_F(DocumentWindow, ContentsRowDroppedOnAGroupRowMovesIntoIt)
{
    const auto w = Show();
    ASSERT_TRUE(w->openCatalog(SaveFixture("music.zkc")));
    auto* files = Child<QTreeView>(w.get(), "lbFiles");
    w->selectNode(w->browse().RootNode());
    w->updateCommandStates();
    // Finds a contents row by caption; a missing caption fails the test and yields an invalid
    // index.
    const auto rowOf = [&](const char* caption) {
        for (int row = 0; row < files->model()->rowCount(); ++row)
            if (files->model()->index(row, 0).data().toString() == caption)
                return files->model()->index(row, 0);
        ADD_FAILURE() << caption;
        return QModelIndex();
    };
    QMimeData mime;
    // The payload marks the drag as coming from the contents list.
    mime.setData(QStringLiteral("application/x-dexorin-rows"), "contents");
    // Unlike the tree helper, this sends the drop right after the enter, with no move in between.
    const auto dropOn = [&](const QModelIndex& target) {
        const QPoint at = files->visualRect(target).center();
        QDragEnterEvent enter(at, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(files->viewport(), &enter);
        if (!enter.isAccepted()) return false;
        QDropEvent drop(at, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(files->viewport(), &drop);
        return drop.isAccepted();
    };
    // Making the disk row current makes it the dragged row.
    const QModelIndex disk = rowOf("Win (D:)");
    files->selectionModel()->setCurrentIndex(disk,
                                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Onto itself (not a group) is refused; onto the group row it moves there.
    EXPECT_FALSE(dropOn(disk));
    // Dropped on the Music group row, the disk moves under Music, and the contents of the root
    // then show one row.
    EXPECT_TRUE(dropOn(rowOf("Music")));
    const TTreeNode* music = FindNodeByPath("My Catalog\\Music", '\\', w->browse().Tree);
    ASSERT_NE(music, nullptr);
    EXPECT_NE(FindNodeByPath("My Catalog\\Music\\Win (D:)", '\\', w->browse().Tree), nullptr);
    EXPECT_EQ(files->model()->rowCount(), 1);
    EXPECT_TRUE(w->browse().Catalog.Modified);
}

// Read-only mode refuses drops on the tree and the contents list, but rows can still be dragged to
// the bookmark page.
TEST_F(DocumentWindow, ContentsRowNotYetSelectedIsDraggedByPressAndMoveAlsoInReadOnlyMode)
{
    // The same press-and-move drag is checked with full access and in read-only mode.
    for (const bool readOnly : {false, true}) {
        SCOPED_TRACE(readOnly ? "read-only" : "full access");
        // The nullopt answers the password prompt of the locked file with cancel, which gives
        // read-only mode.
        m_prompter.Names = {std::nullopt};
        const auto w = Show();
        ASSERT_TRUE(
            w->openCatalog(readOnly ? SaveFixture("locked.zkc", "Secret") : SaveFixture("music.zkc")));
        ASSERT_EQ(w->readOnly(), readOnly);
        auto* files = Child<QTreeView>(w.get(), "lbFiles");
        w->selectNode(w->browse().RootNode());
        w->updateCommandStates();
        // Row 0 is made current and row 1 is pressed, so at least two rows are needed.
        ASSERT_GE(files->model()->rowCount(), 2);
        files->selectionModel()->setCurrentIndex(
            files->model()->index(0, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        // Press on a row that is not selected and move it: the press selects that row and the move
        // starts the window's own drag of it (the offscreen platform ends the drag at once).
        const QModelIndex pressed = files->model()->index(1, 0);
        const QPoint from = files->visualRect(pressed).center();
        // Moving four times the drag distance is well past the threshold that starts a drag.
        const QPoint to = from + QPoint(0, 4 * QApplication::startDragDistance());
        QMouseEvent press(QEvent::MouseButtonPress, from, files->viewport()->mapToGlobal(from),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(files->viewport(), &press);
        QMouseEvent move(QEvent::MouseMove, to, files->viewport()->mapToGlobal(to), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(files->viewport(), &move);
        // The press on row 1 selected it even though row 0 was current.
        EXPECT_TRUE(files->selectionModel()->isRowSelected(1, {}));
        bool started = false;
        // The drag is found as a direct QDrag child of the list carrying the rows format.
        for (const QDrag* drag : files->findChildren<QDrag*>(Qt::FindDirectChildrenOnly))
            started = started || drag->mimeData()->hasFormat(QStringLiteral("application/x-dexorin-rows"));
        EXPECT_TRUE(started);
        // The release ends the press so the next iteration starts with no button held.
        QMouseEvent release(QEvent::MouseButtonRelease, to, files->viewport()->mapToGlobal(to),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(files->viewport(), &release);
    }
}

TEST_F(DocumentWindow, RecentEntryOfAMissingFileSaysSoAndLeavesTheMenu)
{
    const std::string kept = SaveFixture("kept.zkc");
    const std::string gone = Path("gone.zkc");
    // Two recent entries: a file that exists and one that was never written.
    WriteSettings("[Recent]\n0=" + kept + "\n1=" + gone + "\n");
    const auto w = Show();
    // Recent entries are recognised by a status tip starting with the test folder; the list is
    // rebuilt on each call since the menu changes between calls.
    const auto entries = [&] {
        QList<QAction*> found;
        for (QAction* a : Child<QMenu>(w.get(), "mmiFile")->actions())
            if (a->statusTip().startsWith(QString::fromStdString(Path(""))) && !a->isSeparator()) found << a;
        return found;
    };
    ASSERT_EQ(entries().size(), 2);
    EXPECT_EQ(entries()[1]->toolTip().toStdString(), gone);
    // Triggering the missing file shows one message and removes its entry from the menu.
    entries()[1]->trigger();
    ASSERT_EQ(m_prompter.Shown.size(), 1);
    EXPECT_TRUE(m_prompter.Shown[0].startsWith("File \"")) << m_prompter.Shown[0].toStdString();
    EXPECT_TRUE(m_prompter.Shown[0].endsWith("gone.zkc\" was not found."))
        << m_prompter.Shown[0].toStdString();
    ASSERT_EQ(entries().size(), 1);
    // Opening the kept file also drops it from the list, since the open catalog is not listed.
    entries()[0]->trigger();
    EXPECT_EQ(ShownTitle(w.get()).toStdString(), "Dexorin 1.20 - [" + kept + "]");
    EXPECT_TRUE(entries().isEmpty()) << "the open catalog is not listed";
}

TEST_F(DocumentWindow, ClosingAModifiedCatalogAsksAndCancelKeepsTheWindow)
{
    const auto w = Show();
    (void)AddGroup(w->browse(), w->browse().RootNode(), [](std::string_view) { return std::string("G"); });
    m_prompter.SaveAnswer = Prompter::Answer::Cancel;
    // Cancel refuses the close and the window stays visible.
    EXPECT_FALSE(w->close());
    EXPECT_TRUE(w->isVisible());
    // Yes with a save that fails (the folder is missing) keeps it open too.
    m_prompter.SaveAnswer = Prompter::Answer::Yes;
    m_prompter.SaveFile = QString::fromStdString(Path("missing/cat.zkc"));
    EXPECT_FALSE(w->close());
    EXPECT_TRUE(w->browse().Catalog.Modified);
    EXPECT_TRUE(m_prompter.Shown.last().startsWith("Unable to save this file!"));
    // Saving as "cat" succeeds with ".zkc" added, so this close returns true.
    m_prompter.SaveFile = QString::fromStdString(Path("cat"));
    EXPECT_TRUE(w->close());
    EXPECT_EQ(w->browse().Catalog.FileName, Path("cat.zkc"));
    // The save question was asked once for each of the three close attempts.
    EXPECT_EQ(m_prompter.Shown.count("Current catalog has been modified. Do you want to save changes?"), 3);
}

// The load runs without the event loop: the progress window paints each stage at once, and no
// other event (a timer here) is handled from the first stage to the last.
TEST_F(DocumentWindow, ProgressWindowPaintsTheStagesOfALoad)
{
    const std::string path = SaveFixture("music.zkc");
    const auto w = Show();
    // Records each distinct non-empty text of the stage label at paint time, collapsing repeats,
    // together with the tick count at each paint.
    struct StagePainter : QObject {
        QStringList Painted;
        std::set<int> TicksWhilePainting;
        const int* Ticks = nullptr;
        bool eventFilter(QObject* o, QEvent* e) override
        {
            if (e->type() == QEvent::Paint && o->objectName() == "lblStage") {
                const QString text = static_cast<QLabel*>(o)->text();
                if (text.isEmpty()) return false;
                if (Painted.isEmpty() || Painted.last() != text) Painted << text;
                // A single tick value over all paints means the timer never fired between the
                // first stage and the last.
                TicksWhilePainting.insert(*Ticks);
            }
            return false;
        }
    } painter;
    // Installed on the application so paints of the progress window's label are seen too.
    qApp->installEventFilter(&painter);
    int ticks = 0;
    painter.Ticks = &ticks;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    // A zero-interval timer fires whenever the event loop runs, so any tick between paints would
    // show.
    timer.start(0);
    ASSERT_TRUE(w->openCatalog(path));
    // The filter is removed while painter still exists.
    qApp->removeEventFilter(&painter);
    EXPECT_EQ(painter.TicksWhilePainting.size(), 1u);
    EXPECT_TRUE(painter.Painted.contains("Loading the file...")) << painter.Painted.join('|').toStdString();
    EXPECT_EQ(painter.Painted.last(), "Building objects tree...")
        << painter.Painted.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(QApplication::activeWindow(), w.get()) << "the progress window never takes the activation";
}

// The dialogs' sections of the English language file name controls that exist, once each, and
// applying the file leaves every text as built in.
TEST_F(DocumentWindow, DialogSectionsOfTheEnglishFileMatchTheDialogs)
{
    const TLanguageFile english = EnglishLanguage();
    TCatalog catalog;
    catalog.New();
    const TMessageTable messages;
    TPropertiesView everything;
    // All optional pages are turned on so every control named in the language section exists.
    everything.FileInfo = everything.VolumeInfo = everything.Summary = true;
    everything.Title = "Properties";
    NameDialog name;
    CatalogInfoDialog info(catalog, false, messages);
    PropertiesDialog properties(everything, QIcon());
    // The list is typed explicitly because the three dialogs have different pointer types.
    for (QDialog* dialog : std::initializer_list<QDialog*>{&name, &info, &properties})
        ExpectLanguageSectionMatches(dialog, english);
}

// The Protection page says what protection keeps and what it does not.
TEST_F(DocumentWindow, TheProtectionPageSaysProtectionOnlyStopsHonestUsers)
{
    TCatalog catalog;
    catalog.New();
    const TMessageTable messages;
    // A catalog opened with full access, so the dialog includes the Protection page with its note.
    CatalogInfoDialog info(catalog, false, messages);
    const QString note = Child<QLabel>(&info, "lblProtectionNote")->text();
    EXPECT_TRUE(note.contains(QStringLiteral("only keeps honest users"))) << note.toStdString();
    EXPECT_TRUE(note.contains(QStringLiteral("read the password back"))) << note.toStdString();
    EXPECT_TRUE(note.contains(QStringLiteral("anywhere else"))) << note.toStdString();
}

} // namespace
