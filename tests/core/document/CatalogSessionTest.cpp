// The catalog session both programs hold their files through: access modes, the lock, the file
// stamp, protected catalogs and the lock taken again after a save.
#include "core/document/CatalogSession.h"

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

// Members are built in declaration order, so Model and S receive members that already exist. The
// constructor closes the session at once, so every test starts from the state Close leaves.
struct Session {
    TCatalog Catalog;
    TBrowseModel Model{Catalog};
    TCatalogSession S{Model};
    int PasswordQuestions = 0;

    Session() { S.Close(); }

    // Answers the naming prompt with the given name and discards the result. If the name cannot be
    // used, no group is added.
    void AddGroup(const std::string& name)
    {
        (void)dexorin::AddGroup(Model, Model.RootNode(), [&](std::string_view) { return name; });
    }
    TOpenResult Open(const std::string& path, TAccess access, std::optional<std::string> password = {})
    {
        // The callback runs only when the session asks for the catalog's password. Each call is
        // counted. An empty optional answers the question as cancelled.
        return S.Open(path, access, [this, password] {
            ++PasswordQuestions;
            return password;
        });
    }
    // Counts only the root's direct children, which is one per group added at the top level.
    [[nodiscard]] std::size_t TopObjects() const { return Catalog.Root()->ChildCount(); }
};

// Builds the catalog in a throwaway session, protects it with the password when one is given,
// saves it and returns its path.
std::string WriteCatalog(const TempTree& dir, const char* name, std::vector<std::string> groups,
                         const char* password = nullptr)
{
    Session s;
    s.S.New();
    for (const std::string& g : groups)
        s.AddGroup(g);
    if (password) {
        EXPECT_TRUE(s.Catalog.SetProtection(true, password));
    }
    EXPECT_TRUE(s.S.SaveAs(dir.Path(name)));
    return dir.Path(name);
}

std::string ReadFile(const std::string& path)
{
    std::string bytes;
    EXPECT_TRUE(ReadWholeFile(path, bytes)) << path;
    return bytes;
}

// True when another program could take the file's lock now.
bool LockFree(const std::string& path)
{
    TFileLock other;
    return other.Lock(path, TFileLock::Exclusive).ok();
}

// Lock can report success without holding anything, as on a file system that has no locks. Held
// tells the two cases apart, and the tests that depend on locking skip when it is false.
bool FileSystemLocks(const std::string& path)
{
    TFileLock probe;
    return probe.Lock(path, TFileLock::Exclusive).ok() && probe.Held();
}

TEST(CatalogSession, WriteAccessHoldsTheLockUntilCloseAndTakesItAgainAfterEachSave)
{
    TempTree dir;
    const std::string path = WriteCatalog(dir, "cat.zkc", {"A"});
    if (!FileSystemLocks(path)) GTEST_SKIP() << "the file system has no locks";

    // Read access takes no lock, so the file stays free for another program even while it is open
    // here.
    Session reader;
    ASSERT_EQ(reader.Open(path, TAccess::Read).Problem, TOpenProblem::None);
    EXPECT_TRUE(reader.S.ReadOnly());
    EXPECT_FALSE(reader.S.Locked());
    EXPECT_TRUE(LockFree(path));

    Session writer;
    const TOpenResult opened = writer.Open(path, TAccess::Write);
    ASSERT_TRUE(opened.Opened);
    EXPECT_EQ(opened.Problem, TOpenProblem::None);
    EXPECT_FALSE(writer.S.ReadOnly());
    EXPECT_FALSE(writer.Catalog.Modified);
    EXPECT_EQ(writer.TopObjects(), 1u);
    EXPECT_FALSE(LockFree(path));
    // The save replaces the file with a new one: the lock follows it at once, save after save.
    for (const char* group : {"B", "C"}) {
        writer.AddGroup(group);
        ASSERT_TRUE(writer.S.Save());
        EXPECT_FALSE(writer.S.Modified());
        EXPECT_TRUE(writer.S.Locked());
        EXPECT_FALSE(LockFree(path));
    }
    // Close gives up the lock and the file name together.
    writer.S.Close();
    EXPECT_TRUE(LockFree(path));
    EXPECT_TRUE(writer.S.FileName().empty());
}

