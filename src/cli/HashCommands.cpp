// dupes and verify: the answers content hashes give, over catalogs and against a medium.
#include "cli/Commands.h"
#include "cli/Document.h"
#include "cli/Export.h"
#include "cli/Failure.h"
#include "cli/HashList.h"
#include "cli/Settings.h"
#include "cli/SizeText.h"
#include "cli/Text.h"
#include "core/browse/Duplicates.h"
#include "core/browse/Sync.h"
#include "core/browse/Verify.h"
#include "core/library/Library.h"
#include "core/scan/pipeline/ScanJob.h"
#include "core/util/Format.h"
#include "platform/linux/SystemVolumes.h"

#include <algorithm>
#include <iostream>
#include <memory>

namespace dexorin::cli {

namespace {

struct TDupesArgs {
    std::vector<std::string> Catalogs;
    bool Library = false;
    std::string MinSize;
    bool BySize = false;
    bool Json = false;
};

void RunDupes(const TDupesArgs& args, const TContext& context)
{
    // Named catalogs come first, then each library entry not marked Missing. An index into paths
    // is the catalog index FindDuplicates reports, since roots are built in the same order.
    std::vector<std::string> paths = args.Catalogs;
    if (args.Library) {
        std::vector<TLibraryEntry> entries;
        if (Status st = ReadLibrary(entries); !st) Fail("cannot read the library: " + st.message());
        for (const TLibraryEntry& e : entries)
            if (!e.Missing) paths.push_back(e.Path);
    }
    // With no catalog at all, the command fails with usage exit code 2.
    if (paths.empty()) FailUsage("name catalogs, or give --library");
    TDuplicateOptions options;
    options.BySize = args.BySize;
    if (!args.MinSize.empty()) {
        // The size text is checked by the size-condition parser with ">=" put in front, so it
        // takes the same forms, such as 100K or 1.5G.
        const std::optional<TSizeCondition> size = ParseSizeCondition(">=" + args.MinSize);
        if (!size)
            FailUsage("--min-size takes a size such as 4096, 100K or 1.5G, not '" + args.MinSize + "'");
        options.MinSize = size->Bytes + 1;
    }
    // The documents stay open to the end because roots points into their trees; unique_ptr keeps
    // those pointers valid as docs grows.
    std::vector<std::unique_ptr<TDocument>> docs;
    std::vector<const TFileObject*> roots;
    for (const std::string& path : paths) {
        docs.push_back(TDocument::Open(path, TAccess::Read, context.Passwords));
        roots.push_back(docs.back()->Root());
    }
    std::vector<TDuplicateGroup> groups = FindDuplicates(roots, options);
    // Each group's files by catalog, then by tree path, whatever order the media listed them in.
    std::vector<std::vector<std::pair<std::size_t, std::string>>> members(groups.size());
    for (std::size_t g = 0; g < groups.size(); ++g) {
        for (const TDuplicateFile& f : groups[g].Files)
            members[g].emplace_back(f.Catalog, ObjectTreePath(*f.Object));
        std::sort(members[g].begin(), members[g].end());
    }
    if (args.Json) {
        std::cout << "[";
        for (std::size_t g = 0; g < groups.size(); ++g) {
            const TDuplicateGroup& group = groups[g];
            // A group without a hash (equal sizes only) gets hash null and verified false. Texts
            // go through JsonText, so a path that is not UTF-8 appears as a Base64 object.
            std::cout << (g ? ",\n" : "\n") << "{\"size\":" << group.Size
                      << ",\"hash\":" << (group.Hash.empty() ? std::string("null") : JsonText(group.Hash))
                      << ",\"verified\":" << (group.Hash.empty() ? "false" : "true")
                      << ",\"wasted\":" << group.Wasted() << ",\"files\":[";
            for (std::size_t i = 0; i < members[g].size(); ++i)
                std::cout << (i ? "," : "") << "{\"catalog\":" << JsonText(paths[members[g][i].first])
                          << ",\"path\":" << JsonText(members[g][i].second) << "}";
            std::cout << "]}";
        }
        // An empty result is "[]"; otherwise the bracket closes on its own line.
        std::cout << (groups.empty() ? "]\n" : "\n]\n");
        return;
    }
    bool unverifiedSaid = false;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        const TDuplicateGroup& group = groups[g];
        if (g) std::cout << '\n';
        // The "# unverified" line is printed once, before the first group that has no hash.
        if (group.Hash.empty() && !unverifiedSaid) {
            std::cout << "# unverified: equal sizes, no hashes\n";
            unverifiedSaid = true;
        }
        for (const auto& [catalog, treePath] : members[g])
            std::cout << OneLine(paths[catalog]) << '\t' << OneLine(treePath) << '\t'
                      << FormatThousands(group.Size) << '\n';
    }
}

struct TVerifyArgs {
    std::string Catalog;
    std::string TreePath;
    bool Quiet = false;
};

// Scans one path with the default plug-in folders and fails the command if the job reports a
// failure. Only the first item is returned, released from its owner, so the caller must take it
// over. Any other items are destroyed with items, and an empty result gives nullptr.
PFileObject ScanForVerify(IVolumeTable& volumes, const std::string& path, const TScanOptions& options)
{
    TScanJob job({{path}, options, DefaultPluginFolders()}, volumes);
    job.Run();
    if (!job.Failure().empty())
        Fail("the scan of '" + OneLine(path) + "' stopped: " + OneLine(job.Failure()));
    TOwnedObjects items = job.TakeItems();
    return items.empty() ? nullptr : items.front().release();
}

void RunVerify(const TVerifyArgs& args, const TContext& context)
{
    auto doc = TDocument::Open(args.Catalog, TAccess::Read, context.Passwords);
    const TPicked picked = doc->PickAt(args.TreePath);
    const TFileObject& catalogued = *picked.Object;
    std::unique_ptr<IVolumeTable> volumes = MakeSystemVolumeTable();
    // The medium is found as a synchronisation finds it; nothing is deleted or replaced.
    std::string notMounted;
    TSyncCallbacks callbacks;
    // The request is answered with Skip after its caption, label and serial are kept for the error
    // message.
    callbacks.AskInsertVolume = [&](const TInsertVolumeRequest& r) {
        notMounted = r.Caption + " (label '" + r.VolumeLabel + "', serial " + r.SerialNumber + ")";
        return TInsertVolumeAnswer::Skip;
    };
    bool gone = false;
    // Both delete callbacks only note that the catalogued object is gone and then decline, so the
    // session deletes nothing.
    callbacks.ConfirmDelete = [&](std::string_view) {
        gone = true;
        return false;
    };
    callbacks.AskDelete = [&](std::string_view) {
        gone = true;
        return TDeleteAnswer::NoToAll;
    };
    TScanOptions options = BuildScanOptions(ProgramOptions());
    options.Recurse = true;
    options.DescActive = false;
    options.BrowseInside = false;
    // Fresh hashes are taken of the kind HashKindBelow returns for the catalogued object, so they
    // can be set against the stored ones.
    options.ContentHashes = HashKindBelow(catalogued);
    // Without stored hashes every file is still read, so that unreadable ones are found.
    if (options.ContentHashes == THashKind::None) options.ContentHashes = THashKind::Xxh128;

    const TBrowseSelection selection = SelectionOf(picked);
    TSyncSession session(doc->Model, selection, *volumes, options, callbacks);
    // No path means no medium was found. A medium that is not mounted fails with 1; a vanished
    // object prints a missing line and exits with 4; anything else fails with 1.
    const std::optional<std::string> path = session.Next();
    if (!path) {
        (void)session.Finish();
        if (!notMounted.empty()) Fail("the medium is not mounted: " + OneLine(notMounted));
        if (gone) {
            std::cout << VerifyKindName(TVerifyKind::Missing) << '\t' << OneLine(ObjectCaption(catalogued))
                      << '\n';
            throw TFailure("'" + OneLine(args.TreePath) + "' is no longer on its medium", kExitDiffers);
        }
        Fail("'" + OneLine(args.TreePath) + "' has no place on a medium to verify");
    }
    // The scan reuses the options above, so it recurses and computes the chosen hashes.
    TOwnedObject fresh(ScanForVerify(*volumes, *path, options));
    session.Replace(nullptr);
    (void)session.Finish();
    // Finish has already run, so the session ends even when the scan gave nothing.
    if (!fresh) Fail("'" + OneLine(*path) + "' could not be scanned");
    const std::vector<TVerifyFinding> findings = CompareWithMedium(catalogued, *fresh);
    // counts is indexed by each finding's Kind value; the summary reads slots 0 to 4 as missing,
    // new, changed, corrupted and unreadable.
    std::size_t counts[5] = {};
    for (const TVerifyFinding& f : findings) {
        ++counts[static_cast<std::size_t>(f.Kind)];
        if (!args.Quiet) std::cout << VerifyKindName(f.Kind) << '\t' << OneLine(f.Path) << '\n';
    }
    std::cout << "Verified '" << OneLine(*path) << "': " << counts[0] << " missing, " << counts[1] << " new, "
              << counts[2] << " changed, " << counts[3] << " corrupted, " << counts[4] << " unreadable\n";
    // The summary is printed first, so it appears even when the command exits with 4.
    if (!findings.empty()) throw TFailure("the medium differs from the catalog", kExitDiffers);
}

} // namespace

