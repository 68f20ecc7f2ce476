// ls and tree: a tree path's contents and the catalog tree.
#include "Commands.h"
#include "Document.h"
#include "Failure.h"
#include "Text.h"
#include "util/Format.h"

#include <iostream>
#include <memory>
#include <vector>

namespace dexorin::cli {

namespace {
struct TListArgs {
    std::string Path;
    std::string TreePath;
};

void RunList(const TListArgs& args, const TContext& context)
{
    auto doc = TDocument::Open(args.Path, TAccess::Read, context.Passwords);
    const TTreeNode* node = doc->NodeAt(args.TreePath);
    if (!node->Data->Children) return;
    for (PFileObject o : *node->Data->Children) {
        std::cout << OneLine(ObjectCaption(*o)) << '\t' << SizeText(suKilobytes, o->Size) << '\t'
                  << LocalDateText(o->Date) << '\t'
                  << AttributeString(static_cast<std::uint8_t>(o->Attributes)) << '\t'
                  << OneLine(o->Comment()) << '\n';
    }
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
    std::vector<Item> pending{{doc->NodeAt(args.TreePath), 0}};
    while (!pending.empty()) {
        const Item item = pending.back();
        pending.pop_back();
        std::cout << std::string(static_cast<std::size_t>(item.Level) * 2, ' ') << OneLine(item.Node->Text)
                  << '\n';
        if (args.Depth >= 0 && item.Level >= args.Depth) continue;
        for (auto it = item.Node->Children.rbegin(); it != item.Node->Children.rend(); ++it)
            pending.push_back({it->get(), item.Level + 1});
    }
}
} // namespace

void AddBrowseCommands(CLI::App& app, TContext& context)
{
    auto listArgs = std::make_shared<TListArgs>();
    CLI::App* cmd = app.add_subcommand("ls", "List the contents of a tree path (captions joined by \\)");
    cmd->add_option("catalog", listArgs->Path, "Catalog file")->required();
    cmd->add_option("tree-path", listArgs->TreePath, "Tree path; default: the catalog root");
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