TEST(CatalogSession, AFileHeldElsewhereIsRefusedForWriteBeforeItIsReadAndOpensReadOnlyOtherwise)
{
    TempTree dir;
    const std::string path = WriteCatalog(dir, "cat.zkc", {"A"});
    TFileLock other;
    // The lock is taken before either session opens, so both opens below meet a held file.
    ASSERT_TRUE(other.Lock(path, TFileLock::Exclusive));
    if (!other.Held()) GTEST_SKIP() << "the file system has no locks";

    // The group is added first so the session is modified. A refused Write open must leave that
    // flag exactly as it was.
    Session refused;
    refused.AddGroup("mine");
    const TOpenResult result = refused.Open(path, TAccess::Write);
    EXPECT_FALSE(result.Opened);
    EXPECT_EQ(result.Problem, TOpenProblem::InUse);
    EXPECT_NE(result.Reason.find("cat.zkc"), std::string::npos) << result.Reason;
    EXPECT_EQ(refused.TopObjects(), 0u) << "an empty untitled catalog";
    EXPECT_TRUE(refused.S.FileName().empty());
    EXPECT_TRUE(refused.S.Modified()) << "as modified as before the open";

    Session window;
    // WriteIfPossible falls back to reading the held file. Opened is then true, while Problem
    // still reports InUse so the caller can say why the session is read-only.
    const TOpenResult readOnly = window.Open(path, TAccess::WriteIfPossible);
    EXPECT_TRUE(readOnly.Opened);
    EXPECT_EQ(readOnly.Problem, TOpenProblem::InUse);
    EXPECT_TRUE(window.S.ReadOnly());
    EXPECT_EQ(window.TopObjects(), 1u);
    window.AddGroup("B");
    // A read-only session refuses Save outright with ReadOnly.
    EXPECT_EQ(window.S.Save().Problem, TSaveProblem::ReadOnly);
    // Another file may be written; the session stays read-only and locks nothing.
    ASSERT_TRUE(window.S.SaveAs(dir.Path("copy.zkc")));
    EXPECT_TRUE(window.S.ReadOnly());
    EXPECT_FALSE(window.S.Locked());
    // A file another program holds is not replaced by Save As either.
    const std::string before = ReadFile(path);
    EXPECT_EQ(window.S.SaveAs(path).Problem, TSaveProblem::InUse);
    EXPECT_EQ(ReadFile(path), before);
}

TEST(CatalogSession, AFileChangedOrMadeOnDiskMeanwhileIsNotOverwritten)
{
    TempTree dir;
    // A different two-group catalog, used as the contents another program writes over the
    // session's file.
    const std::string theirs = ReadFile(WriteCatalog(dir, "theirs.zkc", {"T", "U"}));

    Session changed;
    const std::string path = WriteCatalog(dir, "cat.zkc", {"A"});
    ASSERT_TRUE(changed.Open(path, TAccess::Write).Opened);
    changed.AddGroup("B");
    // Another program (it ignores the lock) replaces the file.
    ASSERT_TRUE(WriteFileAtomically(path, theirs));
    // The file on disk no longer matches what was opened. Save therefore refuses with Changed, and
    // both their bytes and the session's modified flag survive.
    EXPECT_EQ(changed.S.Save().Problem, TSaveProblem::Changed);
    EXPECT_EQ(ReadFile(path), theirs);
    EXPECT_TRUE(changed.S.Modified());

    Session started;
    const std::string fresh = dir.Path("new.zkc");
    // New with a path names a file that does not exist yet. A file that appears there before the
    // first save is reported as MadeMeanwhile and left untouched.
    started.S.New(fresh);
    started.AddGroup("N");
    ASSERT_TRUE(WriteFileAtomically(fresh, theirs));
    EXPECT_EQ(started.S.Save().Problem, TSaveProblem::MadeMeanwhile);
    EXPECT_EQ(ReadFile(fresh), theirs);

    // A file removed meanwhile is written again: nothing of anyone's is overwritten.
    Session removed;
    const std::string gone = WriteCatalog(dir, "gone.zkc", {"A"});
    ASSERT_TRUE(removed.Open(gone, TAccess::Write).Opened);
    removed.AddGroup("B");
    ASSERT_TRUE(std::filesystem::remove(gone));
    EXPECT_TRUE(removed.S.Save());
    Session reread;
    ASSERT_TRUE(reread.Open(gone, TAccess::Read).Opened);
    // The two groups are the saved A and the added B, showing that the save rewrote the removed
    // file in full.
    EXPECT_EQ(reread.TopObjects(), 2u);
}

