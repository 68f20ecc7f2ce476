// The Search page's set-up: the condition panel and its editors, the date editor, stored
// queries and the "Look in" scopes.

#include "gui/search/SearchPage.h"

#include "core/catalog/Catalog.h"
#include "core/search/StoredQueries.h"
#include "core/settings/LanguageFile.h"
#include "core/settings/SettingsFile.h"
#include "gui/LanguageApplier.h"
#include "gui/Prompter.h"
#include "gui/QtText.h"
#include "gui/search/CatalogTreeDialog.h"
#include "gui/search/ConditionPanel.h"
#include "gui/search/DateEditor.h"
#include "gui/search/SizeSpinBox.h"
#include "gui/search/TemplatesDialog.h"
#include "tests/core/browse/BrowseFixture.h"
#include "tests/gui/GuiFixture.h"
#include "tests/gui/LanguageSection.h"
#include "tests/gui/Wait.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>

using namespace dexorin;
using namespace dexorin::gui;
using namespace dexorin::gui::test;

namespace {

// Scripted prompter for the Search page: askName hands back Name when one is set and otherwise
// reports a cancelled dialog, every yes/no question is answered no, and each error text is kept in
// Errors.
class NamingPrompter : public Prompter {
public:
    void showError(QWidget*, const QString& text) override { Errors << text; }
    bool askYesNo(QWidget*, const QString&) override { return false; }
    // With Name empty this returns false and leaves text untouched, as a cancelled name dialog
    // would; the default-text flag and selection range are ignored.
    bool askName(QWidget*, const QString&, QString& text, bool, QPair<int, int>) override
    {
        if (!Name) return false;
        text = *Name;
        return true;
    }
    std::optional<QString> Name;
    QStringList Errors;
};

// Each test routes the page's dialogs to m_prompter, so a test scripts a save by setting
// m_prompter.Name before triggering the command.
class SearchPageTest : public GuiFixture {
protected:
    void SetUp() override { setPrompter(&m_prompter); }
    // The prompter is cleared after each test so no pointer to m_prompter stays installed once the
    // fixture object is destroyed.
    void TearDown() override { setPrompter(nullptr); }

    // Saves the browse fixture's catalog as music.zkc in the test folder, then opens it in a new
    // window; EXPECT is used because gtest's ASSERT cannot return from a function that returns a
    // value.
    std::unique_ptr<MainWindow> ShowMusic()
    {
        dexorin::test::TBrowseFixture f;
        EXPECT_TRUE(f.Catalog.SaveToFile(Path("music.zkc"), *f.Root, f.Model.Tree.NodeCount()));
        auto w = Show();
        EXPECT_TRUE(w->openCatalog(Path("music.zkc")));
        return w;
    }

    // Looks an action up by object name; the result is triggered without a null check, so a
    // misspelt name fails the test by crashing.
    static QAction* Entry(const MainWindow& w, const char* name)
    {
        return w.findChild<QAction*>(QString::fromLatin1(name));
    }

