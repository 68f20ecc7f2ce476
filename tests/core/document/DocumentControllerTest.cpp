#include "core/document/DocumentController.h"

#include "core/browse/CatalogTree.h"
#include "core/browse/Editing.h"
#include "core/util/AtomicFile.h"
#include "core/util/FileIo.h"
#include "tests/support/TempTree.h"

#include <deque>
#include <filesystem>
#include <gtest/gtest.h>

namespace dexorin {
namespace {

using test::TempTree;

// Answers the document's questions from queues and records what it was told. A question whose
// queue is empty is a fault of the test.
class FakeUi : public TDocumentUi {
public:
    std::deque<TSaveAnswer> SaveAnswers;
    std::deque<std::optional<std::string>> OpenFiles, SaveFiles, Passwords;
    std::vector<TDocumentMessage> Messages;
    int Asked = 0;

    TSaveAnswer AskSaveChanges() override
    {
        ++Asked;
        return Take(SaveAnswers, "save question");
    }
    std::optional<std::string> ChooseOpenFile() override { return Take(OpenFiles, "open dialog"); }
    std::optional<std::string> ChooseSaveFile() override { return Take(SaveFiles, "save dialog"); }
    std::optional<std::string> AskPassword() override { return Take(Passwords, "password prompt"); }
    void ShowMessage(TDocumentMessage message, const std::string&) override { Messages.push_back(message); }

private:
    template <typename T>
    static T Take(std::deque<T>& queue, const char* what)
    {
        if (queue.empty()) {
            ADD_FAILURE() << "unexpected " << what;
            return T{};
        }
        T value = std::move(queue.front());
        queue.pop_front();
        return value;
    }
};

struct Document {
    TCatalog Catalog;
    TBrowseModel Model{Catalog};
    TRecentCatalogs Recent;
    FakeUi Ui;
    TDocumentController Doc{Model, Recent, Ui};

    Document() { Doc.Start(); }