TEST(CatalogSession, AProtectedCatalogIsWritableOnlyWithItsPassword)
{
    TempTree dir;
    const std::string path = WriteCatalog(dir, "locked.zkc", {"G"}, "Secret");
    // Each row gives the access, the typed password (nullopt is a cancelled question), the
    // expected problem and open result, the read-only state and the number of questions. Read
    // never asks. Write fails without the exact password, and the comparison is case-sensitive, so
    // "secret" is wrong. WriteIfPossible falls back to a read-only open instead of failing.
    struct Case {
        TAccess Access;
        std::optional<std::string> Password;
        TOpenProblem Problem;
        bool Opened;
        bool ReadOnly;
        int Questions;
    } cases[] = {
        {TAccess::Read, std::nullopt, TOpenProblem::None, true, true, 0},
        {TAccess::Write, "Secret", TOpenProblem::None, true, false, 1},
        {TAccess::Write, std::nullopt, TOpenProblem::NoPassword, false, false, 1},
        {TAccess::Write, "secret", TOpenProblem::WrongPassword, false, false, 1},
        {TAccess::WriteIfPossible, "Secret", TOpenProblem::None, true, false, 1},
        {TAccess::WriteIfPossible, std::nullopt, TOpenProblem::NoPassword, true, true, 1},
        {TAccess::WriteIfPossible, "secret", TOpenProblem::WrongPassword, true, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Access));
        SCOPED_TRACE(c.Password.value_or("(none)"));
        // A fresh session for each row keeps PasswordQuestions counting that row alone.
        Session s;
        const TOpenResult result = s.Open(path, c.Access, c.Password);
        EXPECT_EQ(result.Problem, c.Problem);
        EXPECT_EQ(result.Opened, c.Opened);
        EXPECT_EQ(s.S.ReadOnly(), c.ReadOnly);
        EXPECT_EQ(s.PasswordQuestions, c.Questions);
        // Read-only, the catalog's own file is not locked, so another program may change it.
        if (c.ReadOnly) {
            EXPECT_FALSE(s.S.Locked());
        }
    }
}

TEST(CatalogSession, WhatCannotBeReadSaysWhy)
{
    TempTree dir;
    // Three ways to be unreadable: a path that is absent, a folder carrying the catalog extension,
    // and a file whose bytes are not a catalog.
    dir.File("junk.zkc", "not a catalog at all").Dir("folder.zkc");
    struct Case {
        std::string Path;
        std::string Reason; // a part of it; "" for any
    } cases[] = {
        {dir.Path("missing.zkc"), "No such file"},
        {dir.Path("folder.zkc"), "it is a folder"},
        {dir.Path("junk.zkc"), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Path);
        // Both accesses must fail the same way, before any lock is taken.
        for (const TAccess access : {TAccess::Read, TAccess::Write}) {
            Session s;
            const TOpenResult result = s.Open(c.Path, access);
            EXPECT_FALSE(result.Opened);
            EXPECT_EQ(result.Problem, TOpenProblem::Unreadable);
            // An empty part matches every Reason, because find of an empty string returns 0.
            EXPECT_NE(result.Reason.find(c.Reason), std::string::npos) << result.Reason;
            EXPECT_FALSE(s.S.Locked());
            EXPECT_FALSE(s.S.Modified()) << "as before the open";
        }
    }
}

} // namespace
} // namespace dexorin

namespace dexorin {
namespace {

// A session that answers the password questions of encrypted files from a queue and records them.
struct EncryptedSession : Session {
    // Answers are consumed front first. Asked keeps every question, whether or not it was
    // answered.
    std::deque<std::optional<std::string>> Answers;
    std::vector<TFilePasswordQuestion> Asked;

