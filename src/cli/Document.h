#pragma once
// One catalog file opened by a command: the catalog with its objects, the catalog tree built from
// them (the tree paths users type address its nodes), and the core's session that holds the file.
//
// A protected catalog is opened read-only unless its password is given; a command that changes
// the catalog asks for write access and fails before touching anything when it is not granted.
// A command that changes the catalog holds an exclusive lock on it from before reading until
// after saving, so two changing commands never lose each other's changes: the second fails at
// once. Readers take no lock; they see the file before or after a save, never half of one. Every
// refusal ends the command with one line (TFailure).
//
// A password-encrypted catalog (".zkp") needs its password for every command. The password is read
// once per command (see Password.h) and serves both an encrypted file and its protection; a wrong
// one ends the command at once. A new ".zkp" file, and every Save As to one, takes a new password.

#include "cli/Password.h"
#include "core/browse/BrowseModel.h"
#include "core/catalog/Catalog.h"
#include "core/catalog/TreeNode.h"
#include "core/document/CatalogSession.h"

#include <memory>
#include <optional>
#include <string>

namespace dexorin::cli {

// An object named by a typed path: a container through its own node, or any row (a file) as the
// last caption below its container's node.
struct TPicked {
    TTreeNode* Node = nullptr;       // the object's node; nullptr for a row that has none
    TTreeNode* ParentNode = nullptr; // the node listing the object; nullptr for the root
    PFileObject Object = nullptr;
};

// The selection the desktop program would have for a picked object: its node in the tree, or its
// row in the contents list of its container's node.
[[nodiscard]] TBrowseSelection SelectionOf(const TPicked& picked);

class TDocument {
public:
    // Opens the catalog file at path: Read for browsing, searching and exporting, Write for
    // changes. Fails (TFailure, one line) when the file is missing, unreadable or malformed, held
    // by another changing command, or, for Write access to a protected catalog, when no password
    // or a wrong one is given.
    static std::unique_ptr<TDocument> Open(const std::string& path, TAccess access,
                                           const TPasswordOptions& passwords);

    // A new empty catalog (root "My Catalog") that Save will write to path.
    static std::unique_ptr<TDocument> New(const std::string& path, const TPasswordOptions& passwords = {});

    // The tool ends soon after its command lets go of a document: the objects are left for the
    // process's end to return at once, unless another document is opened (see Document.cpp).
    ~TDocument();
    TDocument(const TDocument&) = delete;
    TDocument& operator=(const TDocument&) = delete;

    TCatalog Catalog;
    TBrowseModel Model{Catalog}; // the tree of the catalog's non-file objects

    [[nodiscard]] PFileObject Root() const { return Catalog.Root(); }
    [[nodiscard]] TTreeNode* RootNode() const { return Model.Tree.First(); }

    // The node at a tree path typed by the user (see TTreePathForm::Typed). Fails when nothing is
    // there.
    [[nodiscard]] TTreeNode* NodeAt(const std::string& treePath) const;
    // The same, nullptr when nothing is there.
    [[nodiscard]] TTreeNode* FindNode(const std::string& treePath) const;
    // The object at a typed path: a node, else a row of its container. Fails when nothing is there.
    [[nodiscard]] TPicked PickAt(const std::string& path) const;

    // Writes the catalog to its file name (or to path for SaveAs). Fails with a one-line reason;
    // the file on disk is then unchanged. Save also fails when the file changed on disk (or was
    // made, for a new catalog) since the command read it.
    // Once saved, the catalog's index in the library is written again when it is listed; with
    // joinLibrary it is listed first.
    void Save(bool joinLibrary = false);
    void SaveAs(const std::string& path);

private:
    explicit TDocument(const TPasswordOptions& passwords);
    void Saved(const TSaveResult& result, const std::string& path) const;
    // The password the command was given, read at the first question.
    [[nodiscard]] std::optional<TSecret> GivenPassword();

    TCatalogSession m_session{Model};
    TPasswordOptions m_passwords;
    bool m_passwordRead = false;
    std::optional<TSecret> m_password;
};

// Fails unless path names a catalog file the core will write as the user expects: ".zkc" for a
// plain catalog, ".zke" for a scrambled one, ".zkp" for one encrypted with a password.
void CheckCatalogName(const std::string& path);

} // namespace dexorin::cli