void AddHashCommands(CLI::App& app, TContext& context)
{
    // Each subcommand's arguments live in a shared_ptr held by its callback, so they outlive this
    // function; cmd is reused for the second subcommand.
    auto dupes = std::make_shared<TDupesArgs>();
    CLI::App* cmd = app.add_subcommand("dupes", "List files with the same content, across catalogs");
    cmd->add_option("catalogs", dupes->Catalogs, "Catalog files");
    cmd->add_flag("--library", dupes->Library, "Also every catalog of the library");
    cmd->add_option("--min-size", dupes->MinSize, "Only files of at least this size (4096, 100K, 1.5G)");
    cmd->add_flag(
        "--by-size", dupes->BySize,
        "Also group files without content hashes by equal size (\"unverified\" groups, listed last)");
    cmd->add_flag("--json", dupes->Json, "Write the groups as JSON");
    cmd->footer("Files are copies when their sizes and content hashes (scan --hash) are equal. One line per\n"
                "file, CATALOG<TAB>TREEPATH<TAB>SIZE, groups separated by an empty line, the group wasting\n"
                "the most space first. Empty files and the entries of archives are never grouped.");
    cmd->callback([dupes, &context] { RunDupes(*dupes, context); });

    auto verify = std::make_shared<TVerifyArgs>();
    cmd = app.add_subcommand("verify", "Compare a medium with its catalog, changing neither");
    cmd->add_option("catalog", verify->Catalog, "Catalog file")->required();
    cmd->add_option("treepath", verify->TreePath, "Tree path of a disk, folder or file")->required();
    cmd->add_flag("-q,--quiet", verify->Quiet, "Only the summary line");
    cmd->footer("The medium is found as sync finds it, scanned with content hashes, and compared: one line\n"
                "per difference, KIND<TAB>PATH, KIND one of missing, new, changed (size or date differ),\n"
                "corrupted (same size and date, different content hash; only where the catalog has\n"
                "hashes) and unreadable, then a summary.\n"
                "Exit status: 0 when the medium matches the catalog, 4 when it differs, 1 when it could\n"
                "not be verified (not mounted, for instance).");
    cmd->callback([verify, &context] { RunVerify(*verify, context); });
}

} // namespace dexorin::cli