    EncryptedSession()
    {
        Catalog.NewKeyCosts = CheapestKeyCosts();
        // An exhausted queue and a nullopt entry both return no secret, which the session treats
        // as a cancelled question.
        S.FilePassword = [this](const TFilePasswordQuestion& q) -> std::optional<TSecret> {
            Asked.push_back(q);
            if (Answers.empty()) return std::nullopt;
            std::optional<std::string> answer = std::move(Answers.front());
            Answers.pop_front();
            if (!answer) return std::nullopt;
            return TSecret::Copy(*answer);
        };
    }
};

// Saves a catalog holding one Private group under the given name, answering the single password
// question SaveAs asks with the given password.
std::string WriteEncrypted(const TempTree& dir, const char* name, const char* password)
{
    EncryptedSession s;
    s.S.New();
    s.AddGroup("Private");
    s.Answers = {password};
    EXPECT_TRUE(s.S.SaveAs(dir.Path(name)));
    EXPECT_EQ(s.Asked.size(), 1u);
    return dir.Path(name);
}

TEST(CatalogSession, EncryptedFileOpensOnlyWithItsPasswordAndAsksAgainWhereAllowed)
{
    TempTree dir;
    const std::string path = WriteEncrypted(dir, "cat.zkp", "pw");
    // With Retry set, the session asks again after a wrong answer. Without it, the first wrong
    // answer ends the open and any later answers stay unused. An empty string counts as a wrong
    // password, not a cancel. For example, with retry and "PW", "", "pw" there are three
    // questions; the last two are flagged AfterWrong, and the open succeeds.
    struct Case {
        bool Retry;
        std::vector<std::optional<std::string>> Answers;
        TOpenProblem Problem;
        std::vector<bool> AfterWrong; // one per question asked
    } cases[] = {
        {false, {"pw"}, TOpenProblem::None, {false}},
        {false, {"PW", "pw"}, TOpenProblem::WrongFilePassword, {false}},
        {false, {""}, TOpenProblem::WrongFilePassword, {false}},
        {false, {std::nullopt}, TOpenProblem::NoFilePassword, {false}},
        {true, {"PW", "", "pw"}, TOpenProblem::None, {false, true, true}},
        {true, {"PW", std::nullopt}, TOpenProblem::NoFilePassword, {false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Answers.front().value_or("(cancel)") + (c.Retry ? " retry" : ""));
        EncryptedSession s;
        s.S.RetryWrongFilePassword = c.Retry;
        s.Answers.assign(c.Answers.begin(), c.Answers.end());
        // Reading needs the password as writing does.
        const TOpenResult result = s.S.Open(path, TAccess::Read);
        EXPECT_EQ(result.Problem, c.Problem);
        EXPECT_EQ(result.Opened, c.Problem == TOpenProblem::None);
        // Asserted, since the loop below indexes both vectors with the same bound.
        ASSERT_EQ(s.Asked.size(), c.AfterWrong.size());
        for (std::size_t i = 0; i < s.Asked.size(); ++i) {
            EXPECT_EQ(s.Asked[i].Kind, TFilePasswordQuestion::Open);
            EXPECT_EQ(s.Asked[i].Path, path);
            EXPECT_EQ(s.Asked[i].AfterWrong, c.AfterWrong[i]);
        }
        // A refusal leaves the empty untitled catalog.
        EXPECT_EQ(s.TopObjects(), result.Opened ? 1u : 0u);
        // A refused open leaves the session without a file name.
        EXPECT_EQ(s.S.FileName(), result.Opened ? path : "");
    }
}

TEST(CatalogSession, SaveKeepsTheKeyAndSaveAsTakesANewPassword)
{
    TempTree dir;
    const std::string path = WriteEncrypted(dir, "cat.zkp", "old");
    EncryptedSession s;
    // Only the open's question is answered. Save must keep the existing key and ask nothing.
    s.Answers = {"old"};
    ASSERT_TRUE(s.S.Open(path, TAccess::Write).Opened);
    s.AddGroup("More");
    ASSERT_TRUE(s.S.Save());
    EXPECT_EQ(s.Asked.size(), 1u); // the open only

    // Save As to the same kind asks, also for the catalog's own file: a cancel writes nothing.
    const std::string before = ReadFile(path);
    s.AddGroup("Third");
    // The queue is empty, so the New question is cancelled and SaveAs reports NoPassword without
    // touching the file.
    const TSaveResult cancelled = s.S.SaveAs(path);
    EXPECT_EQ(cancelled.Problem, TSaveProblem::NoPassword);
    EXPECT_EQ(ReadFile(path), before);
    ASSERT_EQ(s.Asked.size(), 2u);
    EXPECT_EQ(s.Asked[1].Kind, TFilePasswordQuestion::New);

    s.Answers = {"new"};
    ASSERT_TRUE(s.S.SaveAs(path));
    // A plain copy needs none.
    ASSERT_TRUE(s.S.SaveAs(dir.Path("plain.zkc")));
    EXPECT_EQ(s.Asked.size(), 3u);

    for (const char* password : {"old", "new"}) {
        EncryptedSession reader;
        reader.Answers = {password};
        const TOpenResult opened = reader.S.Open(path, TAccess::Read);
        // Only "new" opens the file now. Its three groups are Private, More and Third, because
        // Third was added before the successful Save As.
        EXPECT_EQ(opened.Opened, std::string(password) == "new") << password;
        if (opened.Opened) {
            EXPECT_EQ(reader.TopObjects(), 3u);
        }
    }
}

} // namespace
} // namespace dexorin
