#include "Document.h"

#include "Failure.h"
#include "Text.h"
#include "browse/CatalogTree.h"
#include "catalog/FileObject.h"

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

std::vector<std::string> SplitTreePath(const std::string& path)
{
    std::vector<std::string> parts;
    std::string part;
    for (char c : path) {
        if (c == '\\') {
            if (!part.empty()) parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty()) parts.push_back(part);
    return parts;
}

// Follows parts[first..] down from node: an exact caption first, else one equal ignoring case.
TTreeNode* Resolve(TTreeNode* node, const std::vector<std::string>& parts, std::size_t first)
{
    for (std::size_t i = first; i < parts.size() && node; ++i) {
        TTreeNode* next = nullptr;
        for (const auto& child : node->Children)
            if (child->Text == parts[i]) {
                next = child.get();
                break;
            }
        node = next ? next : FindChildNode(node, parts[i]);
    }
    return node;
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

TTreeNode* TDocument::NodeAt(const std::string& treePath) const
{
    const std::vector<std::string> parts = SplitTreePath(treePath);
    TTreeNode* root = RootNode();
    // The root's caption is optional at the start of a path; a child captioned like the root
    // is reached when the path does not resolve with the caption taken as the root's.
    if (!parts.empty() && SameTextIgnoringCase(parts.front(), root->Text))
        if (TTreeNode* node = Resolve(root, parts, 1)) return node;
    if (TTreeNode* node = Resolve(root, parts, 0)) return node;
    Fail("no folder, disk or group at '" + OneLine(treePath) + "' in the catalog tree");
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