    void AddGroup(const std::string& name)
    {
        (void)dexorin::AddGroup(Model, Model.RootNode(), [&](std::string_view) { return name; });
    }
    [[nodiscard]] std::size_t TopObjects() const { return Catalog.Root()->ChildCount(); }
};

std::string ReadFile(const std::string& path)
{
    std::string bytes;
    EXPECT_TRUE(ReadWholeFile(path, bytes)) << path;
    return bytes;
}

// A catalog file holding the groups named, saved plain or (".zke") enciphered.
std::string WriteCatalog(const TempTree& dir, const char* name, std::vector<std::string> groups,
                         const char* password = nullptr)
{
    Document d;
    for (const std::string& g : groups)
        d.AddGroup(g);
    if (password) {
        EXPECT_TRUE(d.Catalog.SetProtection(true, password));
    }
    d.Ui.SaveFiles.push_back(dir.Path(name));
    EXPECT_TRUE(d.Doc.SaveAs());
    return dir.Path(name);
}

TEST(DocumentController, ModifiedCatalogIsAskedOnceAndCancelAnywhereChangesNothing)
{
    TempTree dir;
    const std::string other = WriteCatalog(dir, "other.zkc", {"X", "Y", "Z"});
    struct Case {
        const char* Name;
        TSaveAnswer Answer;
        bool SaveDialog; // Yes on an untitled catalog asks for a name: cancelled
        bool OpenDialog; // No goes on to the open dialog: cancelled
    } cases[] = {
        {"Cancel at the question", TSaveAnswer::Cancel, false, false},
        {"No, then Cancel in the open dialog", TSaveAnswer::No, false, true},
        {"Yes, then Cancel in the save dialog", TSaveAnswer::Yes, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Document d;
        d.AddGroup("Mine");
        d.Ui.SaveAnswers = {c.Answer};
        if (c.SaveDialog) d.Ui.SaveFiles = {std::nullopt};
        if (c.OpenDialog) d.Ui.OpenFiles = {std::nullopt};
        EXPECT_FALSE(d.Doc.Open());
        EXPECT_EQ(d.Ui.Asked, 1);
        EXPECT_TRUE(d.Doc.Modified());
        EXPECT_EQ(d.TopObjects(), 1u);
        EXPECT_EQ(d.Catalog.Root()->Children->front()->Name(), "Mine");
        EXPECT_TRUE(d.Ui.SaveFiles.empty() && d.Ui.OpenFiles.empty());
    }
    // No drops the changes once a file is chosen; an unmodified catalog is not asked about.
    Document d;
    d.AddGroup("Mine");
    d.Ui.SaveAnswers = {TSaveAnswer::No};
    d.Ui.OpenFiles = {other};
    EXPECT_TRUE(d.Doc.Open());
    EXPECT_EQ(d.TopObjects(), 3u);
    EXPECT_FALSE(d.Doc.Modified());
    d.Ui.OpenFiles = {other};
    EXPECT_TRUE(d.Doc.Open());
    EXPECT_EQ(d.Ui.Asked, 1);
}

TEST(DocumentController, FailedSaveOnCloseKeepsTheProgramOpenWithTheChanges)
{
    TempTree dir;
    Document d;
    d.AddGroup("Mine");
    // Yes, and the chosen folder does not exist: the save fails.
    d.Ui.SaveAnswers = {TSaveAnswer::Yes};
    d.Ui.SaveFiles = {dir.Path("missing/cat.zkc")};
    EXPECT_FALSE(d.Doc.MayClose());
    EXPECT_EQ(d.Ui.Messages, std::vector{TDocumentMessage::UnableSave});
    EXPECT_TRUE(d.Doc.Modified());
    EXPECT_EQ(d.TopObjects(), 1u);
    EXPECT_TRUE(d.Doc.FileName().empty());
    // New and Open do not drop the changes after a failed save either.
    d.Ui.SaveAnswers = {TSaveAnswer::Yes};
    d.Ui.SaveFiles = {dir.Path("missing/cat.zkc")};
    EXPECT_FALSE(d.Doc.New());
    EXPECT_EQ(d.TopObjects(), 1u);
    // No closes; a saved catalog closes without a question.
    d.Ui.SaveAnswers = {TSaveAnswer::No};
    EXPECT_TRUE(d.Doc.MayClose());
    d.Ui.SaveFiles = {dir.Path("cat.zkc")};
    ASSERT_TRUE(d.Doc.Save());
    EXPECT_TRUE(d.Doc.MayClose());
    EXPECT_EQ(d.Ui.Asked, 3);
}

TEST(DocumentController, UnreadableFileLeavesAnEmptyUntitledCatalog)
{
    TempTree dir;
    const std::string good = WriteCatalog(dir, "good.zkc", {"A", "B", "C", "D"});
    std::string bytes = ReadFile(good);
    // Cut inside the last record: the objects before it were read when the load failed.
    dir.File("cut.zkc", bytes.substr(0, bytes.size() - 3));
    dir.File("garbage.zkc", "not a catalog at all");
    for (const char* name : {"cut.zkc", "garbage.zkc"}) {
        SCOPED_TRACE(name);
        Document d;
        d.Ui.OpenFiles = {good};
        ASSERT_TRUE(d.Doc.Open());
        d.Ui.OpenFiles = {dir.Path(name)};
        EXPECT_FALSE(d.Doc.Open());
        EXPECT_EQ(d.Ui.Messages, std::vector{TDocumentMessage::UnableOpen});
        EXPECT_TRUE(d.Doc.FileName().empty());
        ASSERT_EQ(d.Catalog.Objects.size(), 1u);
        EXPECT_EQ(d.TopObjects(), 0u);
        EXPECT_EQ(d.Model.Tree.NodeCount(), 1u);
        EXPECT_FALSE(d.Doc.ReadOnly());
        // Save asks for a name instead of overwriting the file that could not be read.
        d.Ui.SaveFiles = {std::nullopt};
        EXPECT_FALSE(d.Doc.Save());
    }
}

TEST(DocumentController, RecentEntryWhoseFileIsGoneGivesTheMessageAndLeavesTheList)
{
    TempTree dir;
    const std::string kept = WriteCatalog(dir, "kept.zkc", {"A"});
    const std::string gone = WriteCatalog(dir, "gone.zkc", {"B"});
    Document d;
    d.Recent.Add(kept);
    d.Recent.Add(gone);
    ASSERT_TRUE(dir.Remove("gone.zkc"));
    EXPECT_FALSE(d.Doc.OpenRecent(gone));
    EXPECT_EQ(d.Ui.Messages, std::vector{TDocumentMessage::FileNotFound});
    EXPECT_EQ(d.Recent.Items(), std::vector{kept});
    EXPECT_TRUE(d.Doc.OpenRecent(kept));
    EXPECT_EQ(d.Doc.FileName(), kept);
    EXPECT_TRUE(d.Recent.MenuItems(d.Doc.FileName()).empty());
}

TEST(DocumentController, SaveAsWithTheEncryptedExtensionEncryptsAndRenames)
{
    TempTree dir;
    Document d;
    d.AddGroup("Secret");
    d.Ui.SaveFiles = {dir.Path("cat.zke")};
    ASSERT_TRUE(d.Doc.SaveAs());
    EXPECT_EQ(d.Doc.FileName(), dir.Path("cat.zke"));
    EXPECT_FALSE(d.Doc.Modified());
    const std::string bytes = ReadFile(dir.Path("cat.zke"));
    EXPECT_EQ(bytes.substr(1, 4), "zke!");
    EXPECT_EQ(bytes.find("Secret"), std::string::npos);
    Document reopened;
    ASSERT_TRUE(reopened.Doc.OpenCatalog(dir.Path("cat.zke")));
    EXPECT_EQ(reopened.Catalog.Root()->Children->front()->Name(), "Secret");
}

TEST(DocumentController, PasswordDecidesReadOnlyMode)
{
    TempTree dir;
    const std::string path = WriteCatalog(dir, "locked.zkc", {"G"}, "Secret");
    struct Case {
        std::optional<std::string> Typed;
        bool ReadOnly;
        bool Message;
    } cases[] = {{"Secret", false, false}, {"secret", true, true}, {std::nullopt, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Typed.value_or("(cancelled)"));
        Document d;
        d.Ui.Passwords = {c.Typed};
        ASSERT_TRUE(d.Doc.OpenCatalog(path));
        EXPECT_EQ(d.Doc.ReadOnly(), c.ReadOnly);
        EXPECT_EQ(d.Ui.Messages.size(), c.Message ? 1u : 0u);
        d.AddGroup("more");
        EXPECT_EQ(d.Doc.CanSave(), !c.ReadOnly);
        if (!c.ReadOnly) continue;
        // Read-only: Save offers Save As; the protection goes along to the new file.
        const std::string before = ReadFile(path);
        d.Ui.SaveFiles = {dir.Path("copy.zkc")};
        EXPECT_TRUE(d.Doc.Save());
        EXPECT_EQ(ReadFile(path), before);
        Document copy;
        copy.Ui.Passwords = {std::nullopt};
        ASSERT_TRUE(copy.Doc.OpenCatalog(dir.Path("copy.zkc")));
        EXPECT_TRUE(copy.Doc.ReadOnly());
        // New ends read-only mode.
        ASSERT_TRUE(d.Doc.New());
        EXPECT_FALSE(d.Doc.ReadOnly());
    }
}

TEST(DocumentController, BackupCopyIsWrittenAndNeverReplacesTheCatalogItself)
{
    TempTree dir;
    const std::string path = WriteCatalog(dir, "home.zkc", {"A"});
    const std::string original = ReadFile(path);
    Document d;
    d.Doc.Options.CreateBackup = true;
    ASSERT_TRUE(d.Doc.OpenCatalog(path));
    EXPECT_EQ(ReadFile(dir.Path("home.bak")), original);
    // A catalog that is itself the backup opens as it is.
    Document b;
    b.Doc.Options.CreateBackup = true;
    ASSERT_TRUE(b.Doc.OpenCatalog(dir.Path("home.bak")));
    EXPECT_EQ(ReadFile(dir.Path("home.bak")), original);
    EXPECT_EQ(b.TopObjects(), 1u);
}

TEST(DocumentController, FileChangedOrHeldByAnotherProgramIsNotOverwritten)
{
    TempTree dir;
    const std::string path = WriteCatalog(dir, "cat.zkc", {"A"});
    Document d;
    ASSERT_TRUE(d.Doc.OpenCatalog(path));
    d.AddGroup("B");
    // Another program (it ignores our lock) replaces the file meanwhile.
    const std::string theirs = ReadFile(WriteCatalog(dir, "theirs.zkc", {"T", "U"}));
    ASSERT_TRUE(WriteFileAtomically(path, theirs));
    EXPECT_FALSE(d.Doc.Save());
    EXPECT_EQ(ReadFile(path), theirs);
    EXPECT_TRUE(d.Doc.Modified());
    // A file removed meanwhile is written again: nothing of anyone's is overwritten.
    {
        Document g;
        const std::string removed = WriteCatalog(dir, "removed.zkc", {"A"});
        ASSERT_TRUE(g.Doc.OpenCatalog(removed));
        g.AddGroup("B");
        ASSERT_TRUE(std::filesystem::remove(removed));
        EXPECT_TRUE(g.Doc.Save());
        EXPECT_TRUE(std::filesystem::is_regular_file(removed));
        EXPECT_FALSE(g.Doc.Modified());
    }

    // While another Dexorin program holds the file, it opens read-only.
    TFileLock other;
    ASSERT_TRUE(other.Lock(path, TFileLock::Exclusive));
    if (!other.Held()) GTEST_SKIP() << "the file system has no locks";
    Document e;
    ASSERT_TRUE(e.Doc.OpenCatalog(path));
    EXPECT_TRUE(e.Doc.ReadOnly());
    EXPECT_EQ(e.Ui.Messages, std::vector{TDocumentMessage::InUse});
    // And this document's own lock keeps others out until it closes.
    other.Release();
    Document f;
    ASSERT_TRUE(f.Doc.OpenCatalog(path));
    ASSERT_FALSE(f.Doc.ReadOnly());
    EXPECT_FALSE(other.Lock(path, TFileLock::Exclusive));
    // Saving replaces the file; the lock follows it.
    f.AddGroup("C");
    ASSERT_TRUE(f.Doc.Save());
    EXPECT_FALSE(other.Lock(path, TFileLock::Exclusive));
}

TEST(DocumentController, BareNameReceivesTheExtensionOfTheChosenFilter)
{
    struct Case {
        const char* Typed;
        const char* Filter;
        const char* Saved;
    } cases[] = {
        {"dir/cat", "Dexorin Catalog (*.zkc)", "dir/cat.zkc"},
        {"dir/cat", "Dexorin Scrambled Catalog (*.zke)", "dir/cat.zke"},
        {"dir/cat.zkc", "Dexorin Scrambled Catalog (*.zke)", "dir/cat.zkc"},
        {"dir.d/cat", "Dexorin Catalog (*.zkc)", "dir.d/cat.zkc"},
        {"dir/cat", "", "dir/cat"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WithFilterExtension(c.Typed, c.Filter), c.Saved) << c.Typed << " " << c.Filter;
}

} // namespace
} // namespace dexorin
