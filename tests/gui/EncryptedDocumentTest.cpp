// Catalogs encrypted with a password in the window: the password asked on open, again after a
// wrong one, a cancel that leaves nothing open, Save As with a new password, files the
// command-line tool reads, and the password dialog itself.

#include "core/document/DocumentController.h"
#include "gui/Prompter.h"
#include "gui/dialogs/CatalogInfoDialog.h"
#include "gui/dialogs/FilePasswordDialog.h"
#include "tests/core/browse/BrowseFixture.h"
#include "tests/gui/GuiFixture.h"
#include "tests/gui/LanguageSection.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <deque>

using namespace dexorin;
using namespace dexorin::gui;
using namespace dexorin::gui::test;

namespace {
// Answers the file dialogs and the password questions from queues and records what was asked.
class PasswordPrompter : public Prompter {
public:
    // Every message and question the window raises is recorded here, so the tests' Shown.isEmpty
    // checks fail on any error, warning or question they did not expect.
    void showError(QWidget*, const QString& text) override { Shown << text; }
    void showWarning(QWidget*, const QString& text) override { Shown << text; }
    bool askYesNo(QWidget*, const QString& text) override
    {
        Shown << text;
        return false;
    }
    Answer askSaveChanges(QWidget*, const QString& text, const QStringList&) override
    {
        Shown << text;
        return Answer::No;
    }
    QString openFileName(QWidget*, const QString&, const QStringList&) override { return OpenFile; }
    QString saveFileName(QWidget*, const QString&, const QStringList& filters, QString* selected) override
    {
        // The test's filter index is reported back as the chosen filter. QStringList::value gives
        // an empty string when the index is out of range.
        if (selected) *selected = filters.value(SaveFilter);
        return SaveFile;
    }
    // Each call records the file name and whether the previous try failed. In the first test this
    // gives false for the first question and true for the retry.
    std::optional<TSecret> askFilePassword(QWidget*, const QString& name, bool afterWrong) override
    {
        Asked.push_back({name, afterWrong});
        return Take();
    }
    // Only the name is recorded. Both Save As attempts in the Save As test reach this, the
    // cancelled one included, so NewAsked holds the name twice.
    std::optional<TSecret> askNewFilePassword(QWidget*, const QString& name) override
    {
        NewAsked << name;
        return Take();
    }

    QStringList Shown, NewAsked;
    std::vector<std::pair<QString, bool>> Asked; // name, after a wrong password
    // Each password question takes one answer from the front of this queue; std::nullopt stands
    // for a cancelled dialog.
    std::deque<std::optional<std::string>> Answers;
    QString OpenFile, SaveFile;
    int SaveFilter = 0;

private:
    // An empty queue also answers as a cancel, so questions beyond the answers a test supplied end
    // as cancelled instead of reading past the end.
    std::optional<TSecret> Take()
    {
        if (Answers.empty()) return std::nullopt;
        std::optional<std::string> answer = Answers.front();
        Answers.pop_front();
        if (!answer) return std::nullopt;
        return TSecret::Copy(*answer);
    }
};

class EncryptedDocument : public GuiFixture {
protected:
    // The prompter is installed before each test and removed after it, so the window's prompter
    // never points at this fixture's member once the fixture is gone.
    void SetUp() override { setPrompter(&m_prompter); }
    void TearDown() override { setPrompter(nullptr); }

    // The browse fixture catalog written by the core as name, under password for a ".zkp".
    std::string SaveFixture(const char* name, const char* password = nullptr)
    {
        dexorin::test::TBrowseFixture f;
        // The lowest key costs keep deriving the key from the password quick when the fixture is
        // written and later opened.
        f.Catalog.NewKeyCosts = CheapestKeyCosts();
        if (password) f.Catalog.SetFilePassword(TSecret::Copy(password));
        EXPECT_TRUE(f.Catalog.SaveToFile(Path(name), *f.Root, f.Model.Tree.NodeCount()));
        // Kept so that an open test can compare the node count after opening with the count that
        // was saved.
        m_fixtureNodes = f.Model.Tree.NodeCount();
        return Path(name);
    }

    // Opens path through File > Open.
    void OpenThroughTheWindow(MainWindow& w, const std::string& path)
    {
        // openFileName returns this path, so triggering the action opens it without a real file
        // dialog.
        m_prompter.OpenFile = QString::fromStdString(path);
        Child<QAction>(&w, "actOpen")->trigger();
    }

