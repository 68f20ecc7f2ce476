// ls and tree: a tree path's contents and the catalog tree.
#include "cli/Commands.h"
#include "cli/Document.h"
#include "cli/Failure.h"
#include "cli/Search.h"
#include "cli/Settings.h"
#include "cli/Text.h"
#include "core/browse/list/ListSort.h"
#include "core/browse/list/ListSummary.h"
#include "core/scan/info/InfoNames.h"
#include "core/settings/Columns.h"
#include "core/settings/MessageTable.h"
#include "core/util/Format.h"
#include "core/util/ProgramOutput.h"

#include <iostream>
#include <memory>
#include <unistd.h>
#include <vector>

namespace dexorin::cli {

namespace {
// Implements the ls and tree subcommands. Both open the catalog read-only and turn a typed tree
// path into a node. ls lists that node's child objects as tab-separated rows under a heading line.
// Its columns and sort key come from the stored desktop layout, which --sort and --desc may
// override, and a summary line follows when output is a terminal. tree prints the node and its
// descendants depth-first, indented two spaces per level and cut off by --depth. AddBrowseCommands
// binds the options to shared argument structs that the callbacks read after parsing.
struct TListArgs {
    std::string Path;
    std::string TreePath;
    std::string Sort;
    bool Descending = false;
};

// The column a --sort word names: a built-in heading, an information code or a plug-in key.
TMySortType SortKeyOf(const std::string& word, const TColumnSet& columns, bool descending)
{
    // Built-in headings are matched case-insensitively before any information name is looked up,
    // so these five words always mean their own columns.
    const std::pair<const char*, int> builtIn[] = {{"name", kColumnName},
                                                   {"ext", kColumnExt},
                                                   {"size", kColumnSize},
                                                   {"date", kColumnDate},
                                                   {"attributes", kColumnAttributes}};
    for (const auto& [name, id] : builtIn)
        if (SameTextIgnoringCase(word, name)) return {id, descending};
    // Any other word becomes information keys. More than one key is ambiguous and ends the command
    // with every qualified choice joined by ", ".
    const std::vector<std::string> keys = InfoKeysOfName(word, "--sort");
    if (keys.size() > 1) {
        std::string choices;
        for (const std::string& k : keys)
            choices += (choices.empty() ? "" : ", ") + QualifiedInfoName(k);
        FailUsage("--sort: '" + word + "' names several columns; choose one of " + choices);
    }
    const std::string& key = keys.front();
    // The key must belong to a non-built-in column of the contents list, so a valid information
    // name that is not a column there is still refused.
    for (const TMySection& c : columns)
        if (!IsBuiltInColumn(c) && c.Key == key) return {key, descending};
    FailUsage(
        "no column '" + word +
        "' to sort by (name, ext, size, date, attributes, an information name or code, plugin.wdx:Field)");
}

std::string CellText(const TMySection& column, const TFileObject& o)
{
    // Information and plug-in columns show the object's value for the column key; built-in columns
    // are chosen by ColumnId below.
    if (!IsBuiltInColumn(column)) return OneLine(o.InfoValue(column.Key));
    const TListViewOptions& look = ProgramOptions().FileList;
    switch (column.ColumnId) {
    case kColumnName:
        return OneLine(ObjectCaption(o));
    case kColumnExt:
        // Only files and archives show an extension; other objects leave the cell empty even when
        // their caption has a dot.
        return o.Kind == okFile || o.Kind == okArchive ? OneLine(SplitFileName(ObjectCaption(o)).Extension)
                                                       : "";
    case kColumnSize:
        // Size follows the desktop list option: a unit-formatted size when FormatSize is set, else
        // the byte count with thousands separators.
        return look.FormatSize ? SizeText(look.SizeFormat, o.Size) : FormatThousands(o.Size);
    case kColumnDate:
        return LocalDateText(o.Date);
    case kColumnAttributes:
        return AttributeString(static_cast<std::uint8_t>(o.Attributes));
    default:
        return "";
    }
}

void RunList(const TListArgs& args, const TContext& context)
{
    auto doc = TDocument::Open(args.Path, TAccess::Read, context.Passwords);
    const TTreeNode* node = doc->NodeAt(args.TreePath);
    static const TMessageTable messages;
    // The contents list's columns and sort key as the desktop program keeps them.
    TColumnSet columns = BuildColumnSet(TColumnList::Contents, messages, doc->Catalog.PluginList);
    TMySortType key;
    // The stored layout sets the columns' order and visibility as well as the default sort key.
    ApplyStoredLayout(columns, SettingsIni(), LayoutSection(TColumnList::Contents), key);
    // --sort replaces the stored key, with --desc as its direction. Without --sort, --desc can
    // only turn the stored order descending, never back to ascending.
    if (!args.Sort.empty())
        key = SortKeyOf(args.Sort, columns, args.Descending);
    else
        key.Descending = key.Descending || args.Descending;
    // The children are copied, so sorting leaves the catalog's own order alone. A node with no
    // children list prints only the heading.
    TObjectList rows = node->Data->Children ? *node->Data->Children : TObjectList();
    SortByKey(rows, key);

    std::vector<const TMySection*> shown;
    for (const TMySection& c : columns)
        if (c.Visible && c.ColumnId != kColumnPath) shown.push_back(&c);
    for (std::size_t i = 0; i < shown.size(); ++i)
        std::cout << (i ? "\t" : "") << OneLine(ColumnHeadingText(*shown[i], messages));
    std::cout << '\n';
    double total = 0;
    for (PFileObject o : rows) {
        for (std::size_t i = 0; i < shown.size(); ++i)
            std::cout << (i ? "\t" : "") << CellText(*shown[i], *o);
        std::cout << '\n';
        // Summed as a double for the summary's total size.
        total += static_cast<double>(o->Size);
    }
    // The summary goes only to a terminal, so piped output is the heading plus one line per
    // object.
    if (::isatty(ProgramOutputDescriptor()))
        std::cout << ListedObjectsText(static_cast<std::int64_t>(rows.size()), total, messages) << '\n';
}

struct TTreeArgs {
    std::string Path;
    std::string TreePath;
    int Depth = -1;
};

void RunTree(const TTreeArgs& args, const TContext& context)
{
    auto doc = TDocument::Open(args.Path, TAccess::Read, context.Passwords);
    struct Item {
        const TTreeNode* Node;
        int Level;
    };
    // An explicit stack replaces recursion. Children are pushed last-first, so the first child is
    // popped next and the output is preorder in the tree's own order.
    std::vector<Item> pending{{doc->NodeAt(args.TreePath), 0}};
    while (!pending.empty()) {
        const Item item = pending.back();
        pending.pop_back();
        std::cout << std::string(static_cast<std::size_t>(item.Level) * 2, ' ') << OneLine(item.Node->Text)
                  << '\n';
        // Depth -1 (the default) means no limit; --depth 0 prints only the start node, --depth 1
        // the node and its children.
        if (args.Depth >= 0 && item.Level >= args.Depth) continue;
        for (auto it = item.Node->Children.rbegin(); it != item.Node->Children.rend(); ++it)
            pending.push_back({it->get(), item.Level + 1});
    }
}
} // namespace

void AddBrowseCommands(CLI::App& app, TContext& context)
{
    // Held by shared_ptr because CLI11 writes these fields during parsing and the callback, which
    // outlives this function, reads them afterwards.
    auto listArgs = std::make_shared<TListArgs>();
    CLI::App* cmd = app.add_subcommand("ls", "List the contents of a tree path (captions joined by \\)");
    cmd->add_option("catalog", listArgs->Path, "Catalog file")->required();
    cmd->add_option("tree-path", listArgs->TreePath, "Tree path; default: the catalog root");
    cmd->add_option("--sort", listArgs->Sort,
                    "Sort by name, ext, size, date, attributes, an information name (sample-rate, "
                    "image.width; see --help of search) or code (001..031), or plugin.wdx:Field "
                    "(default: as the desktop program)");
    cmd->add_flag("--desc", listArgs->Descending, "Sort in descending order");
    cmd->callback([listArgs, &context] { RunList(*listArgs, context); });

    auto treeArgs = std::make_shared<TTreeArgs>();
    cmd = app.add_subcommand("tree", "Show the catalog tree (groups, disks, folders, archives)");
    cmd->add_option("catalog", treeArgs->Path, "Catalog file")->required();
    cmd->add_option("tree-path", treeArgs->TreePath, "Start at this tree path; default: the root");
    cmd->add_option("--depth", treeArgs->Depth, "Levels to show below the start")
        ->check(CLI::NonNegativeNumber);
    cmd->callback([treeArgs, &context] { RunTree(*treeArgs, context); });
}

} // namespace dexorin::cli
