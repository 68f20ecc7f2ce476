// group, rename, rm, mv and bookmark: editing the catalog by hand, through the core's editing
// operations (the same rules as the desktop program: unique captions, statistics kept right).
#include "Commands.h"
#include "Document.h"
#include "Failure.h"
#include "Text.h"
#include "browse/Bookmarks.h"
#include "browse/Editing.h"

#include <iostream>
#include <memory>

namespace dexorin::cli {

namespace {
// An object named by a path: a container through its own node, or a file as the last component
// below its folder's node (the contents-list row).
struct TPicked {
    TTreeNode* Node = nullptr;       // the object's node; nullptr for a file
    TTreeNode* ParentNode = nullptr; // the node listing the object
    PFileObject Object = nullptr;
};

TPicked Pick(const TDocument& doc, const std::string& path)
{
    const std::size_t cut = path.rfind('\\');
    const std::string parentPath = cut == std::string::npos ? "" : path.substr(0, cut);
    const std::string last = cut == std::string::npos ? path : path.substr(cut + 1);
    TTreeNode* parent = doc.NodeAt(parentPath);
    if (TTreeNode* node = FindChildNode(parent, last); node && !last.empty())
        return {node, parent, node->Data};
    if (parent->Data->Children)
        for (PFileObject o : *parent->Data->Children)
            if (SameTextIgnoringCase(ObjectCaption(*o), last) && !last.empty()) return {nullptr, parent, o};
    if (last.empty() || path == TreePath(doc.RootNode()) || SameTextIgnoringCase(path, doc.RootNode()->Text))
        return {doc.RootNode(), nullptr, doc.Root()};
    Fail("nothing at '" + OneLine(path) + "' in the catalog");
}

// The selection the desktop program would have for obj: the node in the tree, or the row of the
// contents list.
TBrowseSelection SelectionOf(const TPicked& p)
{
    TBrowseSelection s;
    if (p.Node) {
        s.Focus = TFocus::Tree;
        s.Node = p.Node;
    } else {
        s.Focus = TFocus::Contents;
        s.Node = p.ParentNode;
        s.FocusedItem = p.Object;
        s.SelectedItems = {p.Object};
    }
    return s;
}

TAskName Answer(const std::string& text)
{
    return [text](std::string_view) { return std::optional<std::string>(text); };
}

void RequireChange(const TBrowseChange& change, const std::string& what)
{
    if (!change.Modified) Fail(what);
}

struct TEditArgs {
    std::string Path;
    std::vector<std::string> Objects;
    std::string Name;
    std::string Target;
};

void RunGroup(const TEditArgs& a, const TContext& context)
{
    auto doc = TDocument::Open(a.Path, TAccess::Write, context.Passwords);
    TTreeNode* target = doc->NodeAt(a.Target);
    if (!IsGroupOrRoot(target->Data))
        Fail("groups go under the catalog root or a group, not '" + OneLine(TreePath(target)) + "'");
    if (a.Name.empty()) FailUsage("a group needs a name");
    RequireChange(AddGroup(doc->Model, target, Answer(a.Name)), "the group was not added");
    doc->Save();
}

void RunRename(const TEditArgs& a, const TContext& context)
{
    auto doc = TDocument::Open(a.Path, TAccess::Write, context.Passwords);
    const TPicked picked = Pick(*doc, a.Target);
    const TActionContext where = picked.Node ? acTree : acContents;
    RequireChange(RenameObject(doc->Model, where, SelectionOf(picked), {}, Answer(a.Name)),
                  "'" + OneLine(a.Target) + "' cannot be renamed");
    doc->Save();
}

void RunRemove(const TEditArgs& a, const TContext& context)
{
    auto doc = TDocument::Open(a.Path, TAccess::Write, context.Passwords);
    // Pick everything first: removing one object must not change what a later path names.
    std::vector<TPicked> picked;
    for (const std::string& path : a.Objects)
        picked.push_back(Pick(*doc, path));
    // An object named twice, or inside another named object, goes with the first removal; its
    // own removal would work on freed memory.
    std::vector<TPicked> kept;
    for (std::size_t i = 0; i < picked.size(); ++i) {
        bool inside = false;
        for (std::size_t j = 0; j < picked.size() && !inside; ++j)
            if (j != i && (picked[j].Object != picked[i].Object || j < i))
                for (PFileObject up = picked[i].Object; up && !inside; up = up->Parent)
                    inside = up == picked[j].Object;
        if (!inside) kept.push_back(picked[i]);
    }
    for (const TPicked& p : kept) {
        if (p.Object == doc->Root()) Fail("the catalog root cannot be removed");
        TResultList results;
        const TBrowseChange change = RemoveObjects(doc->Model, p.Node ? acTree : acContents, SelectionOf(p),
                                                   results, [] { return true; });
        RequireChange(change, "'" + OneLine(ObjectCaption(*p.Object)) + "' cannot be removed");
    }
    doc->Save();
}

void RunMove(const TEditArgs& a, const TContext& context)
{
    auto doc = TDocument::Open(a.Path, TAccess::Write, context.Passwords);
    TTreeNode* target = doc->NodeAt(a.Target);
    std::vector<TPicked> picked;
    for (const std::string& path : a.Objects)
        picked.push_back(Pick(*doc, path));
    for (const TPicked& p : picked) {
        TDragSource source;
        source.FromTree = p.Node != nullptr;
        source.Node = p.Node;
        source.ListedNode = p.ParentNode;
        if (!p.Node) source.Rows = {p.Object}, source.FocusedRow = p.Object;
        if (!AcceptDropOnNode(source, target))
            Fail("'" + OneLine(ObjectCaption(*p.Object)) + "' cannot go into '" + OneLine(TreePath(target)) +
                 "'");
        RequireChange(DropOnNode(doc->Model, source, target),
                      "'" + OneLine(ObjectCaption(*p.Object)) + "' was not moved");
    }
    doc->Save();
}

long BookmarkRow(const TDocument& doc, const std::string& name)
{
    const long row = FindBookmarkByName(doc.Catalog.Bookmarks, name);
    if (row < 0) Fail("no bookmark '" + OneLine(name) + "'");
    return row;
}

TBookmarkQuestions YesTo(const std::string& name)
{
    TBookmarkQuestions q;
    q.AskName = Answer(name);
    q.ConfirmRename = [](std::string_view, std::string_view) { return true; };
    q.ConfirmRemove = [](std::string_view) { return true; };
    return q;
}

void RunBookmarkAdd(const TEditArgs& a, const TContext& context)
{
    auto doc = TDocument::Open(a.Path, TAccess::Write, context.Passwords);
    const TPicked picked = Pick(*doc, a.Target);
    if (!picked.Node) Fail("bookmarks point at folders, disks, groups or archives, not files");
    const std::string name = a.Name.empty() ? picked.Node->Text : a.Name;
    RequireChange(AddBookmark(doc->Model, picked.Node, YesTo(name)), "the bookmark was not added");
    doc->Save();
}

void RunBookmarkRename(const TEditArgs& a, const TContext& context)
{
    auto doc = TDocument::Open(a.Path, TAccess::Write, context.Passwords);
    const long row = BookmarkRow(*doc, a.Target);
    RequireChange(RenameBookmark(doc->Model, static_cast<std::size_t>(row), YesTo(a.Name)),
                  "the bookmark was not renamed");
    doc->Save();
}

void RunBookmarkRemove(const TEditArgs& a, const TContext& context)
{
    auto doc = TDocument::Open(a.Path, TAccess::Write, context.Passwords);
    const long row = BookmarkRow(*doc, a.Target);
    RequireChange(RemoveBookmark(doc->Model, static_cast<std::size_t>(row), YesTo("")),
                  "the bookmark was not removed");
    doc->Save();
}

void RunBookmarkList(const TEditArgs& a, const TContext& context)
{
    auto doc = TDocument::Open(a.Path, TAccess::Read, context.Passwords);
    for (const std::string& line : doc->Catalog.Bookmarks)
        std::cout << OneLine(BookmarkName(line)) << '\t' << OneLine(BookmarkPath(line)) << '\n';
}

CLI::App* Command(CLI::App& parent, const char* name, const char* help, std::shared_ptr<TEditArgs> args)
{
    CLI::App* cmd = parent.add_subcommand(name, help);
    cmd->add_option("catalog", args->Path, "Catalog file")->required();
    return cmd;
}
} // namespace

void AddEditCommands(CLI::App& app, TContext& context)
{
    auto g = std::make_shared<TEditArgs>();
    CLI::App* cmd = Command(app, "group", "Add a group under the root or a group", g);
    cmd->add_option("name", g->Name, "Name of the new group")->required();
    cmd->add_option("--in", g->Target, "Tree path of the parent (default: the root)");
    cmd->callback([g, &context] { RunGroup(*g, context); });

    auto r = std::make_shared<TEditArgs>();
    cmd = Command(app, "rename", "Give an object a new caption (empty: its own name again)", r);
    cmd->add_option("path", r->Target, "Tree path of the object (a file: its folder's path, \\, its name)")
        ->required();
    cmd->add_option("new-name", r->Name, "The new caption")->required();
    cmd->callback([r, &context] { RunRename(*r, context); });

    auto rm = std::make_shared<TEditArgs>();
    cmd = Command(app, "rm", "Remove objects from the catalog", rm);
    cmd->add_option("paths", rm->Objects, "Tree paths of the objects")->required();
    cmd->callback([rm, &context] { RunRemove(*rm, context); });

    auto mv = std::make_shared<TEditArgs>();
    cmd = Command(app, "mv", "Move objects under another group, disk or folder", mv);
    cmd->add_option("paths", mv->Objects, "Tree paths of the objects")->required();
    cmd->add_option("--to", mv->Target, "Tree path of the new parent")->required();
    cmd->callback([mv, &context] { RunMove(*mv, context); });

    CLI::App* bookmark = app.add_subcommand("bookmark", "Add, rename, remove or list bookmarks");
    bookmark->require_subcommand(1);
    auto ba = std::make_shared<TEditArgs>();
    cmd = Command(*bookmark, "add", "Bookmark a tree path", ba);
    cmd->add_option("path", ba->Target, "Tree path to bookmark")->required();
    cmd->add_option("--name", ba->Name, "Bookmark name (default: the caption)");
    cmd->callback([ba, &context] { RunBookmarkAdd(*ba, context); });
    auto br = std::make_shared<TEditArgs>();
    cmd = Command(*bookmark, "rename", "Rename a bookmark", br);
    cmd->add_option("name", br->Target, "Bookmark name")->required();
    cmd->add_option("new-name", br->Name, "New name")->required();
    cmd->callback([br, &context] { RunBookmarkRename(*br, context); });
    auto bd = std::make_shared<TEditArgs>();
    cmd = Command(*bookmark, "rm", "Remove a bookmark", bd);
    cmd->add_option("name", bd->Target, "Bookmark name")->required();
    cmd->callback([bd, &context] { RunBookmarkRemove(*bd, context); });
    auto bl = std::make_shared<TEditArgs>();
    cmd = Command(*bookmark, "list", "List the bookmarks: name, tab, tree path", bl);
    cmd->callback([bl, &context] { RunBookmarkList(*bl, context); });
}

} // namespace dexorin::cli