    PasswordPrompter m_prompter;
    std::size_t m_fixtureNodes = 0;
};

// Runs the command-line tool from the build's program folder, passing the password in an
// environment variable. It waits up to 60 seconds and returns standard output; the exit status
// goes out through exitCode.
QByteArray RunCli(const QStringList& args, const QString& password, int* exitCode)
{
    QProcess cli;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DEXORIN_PASSWORD"), password);
    cli.setProcessEnvironment(env);
    cli.start(QString::fromStdString(ProgramFolder() + "dexorin-cli"), args);
    EXPECT_TRUE(cli.waitForFinished(60000));
    *exitCode = cli.exitCode();
    return cli.readAllStandardOutput();
}
} // namespace

TEST_F(EncryptedDocument, OpenAsksAgainAfterAWrongPasswordUntilTheFileOpens)
{
    const std::string path = SaveFixture("private.zkp", "Right Pass 1");
    auto w = Show();
    // The first answer is wrong, so the window asks again with afterWrong set; the second answer
    // opens the file.
    m_prompter.Answers = {"wrong", "Right Pass 1"};
    OpenThroughTheWindow(*w, path);

    ASSERT_EQ(m_prompter.Asked.size(), 2u);
    EXPECT_EQ(m_prompter.Asked[0], std::make_pair(QStringLiteral("private.zkp"), false));
    EXPECT_EQ(m_prompter.Asked[1], std::make_pair(QStringLiteral("private.zkp"), true));
    // A wrong password leads only to a second question, never to an error message.
    EXPECT_TRUE(m_prompter.Shown.isEmpty()) << m_prompter.Shown.join('|').toStdString();
    EXPECT_EQ(w->document().FileName(), path);
    EXPECT_EQ(w->browse().Tree.NodeCount(), m_fixtureNodes);
    EXPECT_FALSE(w->readOnly());

    // Catalog Information says what this kind of file gives, and marks it.
    CatalogInfoDialog info(w->browse().Catalog, false, w->messages());
    // This catalog has a password, so only the password kind label is bold.
    EXPECT_TRUE(Child<QLabel>(&info, "lblKindPassword")->font().bold());
    EXPECT_FALSE(Child<QLabel>(&info, "lblKindScrambled")->font().bold());
}

TEST_F(EncryptedDocument, CancelledPasswordLeavesNothingOpen)
{
    const std::string plain = SaveFixture("plain.zkc");
    const std::string path = SaveFixture("private.zkp", "Right Pass 1");
    auto w = Show();
    // A plain catalog is opened first, to show that a cancelled open of another file does not
    // leave it open.
    OpenThroughTheWindow(*w, plain);
    ASSERT_EQ(w->document().FileName(), plain);

    // A wrong answer and then a cancel give two questions. The window ends with an untitled
    // catalog rather than the plain one that was open before.
    m_prompter.Answers = {"wrong", std::nullopt};
    OpenThroughTheWindow(*w, path);
    EXPECT_EQ(m_prompter.Asked.size(), 2u);
    EXPECT_TRUE(m_prompter.Shown.isEmpty()) << m_prompter.Shown.join('|').toStdString();
    EXPECT_EQ(w->document().FileName(), "");
    EXPECT_EQ(w->browse().Tree.NodeCount(), 1u); // the empty untitled catalog, as after New
    EXPECT_EQ(ShownTitle(w.get()), "Dexorin 1.20");
}

TEST_F(EncryptedDocument, SaveAsTakesANewPasswordAndTheToolReadsTheFile)
{
    const std::string plain = SaveFixture("plain.zkc");
    auto w = Show();
    OpenThroughTheWindow(*w, plain);
    // The window writes the encrypted copy itself, so its catalog needs the cheap key costs too.
    w->browse().Catalog.NewKeyCosts = CheapestKeyCosts();

    // The filter gives the extension; a cancelled password writes nothing.
    m_prompter.SaveFile = QString::fromStdString(Path("copy"));
    // With filter 2 the window adds the .zkp extension to the bare name "copy".
    m_prompter.SaveFilter = 2; // Dexorin Encrypted Catalog (*.zkp)
    m_prompter.Answers = {std::nullopt};
    Child<QAction>(w.get(), "actSaveAs")->trigger();
    EXPECT_FALSE(QFile::exists(QString::fromStdString(Path("copy.zkp"))));
    EXPECT_EQ(w->document().FileName(), plain);

    m_prompter.Answers = {"Neues Paßwort 7"};
    Child<QAction>(w.get(), "actSaveAs")->trigger();
    EXPECT_EQ(m_prompter.NewAsked, QStringList({QStringLiteral("copy.zkp"), QStringLiteral("copy.zkp")}));
    const std::string copy = Path("copy.zkp");
    ASSERT_EQ(w->document().FileName(), copy);
    EXPECT_TRUE(m_prompter.Shown.isEmpty()) << m_prompter.Shown.join('|').toStdString();

    // Saving again keeps the key: no question.
    w->browse().Catalog.Modified = true;
    Child<QAction>(w.get(), "actSave")->setEnabled(true);
    Child<QAction>(w.get(), "actSave")->trigger();
    // The count is still two: saving again reused the key set by Save As.
    EXPECT_EQ(m_prompter.NewAsked.size(), 2);
    EXPECT_FALSE(w->document().Modified());

    int exitCode = -1;
    // Given the right password, the tool reads the file and prints the disk entry. A wrong
    // password makes it exit with status 1.
    const QByteArray tree = RunCli({QStringLiteral("tree"), QString::fromStdString(copy)},
                                   QStringLiteral("Neues Paßwort 7"), &exitCode);
    EXPECT_EQ(exitCode, 0);
    EXPECT_TRUE(tree.contains("USB (/media/usb)")) << tree.toStdString();
    (void)RunCli({QStringLiteral("tree"), QString::fromStdString(copy)}, QStringLiteral("neues"), &exitCode);
    EXPECT_EQ(exitCode, 1);
}

