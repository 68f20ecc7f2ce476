// sync: scan catalogued objects again on their media, found among the machine's volumes.
#include "cli/Commands.h"
#include "cli/Document.h"
#include "cli/Failure.h"
#include "cli/Settings.h"
#include "cli/Text.h"
#include "core/browse/Sync.h"
#include "core/scan/pipeline/ScanJob.h"
#include "platform/linux/SystemVolumes.h"

#include <iostream>
#include <memory>
#include <unistd.h>

namespace dexorin::cli {

namespace {
// The sync subcommand's arguments. Options is filled from the settings before parsing, so the
// settings decide the default of --keep-comments.
struct TSyncArgs {
    std::string Path;
    std::vector<std::string> Objects;
    bool DeleteMissing = false;
    bool DryRun = false;
    bool List = false;
    TScanOptions Options;
};

// Scans the one path again with a new TScanJob that uses the shared volume table and the
// installation's plug-in folders. The first scanned item is released to the caller, and the result
// is null when the scan produced nothing.
PFileObject Rescan(IVolumeTable& volumes, const std::string& path, const TScanOptions& options)
{
    TScanJob job({{path}, options, DefaultPluginFolders()}, volumes);
    job.Run();
    TOwnedObjects items = job.TakeItems();
    return items.empty() ? nullptr : items.front().release();
}

// The catalog is opened for writing. The callbacks give the core's questions fixed answers,
// because no one is there to answer them.
void RunSync(const TSyncArgs& args, const TContext& context)
{
    auto doc = TDocument::Open(args.Path, TAccess::Write, context.Passwords);
    std::unique_ptr<IVolumeTable> volumes = MakeSystemVolumeTable();
    std::vector<std::string> missing;
    TSyncCallbacks callbacks;
    callbacks.AskInsertVolume = [&](const TInsertVolumeRequest& r) {
        // Each medium that is not mounted is noted and skipped. The list is reported only at the
        // end, after the others were synchronised.
        missing.push_back(r.Caption + " (label '" + r.VolumeLabel + "', serial " + r.SerialNumber + ")");
        return TInsertVolumeAnswer::Skip; // nobody is there to insert a medium
    };
    callbacks.Rescan = [&](const std::string& path, const TScanOptions& options) {
        return Rescan(*volumes, path, options);
    };
    // --delete-missing answers every deletion question yes, and yes to all. Without it every
    // answer is no, and no to all.
    callbacks.ConfirmDelete = [&](std::string_view) { return args.DeleteMissing; };
    callbacks.AskDelete = [&](std::string_view) {
        return args.DeleteMissing ? TDeleteAnswer::YesToAll : TDeleteAnswer::NoToAll;
    };
    std::size_t replaced = 0, deleted = 0;
    TSyncChanges changes;
    // Objects are synchronised in the order given. Their counts and change lists are added
    // together for one summary.
    for (const std::string& path : args.Objects) {
        // Each object is looked up after the previous ones were replaced: the tree has changed.
        TSyncResult result =
            SynchronizeObjects(doc->Model, SelectionOf(doc->PickAt(path)), *volumes, args.Options, callbacks);
        replaced += result.Replaced;
        deleted += result.Deleted;
        changes.Append(result.Changes);
    }
    // The core marks the catalog modified only when an object was replaced or deleted.
    const bool save = doc->Catalog.Modified && !args.DryRun;
    if (save) doc->Save();
    // Each changed path is printed after its mark, such as "+ path" for an added object.
    if (args.List || args.DryRun)
        for (const auto& [mark, list] :
             {std::pair{'+', &changes.Added}, std::pair{'-', &changes.Removed},
              std::pair{'~', &changes.Changed}, std::pair{'!', &changes.Corrupted}})
            for (const std::string& p : *list)
                std::cout << mark << ' ' << OneLine(p) << '\n';
    // Moves print as "> from -> to".
    if (args.List || args.DryRun)
        for (const auto& [from, to] : changes.Moved)
            std::cout << "> " << OneLine(from) << " -> " << OneLine(to) << '\n';
    // For example, one replaced object gives "Synchronised 1 object: 3 added, 0 removed, 1
    // changed". A dry run says "Would synchronise" instead.
    std::cout << (args.DryRun ? "Would synchronise " : "Synchronised ") << replaced << " object"
              << (replaced == 1 ? "" : "s") << ": " << changes.Added.size() << " added, "
              << changes.Removed.size() << " removed, " << changes.Changed.size() << " changed";
    if (!changes.Moved.empty()) std::cout << ", " << changes.Moved.size() << " moved";
    if (!changes.Corrupted.empty()) std::cout << ", " << changes.Corrupted.size() << " corrupted";
    if (deleted) std::cout << "; " << (args.DryRun ? "would delete " : "deleted ") << deleted << " missing";
    std::cout << (args.DryRun ? " (nothing saved)\n" : "\n");
    // The same summary the desktop program shows: counts and the first names of each kind.
    for (const std::string& line : SyncSummary(changes))
        std::cout << "  " << OneLine(line) << '\n';
    // Media that were not mounted end the run with kExitPartial after all the output. With three
    // missing, the message names the first and adds "and 2 more".
    if (!missing.empty())
        throw TFailure(std::string(save ? "synchronised and saved the objects found; " : "") +
                           "not mounted, skipped: " + OneLine(missing.front()) +
                           (missing.size() > 1 ? " and " + std::to_string(missing.size() - 1) + " more" : ""),
                       kExitPartial);
}
} // namespace

void AddSyncCommands(CLI::App& app, TContext& context)
{
    auto args = std::make_shared<TSyncArgs>();
    // Built from the settings before the options are declared, so the --keep-comments help shows
    // the actual default.
    args->Options = BuildScanOptions(ProgramOptions());
    CLI::App* cmd = app.add_subcommand(
        "sync", "Scan catalogued objects again on their media (found by drive type and serial number)");
    cmd->add_option("catalog", args->Path, "Catalog file")->required();
    cmd->add_option("paths", args->Objects, "Tree paths of disks, folders or files")->required();
    cmd->add_flag("--delete-missing", args->DeleteMissing,
                  "Delete objects that no longer exist on their media");
    cmd->add_flag("-n,--dry-run", args->DryRun, "Scan and list what would change, but save nothing");
    cmd->add_flag("-l,--list", args->List,
                  "List every added (+), removed (-), changed (~), corrupted (!) and moved (>) object");
    cmd->footer("Prints what changed below the synchronised objects. Content is hashed when the catalog\n"
                "has hashes: a file whose size and date are unchanged but whose hash differs is reported\n"
                "as corrupted and keeps its catalogued record.\n"
                "Exit status 3: some objects were on media that are not mounted; the others were\n"
                "synchronised and saved.");
    // The flag comes with its own negation, so either value can be forced whatever the settings
    // say.
    cmd->add_flag("--keep-comments,!--no-keep-comments", args->Options.KeepCommentsOnSync,
                  std::string("Keep captions, bookmarks and comments") +
                      (args->Options.KeepCommentsOnSync ? " (default: on)" : " (default: off)"));
    cmd->callback([args, &context] { RunSync(*args, context); });
}

} // namespace dexorin::cli
