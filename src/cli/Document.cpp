#include "cli/Document.h"

#include "cli/Failure.h"
#include "cli/Text.h"
#include "core/browse/CatalogTree.h"
#include "core/catalog/FileObject.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <vector>

namespace dexorin::cli {

namespace {
void CheckFileExists(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) Fail("cannot open '" + path + "': " + std::strerror(errno));
    if (S_ISDIR(st.st_mode)) Fail("cannot open '" + path + "': it is a folder");
}

// "/" separates the captions of a path that holds no "\\".
char SeparatorOf(std::string_view path)
{
    return path.find('\\') == std::string_view::npos ? '/' : '\\';
}

// The caption of a child at the start of rest: the caption followed by the separator or the end.
bool StartsWithCaption(std::string_view rest, const std::string& caption, char separator, bool exact)
{
    if (caption.empty() || caption.size() > rest.size()) return false;
    if (rest.size() > caption.size() && rest[caption.size()] != separator) return false;
    const std::string_view head = rest.substr(0, caption.size());
    return exact ? head == caption : SameTextIgnoringCase(head, caption);
}

// Follows the rest of a typed path down from node. A child is taken when its caption starts the
// rest, so captions that hold the separator themselves ("DATA (/media/data)") are reached
// without any quoting; exact captions are tried before ones equal ignoring case, and when one
// reading leads nowhere the next is tried. Empty parts ("a\\b", a trailing "\") are skipped.
TTreeNode* Resolve(TTreeNode* node, std::string_view rest, char separator)
{
    while (!rest.empty() && rest.front() == separator)
        rest.remove_prefix(1);
    if (rest.empty()) return node;
    for (const bool exact : {true, false})
        for (const auto& child : node->Children)
            if (StartsWithCaption(rest, child->Text, separator, exact))
                if (TTreeNode* found = Resolve(child.get(), rest.substr(child->Text.size()), separator))
                    return found;
    return nullptr;
}

void GrantAccess(TDocument& doc, TAccess access, const TPasswordOptions& passwords)
{
    doc.ReadOnly = doc.Catalog.Protected;
    if (access == TAccess::Read || !doc.Catalog.Protected) return;
    const auto password = CurrentPassword(passwords);
    if (!password)
        Fail("the catalog is protected and opens read-only: give its password (--password-fd, " +
             std::string(kPasswordVariable) + " or a terminal)");
    if (!doc.Catalog.PasswordMatches(*password)) Fail("Invalid password!");
    doc.ReadOnly = false;
}
} // namespace

std::unique_ptr<TDocument> TDocument::Open(const std::string& path, TAccess access,
                                           const TPasswordOptions& passwords)
{
    CheckFileExists(path);
    std::unique_ptr<TDocument> doc(new TDocument);
    if (access == TAccess::Write) {
        if (Status st = doc->m_lock.Lock(path, TFileLock::Exclusive); !st)
            Fail("cannot open '" + path + "': " + st.message());
        doc->m_stamp = TFileStamp::Of(path);
    }
    if (Status st = doc->Catalog.LoadFromFile(path); !st)
        Fail("cannot open '" + path +
             "': " + (st.message().empty() ? "Unable to open this file!" : st.message()));
    if (!doc->Catalog.Objects.empty() && !doc->Root()->Children)
        Fail("cannot open '" + path + "': its first object is not a catalog");
    // A file without object records still opens as an empty catalog, as the desktop program shows it.
    if (!AttachLoadedCatalog(doc->Model)) AttachNewRoot(doc->Model);
    doc->Catalog.Modified = false;
    GrantAccess(*doc, access, passwords);
    return doc;
}

std::unique_ptr<TDocument> TDocument::New(const std::string& path)
{
    std::unique_ptr<TDocument> doc(new TDocument);
    doc->Catalog.New();
    AttachNewRoot(doc->Model);
    doc->Catalog.FileName = path;
    doc->m_stamp = TFileStamp::Of(path);
    return doc;
}

TTreeNode* TDocument::FindNode(const std::string& treePath) const
{
    std::string_view rest = treePath;
    const char separator = SeparatorOf(rest);
    while (!rest.empty() && rest.front() == separator)
        rest.remove_prefix(1);
    TTreeNode* root = RootNode();
    if (!root) return nullptr;
    // The root's caption is optional at the start of a path; a child captioned like the root
    // is reached when the path does not resolve with the caption taken as the root's.
    if (StartsWithCaption(rest, root->Text, separator, false))
        if (TTreeNode* node = Resolve(root, rest.substr(root->Text.size()), separator)) return node;
    return Resolve(root, rest, separator);
}

TTreeNode* TDocument::NodeAt(const std::string& treePath) const
{
    if (TTreeNode* node = FindNode(treePath)) return node;
    Fail("no folder, disk or group at '" + OneLine(treePath) + "' in the catalog tree");
}

TPicked TDocument::PickAt(const std::string& path) const
{
    if (TTreeNode* node = FindNode(path))
        return {node, node == RootNode() ? nullptr : node->Parent, node->Data};
    std::string_view text = path;
    const char separator = SeparatorOf(text);
    while (!text.empty() && text.back() == separator)
        text.remove_suffix(1);
    const std::size_t cut = text.rfind(separator);
    const std::string_view last = cut == std::string_view::npos ? text : text.substr(cut + 1);
    TTreeNode* parent =
        cut == std::string_view::npos ? RootNode() : FindNode(std::string(text.substr(0, cut)));
    if (parent && parent->Data->Children && !last.empty())
        for (const bool exact : {true, false})
            for (PFileObject o : *parent->Data->Children)
                if (exact ? ObjectCaption(*o) == last : SameTextIgnoringCase(ObjectCaption(*o), last))
                    return {nullptr, parent, o};
    Fail("nothing at '" + OneLine(path) + "' in the catalog");
}

TBrowseSelection SelectionOf(const TPicked& picked)
{
    TBrowseSelection s;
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

void TDocument::Save()
{
    if (TFileStamp::Of(Catalog.FileName) != m_stamp)
        Fail("cannot save '" + Catalog.FileName + "': " +
             (m_stamp.Exists ? "it was changed on disk by another program since it was read"
                             : "another program made it meanwhile"));
    SaveAs(Catalog.FileName);
}

void TDocument::SaveAs(const std::string& path)
{
    if (Status st = Catalog.SaveToFile(path, *Root(), Model.Tree.NodeCount()); !st)
        Fail("cannot save '" + path +
             "': " + (st.message().empty() ? "Unable to save this file!" : st.message()));
    Catalog.Modified = false;
}

void LockExistingCatalog(TFileLock& lock, const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
    if (Status s = lock.Lock(path, TFileLock::Exclusive); !s)
        Fail("cannot replace '" + path + "': " + s.message());
}

void CheckCatalogName(const std::string& path)
{
    if (!path.ends_with(".zkc") && !path.ends_with(".zke"))
        FailUsage("catalog file names end in .zkc (plain) or .zke (encrypted): '" + path + "'");
}

} // namespace dexorin::cli
