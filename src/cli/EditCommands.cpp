// group, rename, rm, mv and bookmark: editing the catalog by hand, through the core's editing
// operations (the same rules as the desktop program: unique captions, statistics kept right).
#include "cli/Commands.h"
#include "cli/Document.h"
#include "cli/Failure.h"
#include "cli/Text.h"
#include "core/browse/Bookmarks.h"
#include "core/browse/Editing.h"

#include <iostream>
#include <memory>

namespace dexorin::cli {

namespace {
// Implements group, rename, rm, mv and the bookmark subcommands. Each opens the catalog, resolves
// typed tree paths, calls one core editing operation per object and saves once at the end; only
// bookmark list opens read-only. The core operations ask questions through callbacks: here every
// name question is answered with the command-line text and every confirmation with yes. An
// operation that reports no change ends the command through RequireChange before Save, so a
// refused edit leaves the file on disk as it was. Commands taking several paths resolve all of
// them before changing anything.
TPicked Pick(const TDocument& doc, const std::string& path)
{
    return doc.PickAt(path);
}

// A name callback that ignores the suggested text and always answers with the given one.
TAskName Answer(const std::string& text)
{
    return [text](std::string_view) { return std::optional<std::string>(text); };
}

void RequireChange(const TBrowseChange& change, const std::string& what)
{
    // The core reports a refusal as an unmodified change. Turning that into a failure keeps Save
    // from running.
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
    // Checked before the name, so a wrong target is reported even when the name is empty.
    if (!IsGroupOrRoot(target->Data))
        Fail("groups go under the catalog root or a group, not '" + OneLine(TreePath(target)) + "'");
    if (a.Name.empty()) FailUsage("a group needs a name");
    // Computed from the target's current children before the group is added, so the message below
    // can name the caption when it differs from the one asked for.
    const std::string caption = UniqueCaption(a.Name, target->Data->Children.get(), -1);
    RequireChange(AddGroup(doc->Model, target, Answer(a.Name)), "the group was not added");
    doc->Save();
    // Printed only after the save succeeded.
    if (caption != a.Name)
        std::cout << "'" << OneLine(a.Name) << "' is already taken in '" << OneLine(TreePath(target))
                  << "': added the group '" << OneLine(caption) << "'\n";
}

void RunRename(const TEditArgs& a, const TContext& context)
{
    auto doc = TDocument::Open(a.Path, TAccess::Write, context.Passwords);
    const TPicked picked = Pick(*doc, a.Target);
    // An object with its own node is renamed as a tree item, a file row as a contents item of its
    // parent node.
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
    // A duplicate is compared only against earlier indexes, so exactly its first occurrence is
    // kept; any other object is dropped when a picked object is among its ancestors. For example,
    // given "A", "A\B" and "A" again, B is dropped because walking up from it meets A. The second
    // "A" is dropped because the same object appears earlier, leaving only the first "A" to
    // remove.
    for (std::size_t i = 0; i < picked.size(); ++i) {
        bool inside = false;
        for (std::size_t j = 0; j < picked.size() && !inside; ++j)
            if (j != i && (picked[j].Object != picked[i].Object || j < i))
                for (PFileObject up = picked[i].Object; up && !inside; up = up->Parent)
                    inside = up == picked[j].Object;
        if (!inside) kept.push_back(picked[i]);
    }
    for (const TPicked& p : kept) {
        // This failure stops the command before Save, so removals already made in memory never
        // reach the file.
        if (p.Object == doc->Root()) Fail("the catalog root cannot be removed");
        TSearchResults results;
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
    // All paths are resolved before the first move, so a move cannot change what a later path
    // names.
    std::vector<TPicked> picked;
    for (const std::string& path : a.Objects)
        picked.push_back(Pick(*doc, path));
    for (const TPicked& p : picked) {
        // Describes the object as a desktop drag would: from the tree with its own node, or as the
        // focused and only row of its parent node's listing.
        TDragSource source;
        source.FromTree = p.Node != nullptr;
        source.Node = p.Node;
        source.ListedNode = p.ParentNode;
        if (!p.Node) source.Rows = {p.Object}, source.FocusedRow = p.Object;
        // Checked first, so a refused move ends with a message naming both the object and the
        // target.
        if (!AcceptDropOnNode(source, target))
            Fail("'" + OneLine(ObjectCaption(*p.Object)) + "' cannot go into '" + OneLine(TreePath(target)) +
                 "'");
        RequireChange(DropOnNode(doc->Model, source, target),
                      "'" + OneLine(ObjectCaption(*p.Object)) + "' was not moved");
    }
    // One save after all moves; any failure above leaves the file unchanged.
    doc->Save();
}

long BookmarkRow(const TDocument& doc, const std::string& name)
{
    // Looked up by name; a negative row means there is no such bookmark.
    const long row = FindBookmarkByName(doc.Catalog.Bookmarks, name);
    if (row < 0) Fail("no bookmark '" + OneLine(name) + "'");
    return row;
}

// Answers the name question with name and agrees to every rename and removal confirmation, so the
// core never waits on a user.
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
    // Without --name, the node's caption becomes the bookmark name.
    const std::string name = a.Name.empty() ? picked.Node->Text : a.Name;
    // The stored list keeps "name=path" lines: a name with "=" would come back cut.
    if (name.find('=') != std::string::npos) FailUsage("a bookmark name cannot contain '='");
    const auto& list = doc->Catalog.Bookmarks;
    const std::string path = TreePath(picked.Node);
    // Both lookups run before AddBookmark changes the list, so the message can describe what the
    // addition replaces.
    const long sameName = FindBookmarkByName(list, name);
    const long samePath = FindBookmarkByPath(list, path);
    std::string told;
    // A path already bookmarked under a name that differs beyond case is reported as a rename.
    // Otherwise, a name already used for another path is reported as a move: "Pics" on Disk\A,
    // added again for Disk\B, reports a move from Disk\A to Disk\B.
    if (samePath >= 0 && !SameTextIgnoringCase(BookmarkName(list[static_cast<std::size_t>(samePath)]), name))
        told = "Renamed the bookmark '" + OneLine(BookmarkName(list[static_cast<std::size_t>(samePath)])) +
               "' of '" + OneLine(path) + "' to '" + OneLine(name) + "'";
    else if (sameName >= 0 && BookmarkPath(list[static_cast<std::size_t>(sameName)]) != path)
        told = "Moved the bookmark '" + OneLine(name) + "' from '" +
               OneLine(BookmarkPath(list[static_cast<std::size_t>(sameName)])) + "' to '" + OneLine(path) +
               "'";
    RequireChange(AddBookmark(doc->Model, picked.Node, YesTo(name)), "the bookmark was not added");
    doc->Save();
    // Reported only after a successful save.
    if (!told.empty()) std::cout << told << '\n';
}

void RunBookmarkRename(const TEditArgs& a, const TContext& context)
{
    auto doc = TDocument::Open(a.Path, TAccess::Write, context.Passwords);
    const long row = BookmarkRow(*doc, a.Target);
    // The same '=' rule as add, checked after the lookup so an unknown bookmark is reported first.
    if (a.Name.find('=') != std::string::npos) FailUsage("a bookmark name cannot contain '='");
    RequireChange(RenameBookmark(doc->Model, static_cast<std::size_t>(row), YesTo(a.Name)),
                  "the bookmark was not renamed");
    doc->Save();
}

void RunBookmarkRemove(const TEditArgs& a, const TContext& context)
{
    auto doc = TDocument::Open(a.Path, TAccess::Write, context.Passwords);
    const long row = BookmarkRow(*doc, a.Target);
    // Removal asks no name, so the answer text is empty.
    RequireChange(RemoveBookmark(doc->Model, static_cast<std::size_t>(row), YesTo("")),
                  "the bookmark was not removed");
    doc->Save();
}

void RunBookmarkList(const TEditArgs& a, const TContext& context)
{
    // Read access: listing changes nothing, so a protected catalog lists without its protection
    // password.
    auto doc = TDocument::Open(a.Path, TAccess::Read, context.Passwords);
    for (const std::string& line : doc->Catalog.Bookmarks)
        std::cout << OneLine(BookmarkName(line)) << '\t' << OneLine(BookmarkPath(line)) << '\n';
}

// Every edit subcommand takes the catalog file as its first positional argument.
CLI::App* Command(CLI::App& parent, const char* name, const char* help, std::shared_ptr<TEditArgs> args)
{
    CLI::App* cmd = parent.add_subcommand(name, help);
    cmd->add_option("catalog", args->Path, "Catalog file")->required();
    return cmd;
}
} // namespace

void AddEditCommands(CLI::App& app, TContext& context)
{
    // Each subcommand gets its own argument struct, kept alive by its callback; fields a command
    // does not use stay empty.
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
    cmd = Command(app, "mv", "Move objects into the catalog root or a group", mv);
    cmd->footer("Groups, disks, folders, archives and files may be moved, as dragging does in the desktop\n"
                "program. A group never goes into itself or a group below it, nor below its own level.\n"
                "Disks, folders and files keep the path on their medium, so they can still be opened\n"
                "and synchronised.");
    cmd->add_option("paths", mv->Objects, "Tree paths of the objects")->required();
    cmd->add_option("--to", mv->Target, "Tree path of the new parent: the catalog root or a group")
        ->required();
    cmd->callback([mv, &context] { RunMove(*mv, context); });

    CLI::App* bookmark = app.add_subcommand("bookmark", "Add, rename, remove or list bookmarks");
    // Exactly one of add, rename, rm or list must follow bookmark.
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