    NamingPrompter m_prompter;
};

// Four added conditions give four top-level categories in the order they were added, each with the
// value rows its kind needs.
TEST_F(SearchPageTest, ConditionRowsFollowTheirKinds)
{
    const auto w = Show();
    SearchPage* page = w->searchPage();
    ConditionPanel* panel = page->panel();
    // The panel is hidden while it holds no condition and shows once one is added.
    EXPECT_TRUE(panel->isHidden());
    Entry(*w, "pmiCondFileSize")->trigger();
    Entry(*w, "pmiCondFileDate")->trigger();
    Entry(*w, "pmiCondComments")->trigger();
    Entry(*w, "pmiCondInfo004")->trigger(); // audio bitrate
    EXPECT_FALSE(panel->isHidden());

    struct Row {
        const char* category;
        QStringList values;
    };
    // Expected children per category: the bitrate information condition has a relation and a value
    // but, unlike file size, no units row.
    const Row rows[] = {{"File Size", {"Relation", "Units", "Value"}},
                        {"File Date", {"Date From", "Date To"}},
                        {"A Word Or A Phrase In Comments", {"Text"}},
                        {"Audio File Information - Bitrate", {"Relation", "Value"}}};
    ASSERT_EQ(panel->topLevelItemCount(), 4);
    for (int i = 0; i < 4; ++i) {
        const QTreeWidgetItem* category = panel->topLevelItem(i);
        EXPECT_EQ(category->text(0), rows[i].category);
        QStringList captions;
        for (int k = 0; k < category->childCount(); ++k)
            captions << category->child(k)->text(0);
        EXPECT_EQ(captions, rows[i].values) << rows[i].category;
    }
    // Defaults of a new bitrate condition: relation More, an empty value, and Code "004" as in the
    // action name pmiCondInfo004.
    EXPECT_EQ(panel->valueRow(3, ConditionPanel::fRelation)->text(1), "More");
    EXPECT_EQ(panel->valueRow(3, ConditionPanel::fInfoValue)->text(1), "");
    EXPECT_EQ(panel->conditions()[3].Code, "004");
    // A new date condition starts with From equal to To.
    EXPECT_EQ(panel->conditions()[1].DateFrom, panel->conditions()[1].DateTo); // today

    // Deleting through a value row removes its whole condition.
    auto* deleteLink = Child<QWidget>(w.get(), "lnkDeleteCondition");
    // With nothing selected the delete link is disabled; selecting any value row of a condition
    // enables it.
    panel->clearSelection();
    EXPECT_FALSE(deleteLink->isEnabled());
    panel->setCurrentItem(panel->valueRow(2, ConditionPanel::fText));
    EXPECT_TRUE(deleteLink->isEnabled());
    // The comments condition at index 2 goes, so the bitrate condition moves from index 3 to 2 and
    // only three categories remain.
    page->deleteCondition();
    ASSERT_EQ(panel->conditions().size(), 3u);
    EXPECT_EQ(panel->conditions()[2].Kind, ckFileInfo);
    EXPECT_EQ(panel->topLevelItemCount(), 3);
}

// The editors of the property grid write into the conditions; an open editor is committed when
// the search starts or the query is saved.
TEST_F(SearchPageTest, EditorsWriteTheirFieldsAndCommitOnSave)
{
    const auto w = Show();
    SearchPage* page = w->searchPage();
    ConditionPanel* panel = page->panel();
    Entry(*w, "pmiCondFileSize")->trigger();

    // Selecting the units row opens a combo box inside the panel; WAIT_TRUE polls until it exists.
    panel->setCurrentItem(panel->valueRow(0, ConditionPanel::fUnits));
    QComboBox* units = nullptr;
    WAIT_TRUE(units = panel->findChild<QComboBox*>());
    EXPECT_EQ(units->count(), 4);
    // Index 3 is the last of the four unit entries.
    units->setCurrentIndex(3); // GBytes
    // Down moves on to the next row with the keyboard, keeping the value chosen.
    QTest::keyClick(units, Qt::Key_Down);
    EXPECT_EQ(panel->currentItem(), panel->valueRow(0, ConditionPanel::fSizeValue));
    EXPECT_EQ(panel->conditions()[0].Units, unGBytes);
    EXPECT_EQ(panel->valueRow(0, ConditionPanel::fUnits)->text(1), "GBytes");

    SizeSpinBox* value = nullptr;
    WAIT_TRUE(value = panel->findChild<SizeSpinBox*>());
    auto* typed = value->findChild<QLineEdit*>();
    typed->selectAll();
    // 6442450944 is 6 × 2^30, above 2^32, so it shows whether the value survives typing, the
    // condition and the settings file without 32-bit truncation.
    QTest::keyClicks(typed, "6442450944"); // beyond 32 bits
    // Saving commits the value being typed.
    m_prompter.Name = QStringLiteral("Big");
    // The spin box editor is still open here; saving must commit its typed text before the
    // condition is stored under the name "Big".
    Entry(*w, "pmiSaveCurrentQuery")->trigger();
    EXPECT_TRUE(m_prompter.Errors.isEmpty()) << toStd(m_prompter.Errors.join('\n'));
    EXPECT_EQ(panel->conditions()[0].Value, 6442450944LL);
    // Read back from the settings file on disk, not from the page, to prove the stored copy holds
    // the full value.
    EXPECT_EQ(LoadQuery(ReadSettingsFile(SettingsPath()), "Big", "")->Conditions.at(0).Value, 6442450944LL);

    // A name the settings cannot keep apart is refused with the reason.
    m_prompter.Name = QStringLiteral("rock|pop");
    Entry(*w, "pmiSaveCurrentQuery")->trigger();
    ASSERT_EQ(m_prompter.Errors.size(), 1);
    EXPECT_TRUE(m_prompter.Errors[0].contains(QLatin1String("\"|\"")));
    EXPECT_EQ(StoredQueryNames(ReadSettingsFile(SettingsPath())), std::vector<std::string>{"Big"});
}

TEST_F(SearchPageTest, DateEditorWritesThePickedDayAndClosesOnEscOrDeactivation)
{
    const auto w = Show();
    SearchPage* page = w->searchPage();
    ConditionPanel* panel = page->panel();
    DateEditor* editor = page->dateEditor();
    Entry(*w, "pmiCondFileSize")->trigger();
    Entry(*w, "pmiCondFileDate")->trigger();

    // Size was added first, so the date condition is at index 1; selecting its To row brings up
    // the date editor captioned "Date To".
    QTreeWidgetItem* to = panel->valueRow(1, ConditionPanel::fDateTo);
    panel->setCurrentItem(to);
    ASSERT_TRUE(editor->isVisible());
    EXPECT_EQ(Child<QLabel>(editor, "lbDateEditor")->text(), "Date To");
    // OK writes the picked day into both the condition and the row text as short date text, then
    // hides the editor.
    editor->setPickedDate(QDate(2021, 7, 3));
    Child<QPushButton>(editor, "btnDateOK")->click();
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(toQ(panel->conditions()[1].DateTo), shortDateText(QDate(2021, 7, 3)));
    EXPECT_EQ(to->text(1), shortDateText(QDate(2021, 7, 3)));
    // Closing selects the category of the edited condition.
    EXPECT_EQ(panel->currentItem(), panel->topLevelItem(1));

    // Esc closes it without writing; the picker keeps the last date picked.
    QTreeWidgetItem* from = panel->valueRow(1, ConditionPanel::fDateFrom);
    // Kept so the check after Esc can prove the From date was not written.
    const std::string before = panel->conditions()[1].DateFrom;
    panel->setCurrentItem(from);
    ASSERT_TRUE(editor->isVisible());
    // The picker still shows 3 July 2021 from the last pick rather than the From row's own date.
    EXPECT_EQ(editor->pickedDate(), QDate(2021, 7, 3));
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(panel->conditions()[1].DateFrom, before);

    // Another window taking the activation closes it.
    panel->setCurrentItem(panel->valueRow(1, ConditionPanel::fDateTo));
    ASSERT_TRUE(editor->isVisible());
    // The editor is made active first and the wait lets that take effect, so handing activation
    // back to the main window is a real loss of activation that must hide it.
    QApplication::setActiveWindow(editor);
    WAIT_TRUE(QApplication::activeWindow() == editor);
    QApplication::setActiveWindow(w.get());
    WAIT_TRUE(!editor->isVisible());
}

// The catalog's content plug-ins add a submenu each after the separator, rebuilt with the catalog.
TEST_F(SearchPageTest, PluginFieldsJoinTheAddConditionMenu)
{
    const auto w = Show();
    SearchPage* page = w->searchPage();
    QMenu* menu = page->addConditionMenu();
    // Lists only visible actions, separators as "-", so a hidden separator with no plugin submenus
    // after it does not show.
    const auto texts = [&] {
        QStringList shown;
        for (const QAction* a : menu->actions())
            if (a->isVisible()) shown << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return shown;
    };
    const QStringList builtIn{"File Size",
                              "File Date",
                              "Word Or Phrase In Comments",
                              "Audio File Information",
                              "Video File Information",
                              "Executable File Information",
                              "Image File Information"};
    EXPECT_EQ(texts(), builtIn);

    // One plugin with one field; the key is the plugin name, a \x11 character and the field name,
    // split into two literals so the hex escape does not swallow the following "B".
    TPluginEntry plugin;
    plugin.Name = "wdx_meta.wdx";
    TPluginEntry field;
    field.Name = "Bit&rate";
    field.Key = "wdx_meta.wdx\x11"
                "Bit&rate";
    field.FieldType = 2;
    plugin.Fields = {field};
    page->catalogReplaced({plugin});
    // Adding a plugin shows the separator and one submenu whose caption is the plugin file name
    // upper-cased without its extension: "wdx_meta.wdx" becomes "WDX_META".
    ASSERT_EQ(texts(), (builtIn + QStringList{"-", "WDX_META"}));
    QMenu* sub = menu->actions().last()->menu();
    ASSERT_NE(sub, nullptr);
    ASSERT_EQ(sub->actions().size(), 1);
    // The ampersand is doubled in the menu text so it shows literally instead of marking a
    // shortcut.
    EXPECT_EQ(sub->actions()[0]->text(), "Bit&&rate");
    sub->actions()[0]->trigger();
    ASSERT_EQ(page->panel()->conditions().size(), 1u);
    // The condition's Code is the whole field key, while the category caption drops the ampersand:
    // "WDX_META - Bitrate".
    EXPECT_EQ(page->panel()->conditions()[0].Code, field.Key);
    EXPECT_EQ(page->panel()->topLevelItem(0)->text(0), "WDX_META - Bitrate");

    // An empty plugin list removes the submenu and its separator again.
    page->catalogReplaced({});
    EXPECT_EQ(texts(), builtIn);
}

// The indicator gives up whole middle components of a long path before it cuts into a name.
TEST_F(SearchPageTest, IndicatorShortensPathsByWholeComponents)
{
    // Each expected string is given exactly its own width, so the result must equal it: first the
    // whole path, then Music dropped, then USB and Rock too, and last "My Catalog" as well,
    // leaving only the final name.
    const QFontMetrics metrics(QApplication::font());
    const QString path = QStringLiteral("My Catalog\\Music\\USB\\Rock\\Live");
    for (const QString& shown : {path, QStringLiteral("My Catalog\\...\\USB\\Rock\\Live"),
                                 QStringLiteral("My Catalog\\...\\Live"), QStringLiteral("...\\Live")})
        EXPECT_EQ(elidePath(path, metrics, metrics.horizontalAdvance(shown)), shown);
    // One pixel narrower than "...\Live": no exact text is required, only that the result fits the
    // width.
    const int narrow = metrics.horizontalAdvance(QStringLiteral("...\\Live")) - 1;
    EXPECT_LE(metrics.horizontalAdvance(elidePath(path, metrics, narrow)), narrow);
}

// Committing before a search or a save moves the selection up a row without opening that row's
// editor: a date row above does not bring up the date editor.
TEST_F(SearchPageTest, CommittingOpensNoEditorOnTheRowAbove)
{
    const auto w = Show();
    SearchPage* page = w->searchPage();
    ConditionPanel* panel = page->panel();
    Entry(*w, "pmiCondFileDate")->trigger();
    Entry(*w, "pmiCondComments")->trigger();
    Entry(*w, "pmiCondFileSize")->trigger();

    // Conditions are date (0), comments (1), size (2); with the comments category current, saving
    // moves the selection up to the last row of condition 0, its To date row.
    panel->setCurrentItem(panel->topLevelItem(1));
    m_prompter.Name = QStringLiteral("Dates");
    Entry(*w, "pmiSaveCurrentQuery")->trigger();
    EXPECT_EQ(panel->currentItem(), panel->valueRow(0, ConditionPanel::fDateTo));
    EXPECT_FALSE(page->dateEditor()->isVisible());

    // With the size category current, starting a search moves to the comments text row without
    // opening its line editor; the wait keeps the test from ending while the search still runs.
    panel->setCurrentItem(panel->topLevelItem(2));
    ASSERT_TRUE(page->start());
    EXPECT_EQ(panel->currentItem(), panel->valueRow(1, ConditionPanel::fText));
    EXPECT_EQ(panel->findChild<QLineEdit*>(), nullptr);
    WAIT_TRUE_FOR(!page->running(), 10000);
}

// A query saved over another replaces it whole, with sizes above 4 GiB and information
// conditions intact and captioned as the menu captions them.
TEST_F(SearchPageTest, StoredQueriesRoundTripAndOverwriteCleanly)
{
    const auto w = ShowMusic();
    SearchPage* page = w->searchPage();
    ConditionPanel* panel = page->panel();
    // Comments is added twice, giving two separate conditions and four in all.
    for (const char* entry : {"pmiCondFileSize", "pmiCondInfo004", "pmiCondComments", "pmiCondComments"})
        Entry(*w, entry)->trigger();
    // 5 << 30 is 5368709120, above 4 GiB; the row text later shows it as plain digits.
    panel->setField(panel->valueRow(0, ConditionPanel::fSizeValue), qlonglong(5) << 30);
    panel->setField(panel->valueRow(1, ConditionPanel::fRelation), int(rlLess));
    panel->setField(panel->valueRow(1, ConditionPanel::fInfoValue), QStringLiteral("128"));
    Child<QLineEdit>(w.get(), "edSearchFileName")->setText(QStringLiteral("*.mp3"));
    // The scope is set to the Music branch; resetLookIn before loading makes the load itself
    // restore it.
    page->chooseScope(FindNodeByPath("My Catalog\\Music", '\\', w->browse().Tree));
    ASSERT_TRUE(page->saveQuery(QStringLiteral("Music")).ok());
    const TConditionList saved = panel->conditions();

    page->resetLookIn();
    page->loadQuery(QStringLiteral("Music"));
    EXPECT_EQ(panel->conditions(), saved);
    EXPECT_EQ(panel->valueRow(0, ConditionPanel::fSizeValue)->text(1), "5368709120");
    EXPECT_EQ(panel->topLevelItem(1)->text(0), "Audio File Information - Bitrate");
    EXPECT_EQ(panel->valueRow(1, ConditionPanel::fRelation)->text(1), "Less");
    EXPECT_EQ(page->lookInPath(), "My Catalog\\Music");
    // The Look in box shows only the last component of the scope path.
    EXPECT_EQ(Child<QComboBox>(w.get(), "cbSearchLookIn")->currentText(), "Music");

    // Saved again with two conditions: loading gives those two, nothing of the four before.
    panel->setCurrentItem(panel->topLevelItem(3));
    page->deleteCondition();
    panel->setCurrentItem(panel->topLevelItem(2));
    page->deleteCondition();
    ASSERT_TRUE(page->saveQuery(QStringLiteral("Music")).ok());
    page->loadQuery(QStringLiteral("Music"));
    ASSERT_EQ(panel->conditions().size(), 2u);
    // Overwriting "Music" replaces the stored query whole: no trace of the third and fourth
    // conditions loads back.
    EXPECT_EQ(panel->conditions(), TConditionList(saved.begin(), saved.begin() + 2));

    // The Search Options menu lists it above its fixed entries.
    ASSERT_TRUE(page->saveQuery(QStringLiteral("Rock & Roll")).ok());
    QMenu* menu = page->optionsMenu();
    // Emitting aboutToShow makes the menu build its stored-query entries as it does when opened.
    Q_EMIT menu->aboutToShow();
    QStringList texts;
    for (const QAction* a : menu->actions())
        texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(texts, (QStringList{"Music", "Rock && Roll", "-", "Save Current Query...",
                                  "Manage Stored Queries..."}));
    // Triggers "Rock & Roll", saved from the same two conditions, so the count stays two.
    menu->actions()[1]->trigger();
    EXPECT_EQ(panel->conditions().size(), 2u);
}

TEST_F(SearchPageTest, TemplatesWindowDeletesOneOrAll)
{
    // Three queries are written to the settings file directly; Two and Three share the "*.flac"
    // filename.
    TIniFile ini;
    TStoredQuery q;
    q.Filename = "*.ogg";
    ASSERT_TRUE(SaveQuery(ini, "One", q).ok());
    q.Filename = "*.flac";
    ASSERT_TRUE(SaveQuery(ini, "Two", q).ok());
    ASSERT_TRUE(SaveQuery(ini, "Three", q).ok());
    ASSERT_TRUE(ini.SaveToFile(SettingsPath()).ok());

    TemplatesDialog dialog(SettingsPath());
    auto* list = Child<QListWidget>(&dialog, "lbTemplates");
    auto* remove = Child<QPushButton>(&dialog, "btnDelete");
    ASSERT_EQ(list->count(), 3);
    // The first query is current on opening and the filename label shows its mask.
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_EQ(Child<QLabel>(&dialog, "pnTemplateFilename")->text(), "*.ogg");
    list->setCurrentRow(1);
    EXPECT_EQ(Child<QLabel>(&dialog, "pnTemplateFilename")->text(), "*.flac");
    // Deleting removes the current query, "Two", from the settings file at once, not on closing.
    remove->click();
    EXPECT_EQ(StoredQueryNames(ReadSettingsFile(SettingsPath())), (std::vector<std::string>{"One", "Three"}));
    ASSERT_EQ(list->count(), 2);
    // Delete All empties the list and the settings file and leaves the delete button disabled with
    // nothing to act on.
    Child<QPushButton>(&dialog, "btnDeleteAll")->click();
    EXPECT_EQ(list->count(), 0);
    EXPECT_FALSE(remove->isEnabled());
    EXPECT_TRUE(StoredQueryNames(ReadSettingsFile(SettingsPath())).empty());
}

TEST_F(SearchPageTest, BrowsingTheSameBranchTwiceAddsOneScope)
{
    const auto w = ShowMusic();
    auto* scopes = Child<QComboBox>(w.get(), "cbSearchLookIn");
    // "My Catalog", "Browse..." and "All catalogs in the library".
    ASSERT_EQ(scopes->count(), 3);
    const TTreeNode* usb = FindNodeByPath("My Catalog\\Music\\USB (/media/usb)", '\\', w->browse().Tree);
    ASSERT_NE(usb, nullptr);

    // Through the window, as the user does it: choose "Browse...", pick the branch, OK.
    const auto browse = [&](const TTreeNode* pick, bool ok) {
        // Queued with a zero delay, this runs inside the modal dialog's event loop once activated
        // opens it; capturing pick and ok by reference holds because the outer call is still
        // blocked in that loop.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<CatalogTreeDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            if (pick) dialog->selectNode(pick);
            ok ? dialog->accept() : dialog->reject();
        });
        const int browseEntry = scopes->findText(QStringLiteral("Browse..."));
        scopes->setCurrentIndex(browseEntry);
        // setCurrentIndex does not emit activated, so the signal is emitted by hand as a user's
        // choice would emit it.
        Q_EMIT scopes->activated(browseEntry);
    };
    browse(usb, true);
    browse(usb, true);
    // Browsing to the same branch twice adds one entry, inserted at index 1 ahead of "Browse...",
    // and makes it current.
    ASSERT_EQ(scopes->count(), 4);
    EXPECT_EQ(scopes->currentIndex(), 1);
    EXPECT_EQ(scopes->currentText(), "USB (/media/usb)");
    EXPECT_EQ(w->searchPage()->lookInPath(), "My Catalog\\Music\\USB (/media/usb)");
    EXPECT_EQ(scopes->itemText(2), "Browse...");

    // Cancel selects the entry before "Browse...".
    scopes->setCurrentIndex(0);
    browse(nullptr, false);
    EXPECT_EQ(scopes->currentIndex(), 1);

    // New and Open leave "My Catalog", "Browse..." and the library only.
    ASSERT_TRUE(w->openCatalog(Path("music.zkc")));
    EXPECT_EQ(scopes->count(), 3);
    EXPECT_EQ(w->searchPage()->lookInPaths(), std::vector<std::string>{"My Catalog"});
}

// The windows of the page have sections of their own in the language file: every name there is
// a control of the window, and the English texts are the built-in ones.
TEST_F(SearchPageTest, LanguageSectionsNameTheWindowsControls)
{
    const auto w = ShowMusic();
    const TLanguageFile english = EnglishLanguage();
    TemplatesDialog templates(SettingsPath());
    CatalogTreeDialog browse(w->browse(), nullptr);
    QWidget* const windows[] = {w->searchPage()->dateEditor(), &templates, &browse};
    // Checks each window against its section of the English language file: every name there must
    // be a control of the window, with matching texts.
    for (QWidget* window : windows)
        ExpectLanguageSectionMatches(window, english);
}

} // namespace