TEST_F(EncryptedDocument, PasswordDialogAsksTwiceForANewPasswordAndHintsAtItsStrength)
{
    // In each case, the password is followed by its expected length flag, mix flag and score. For
    // example, "Abc-12" is too short but mixed, which gives score 3.
    const struct {
        const char* Password;
        bool LongEnough, Mixed;
        int Score;
    } cases[] = {
        {"", false, false, 0},      {"abc", false, false, 1},           {"abcdefghijklmnop", true, false, 2},
        {"Abc-12", false, true, 3}, {"Correct-Horse-9", true, true, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Password);
        const PasswordStrength s = passwordStrength(QString::fromUtf8(c.Password));
        EXPECT_EQ(s.LongEnough, c.LongEnough);
        EXPECT_EQ(s.Mixed, c.Mixed);
        EXPECT_EQ(s.Score, c.Score);
    }

    // In New mode, OK stays disabled until both fields hold the same text; a single differing
    // character keeps it off.
    FilePasswordDialog fresh(FilePasswordDialog::Mode::New, QStringLiteral("copy.zkp"), false);
    auto* ok = Child<QPushButton>(&fresh, "btnOK");
    auto* first = Child<QLineEdit>(&fresh, "edPassword");
    auto* second = Child<QLineEdit>(&fresh, "edRepeat");
    EXPECT_FALSE(ok->isEnabled());
    first->setText(QStringLiteral("Correct-Horse-9"));
    EXPECT_FALSE(ok->isEnabled());
    second->setText(QStringLiteral("Correct-Horse-8"));
    EXPECT_FALSE(ok->isEnabled());
    second->setText(QStringLiteral("Correct-Horse-9"));
    EXPECT_TRUE(ok->isEnabled());
    EXPECT_TRUE(Child<QLabel>(&fresh, "lblNewPassword")->text().contains(QStringLiteral("copy.zkp")));
    // This password meets the length rule, so its label starts with the dialog's mark for a met
    // rule.
    EXPECT_TRUE(Child<QLabel>(&fresh, "lblLength")->text().startsWith(QChar(0x2713)));
    // Taking the password returns its text and, as the next checks show, empties both fields.
    const TSecret taken = fresh.takePassword();
    EXPECT_EQ(taken.view(), "Correct-Horse-9");
    EXPECT_TRUE(first->text().isEmpty());
    EXPECT_TRUE(second->text().isEmpty());

    // Asked again on open: one field, and the word that the last password was wrong.
    FilePasswordDialog again(FilePasswordDialog::Mode::Open, QStringLiteral("private.zkp"), true);
    // The dialog is shown because children of a window that was never shown report isVisible as
    // false.
    again.show();
    EXPECT_TRUE(Child<QLabel>(&again, "lblWrong")->isVisible());
    EXPECT_FALSE(Child<QLineEdit>(&again, "edRepeat")->isVisible());
    EXPECT_TRUE(Child<QLabel>(&again, "lblPassword")->text().contains(QStringLiteral("private.zkp")));

    // Its texts come from its own section of the language file ("%s" keeps the prompt as written).
    FilePasswordDialog texts(FilePasswordDialog::Mode::Open, QStringLiteral("%s"), false);
    ExpectLanguageSectionMatches(&texts, EnglishLanguage());
}
