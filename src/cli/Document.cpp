/*
 * Implements TDocument, the CLI's hold on one catalog file through the core's TCatalogSession.
 * Open and New construct a document and give the session callbacks that supply passwords. Every
 * refusal from opening or saving becomes a one-line failure, and a successful save is then noted
 * in the library. The password given to the command is read at the first question and kept, so
 * later questions get a copy without asking again. A released document's objects are parked in a
 * list that is never destroyed and are freed only when the next document is constructed.
 */
#include "cli/Document.h"

#include "cli/Failure.h"
#include "cli/Library.h"
#include "cli/TestSeams.h"
#include "cli/Text.h"

namespace dexorin::cli {

namespace {

#if defined(__SANITIZE_ADDRESS__)
// Address-sanitizer builds, detected by GCC's macro or Clang's __has_feature, set the switch to 0
// so that each document frees its own objects.
#define DEXORIN_LEAVE_OBJECTS_AT_EXIT 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DEXORIN_LEAVE_OBJECTS_AT_EXIT 0
#endif
#endif
#ifndef DEXORIN_LEAVE_OBJECTS_AT_EXIT
#define DEXORIN_LEAVE_OBJECTS_AT_EXIT 1
#endif

// The objects of the last document let go of. Freeing a catalog object by object takes a good
// part of what loading it took, and the end of the process returns the memory at once; a document
// opened after it frees them first, so that a command going through many catalogs holds no more
// than one at a time. Sanitizer builds free every document's objects with it, so that their leak
// checks see each one freed.
TObjectList& LeftObjects()
{
    static auto* objects = new TObjectList; // never destroyed: the objects stay reachable
    return *objects;
}

} // namespace

TDocument::~TDocument()
{
    // With the switch off, the objects stay in the catalog and go with it.
    if (!DEXORIN_LEAVE_OBJECTS_AT_EXIT) return;
    // Frees whatever an earlier document parked, then swaps this catalog's objects into the parked
    // list so they stay reachable instead of being freed one by one.
    FreeObjects(LeftObjects());
    LeftObjects().swap(Catalog.Objects);
}

TDocument::TDocument(const TPasswordOptions& passwords) : m_passwords(passwords)
{
    // Freeing the parked objects here keeps at most one released catalog's objects alive when a
    // command opens catalogs one after another.
    FreeObjects(LeftObjects());
    ApplyTestSeams(Catalog);
    // Answers the session's file-password questions. A new file gets a fresh password from
    // NewPassword; any other question reuses the given password as a separate copy, or gets
    // nullopt when none was given.
    m_session.FilePassword = [this](const TFilePasswordQuestion& question) -> std::optional<TSecret> {
        if (question.Kind == TFilePasswordQuestion::New) return NewPassword(m_passwords);
        std::optional<TSecret> given = GivenPassword();
        if (!given) return std::nullopt;
        return TSecret::Copy(given->view());
    };
}

std::optional<TSecret> TDocument::GivenPassword()
{
    // The flag, not the optional, records that the password was read. A missing password is
    // therefore remembered too, and its source is asked at most once per document, even when both
    // the encrypted file and its protection ask.
    if (!m_passwordRead) {
        m_passwordRead = true;
        m_password = CurrentPassword(m_passwords);
    }
    if (!m_password) return std::nullopt;
    return TSecret::Copy(m_password->view());
}

std::unique_ptr<TDocument> TDocument::Open(const std::string& path, TAccess access,
                                           const TPasswordOptions& passwords)
{
    std::unique_ptr<TDocument> doc(new TDocument(passwords));
    TDocument& d = *doc;
    // The protection-password callback captures d by reference; it runs only during this Open,
    // while doc is still alive.
    const TOpenResult opened = doc->m_session.Open(path, access, [&d]() -> std::optional<std::string> {
        const std::optional<TSecret> given = d.GivenPassword();
        if (!given) return std::nullopt;
        return std::string(given->view()); // wiped by the session once compared
    });
    // Each failing case ends the command through Fail, so only None returns the opened document.
    switch (opened.Problem) {
    case TOpenProblem::None:
        return doc;
    case TOpenProblem::Unreadable:
        Fail("cannot open '" + path +
             "': " + (opened.Reason.empty() ? "Unable to open this file!" : opened.Reason));
    case TOpenProblem::InUse:
        Fail("cannot open '" + path + "': " + opened.Reason);
    case TOpenProblem::NoPassword:
        Fail("the catalog is protected and opens read-only: give its password (--password-fd, " +
             std::string(kPasswordVariable) + " or a terminal)");
    case TOpenProblem::WrongPassword:
        Fail("Invalid password!");
    case TOpenProblem::NoFilePassword:
        Fail("cannot open '" + path + "': " + kNeedsPasswordMessage + " (--password-fd, " +
             kPasswordVariable + " or a terminal)");
    case TOpenProblem::WrongFilePassword:
        Fail("cannot open '" + path + "': " + kWrongPasswordMessage);
    }
    return doc;
}

std::unique_ptr<TDocument> TDocument::New(const std::string& path, const TPasswordOptions& passwords)
{
    std::unique_ptr<TDocument> doc(new TDocument(passwords));
    doc->m_session.New(path);
    return doc;
}

TTreeNode* TDocument::FindNode(const std::string& treePath) const
{
    // Typed form: the path as the user writes it, captions joined by backslashes.
    return ResolveTreePath(Model.Tree, treePath, TTreePathForm::Typed).Node;
}

TTreeNode* TDocument::NodeAt(const std::string& treePath) const
{
    if (TTreeNode* node = FindNode(treePath)) return node;
    Fail("no folder, disk or group at '" + OneLine(treePath) + "' in the catalog tree");
}

TPicked TDocument::PickAt(const std::string& path) const
{
    const TTreePathTarget target = ResolveTreePath(Model.Tree, path, TTreePathForm::Typed);
    if (!target.Object) Fail("nothing at '" + OneLine(path) + "' in the catalog");
    return {target.Node, target.Container, target.Object};
}

TBrowseSelection SelectionOf(const TPicked& picked)
{
    TBrowseSelection s;
    // An object with its own node is selected in the tree. A file row is selected in its parent
    // node's contents, as the focused and only selected item.
    if (picked.Node) {
        s.Focus = TFocus::Tree;
        s.Node = picked.Node;
    } else {
        s.Focus = TFocus::Contents;
        s.Node = picked.ParentNode;
        s.FocusedItem = picked.Object;
        s.SelectedItems = {picked.Object};
    }
    return s;
}

void TDocument::Saved(const TSaveResult& result, const std::string& path) const
{
    // Every problem but None ends the command; the last three share the session's reason or a
    // general message.
    switch (result.Problem) {
    case TSaveProblem::None:
        return;
    case TSaveProblem::Changed:
        Fail("cannot save '" + path + "': it was changed on disk by another program since it was read");
    case TSaveProblem::MadeMeanwhile:
        Fail("cannot save '" + path + "': another program made it meanwhile");
    case TSaveProblem::InUse:
        Fail("cannot replace '" + path + "': " + result.Reason);
    case TSaveProblem::NoPassword: // the new password's own source says why when it fails
    case TSaveProblem::ReadOnly:
    case TSaveProblem::Failed:
        Fail("cannot save '" + path +
             "': " + (result.Reason.empty() ? "Unable to save this file!" : result.Reason));
    }
}

void TDocument::Save(bool joinLibrary)
{
    // Copied before saving, so the failure message and the library note use the name the catalog
    // had when Save was called.
    const std::string path = Catalog.FileName;
    Saved(m_session.Save(), path);
    // Reached only after a successful save, because Saved ends the command otherwise.
    NoteSavedCatalog(path, *this, joinLibrary);
}

void TDocument::SaveAs(const std::string& path)
{
    Saved(m_session.SaveAs(path), path);
    // Save As never adds the new file to the library.
    NoteSavedCatalog(path, *this, false);
}

void CheckCatalogName(const std::string& path)
{
    // The suffix test is case-sensitive, so "a.ZKC" is refused.
    if (!path.ends_with(".zkc") && !path.ends_with(".zke") && !path.ends_with(".zkp"))
        FailUsage("catalog file names end in .zkc (plain), .zke (scrambled) or .zkp (encrypted with a "
                  "password): '" +
                  path + "'");
}

} // namespace dexorin::cli
