// scan: volumes, folders or files into a new or an existing catalog.
#include "cli/Commands.h"
#include "cli/Document.h"
#include "cli/Failure.h"
#include "cli/Settings.h"
#include "cli/Text.h"
#include "core/browse/CatalogTree.h"
#include "core/browse/Editing.h"
#include "core/scan/archive/ContentPlugins.h"
#include "core/scan/pipeline/ScanJob.h"
#include "core/util/AtomicFile.h"
#include "core/util/Format.h"
#include "platform/linux/SystemVolumes.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace dexorin::cli {

namespace {
// Options is filled from the settings before the flags are bound to it. Flags the user does not
// give therefore keep the settings' values.
struct TScanArgs {
    std::string Catalog;
    std::vector<std::string> Paths;
    std::string Group;
    std::vector<std::string> PluginSwitches; // "name=0|1"
    bool Quiet = false;
    bool Replace = false;
    std::string Hash; // the kind --hash names; "none" for --no-hash
    TScanOptions Options;
};

// Every scan option the tool offers as --name / --no-name, bound to its member.
struct TOptionFlag {
    const char* Name;
    // This is a pointer to a bool member of TScanOptions. It lets one loop bind each flag to its
    // own field through args->Options.*Member.
    bool TScanOptions::*Member;
    const char* Help;
};
// This table is the only list of on/off scan flags. The registration loop in AddScanCommands turns
// each entry into a pair of flags.
constexpr TOptionFlag kOptionFlags[] = {
    {"recurse", &TScanOptions::Recurse, "Scan subfolders"},
    {"only-folders", &TScanOptions::OnlyFolders, "Record folders only, no files"},
    {"ignore-hidden-files", &TScanOptions::IgnoreHiddenFiles, "Skip hidden (dot) files"},
    {"ignore-hidden-folders", &TScanOptions::IgnoreHiddenFolders, "Skip hidden (dot) folders"},
    {"ignore-empty-folders", &TScanOptions::IgnoreEmptyFolders, "Skip folders that hold nothing"},
    {"ignore-zero-files", &TScanOptions::IgnoreZeroFiles, "Skip files of size 0"},
    {"archives", &TScanOptions::BrowseInside, "List the contents of archives"},
    {"sfx", &TScanOptions::IncludeSfx, "Also try .exe files as archives"},
    {"zip", &TScanOptions::Zip, "ZIP archives"},
    {"rar", &TScanOptions::Rar, "RAR archives"},
    {"cab", &TScanOptions::Cab, "CAB archives"},
    {"ace", &TScanOptions::Ace, "ACE archives (through a packer plug-in)"},
    {"tar", &TScanOptions::Tar, "TAR archives"},
    {"7z", &TScanOptions::SevenZip, "7z archives"},
    {"iso", &TScanOptions::Iso, "ISO 9660 images"},
    {"tar-compressed", &TScanOptions::CompressedTar,
     "Compressed TAR archives (.tar.gz/.tgz, .tar.bz2, .tar.xz, .tar.zst)"},
    {"cpio", &TScanOptions::Cpio, "cpio archives"},
    {"descriptions", &TScanOptions::DescActive, "Extract descriptions and file information at all"},
    {"descript-ion", &TScanOptions::ReadMe, "descript.ion and Readme.txt descriptions"},
    {"links", &TScanOptions::Links, "Targets of .url shortcuts"},
    {"audio", &TScanOptions::Audio, "Audio information"},
    {"video", &TScanOptions::Video, "Video information"},
    {"images", &TScanOptions::Images, "Image information"},
    {"executables", &TScanOptions::Executables, "Executable version information"},
    {"file-id-diz", &TScanOptions::IdDiz, "file_id.diz descriptions"},
    {"plugins", &TScanOptions::PluginsActive, "Use plug-ins at all"},
    {"packer-plugins", &TScanOptions::PluginsArchive, "Use packer (.wcx) plug-ins"},
    {"content-plugins", &TScanOptions::PluginsDescription, "Use content (.wdx) plug-ins"},
};

// Absolute, without "." and ".." parts and without a trailing "/" (the root stays "/"). The path
// is stored in the catalog, where synchronisation finds the medium again by it.
std::string AbsolutePath(const std::string& path)
{
    std::error_code ec;
    // The path is made absolute against the current directory, and lexically_normal removes "."
    // and ".." parts without following symlinks. lexically_normal keeps a trailing separator,
    // which the loop below removes. For example, "a/../b/" becomes "<cwd>/b".
    std::string result = std::filesystem::absolute(path, ec).lexically_normal().string();
    if (ec) Fail("cannot scan '" + path + "': " + ec.message());
    while (result.size() > 1 && result.back() == '/')
        result.pop_back();
    return result;
}

void CheckScannable(const std::string& path)
{
    struct stat st {};
    // lstat checks the entry itself, so a symlink whose target is missing still passes.
    if (::lstat(path.c_str(), &st) != 0) Fail("cannot scan '" + path + "': " + std::strerror(errno));
}

void ApplyPluginSwitches(TScanOptions& options, const std::vector<std::string>& switches)
{
    // A private copy: the list is shared between copies of the record.
    auto states = std::make_shared<TPluginStates>(*options.PluginStates);
    for (const std::string& s : switches) {
        const std::size_t eq = s.find('=');
        // The text is rejected when it has no '=', when the name before the '=' is empty, or when
        // the value is anything but "0" or "1". For example, "x.wdx=1" is accepted, while
        // "x.wdx=yes" and "=1" fail.
        if (eq == std::string::npos || eq == 0 || (s.substr(eq + 1) != "0" && s.substr(eq + 1) != "1"))
            FailUsage("--plugin takes name=1 or name=0, not '" + s + "'");
        const std::string name = s.substr(0, eq);
        const bool on = s[eq + 1] == '1';
        bool found = false;
        for (auto& [entry, enabled] : *states)
            if (SameTextIgnoringCase(entry, name)) enabled = on, found = true;
        if (!found) states->emplace_back(name, on);
    }
    options.PluginStates = states;
}

// The target of the addition: the root, or the group at treePath, made (with any missing groups
// above it) when it does not exist.
TTreeNode* TargetGroup(TDocument& doc, const std::string& treePath)
{
    // treePath is split on backslashes. Empty parts are skipped, so an empty path returns the
    // root, and "\\A\\\\B\\" reaches the same group as "A\\B".
    TTreeNode* node = doc.RootNode();
    std::size_t start = 0;
    while (start <= treePath.size()) {
        std::size_t end = treePath.find('\\', start);
        if (end == std::string::npos) end = treePath.size();
        const std::string part = treePath.substr(start, end - start);
        start = end + 1;
        // Only the very first part is skipped when it equals the root's caption. Thus
        // "Root\\Music" and "Music" lead to the same group.
        if (part.empty() || (node == doc.RootNode() && node->Text == part && start == part.size() + 1))
            continue;
        TTreeNode* child = FindChildNode(node, part);
        if (!child) {
            // The name callback always answers with part, so the new group gets this name. The
            // group is then found again by name, because AddGroup's result is not used here.
            AddGroup(doc.Model, node, [&](std::string_view) { return std::optional<std::string>(part); });
            child = FindChildNode(node, part);
        }
        // An existing child of the same name that is not a group, such as a disk, stops the walk
        // with a failure. It is never replaced.
        if (!child || !IsGroupOrRoot(child->Data))
            Fail("'" + OneLine(TreePath(child ? child : node)) + "' is not a group: volumes go under groups");
        node = child;
    }
    return node;
}

// This draws a single line on standard error that each update overwrites: "\r\x1b[K" returns to
// the start of the line and clears it. The destructor clears the line too, so a failure during the
// scan does not leave it behind.
class TProgressLine : public IScanObserver {
public:
    explicit TProgressLine(bool show) : m_show(show) {}
    ~TProgressLine() override { Finish(); }
    void FolderEntered(const TScanProgress& p) override
    {
        if (!m_show) return;
        const auto now = std::chrono::steady_clock::now();
        // The line is updated at most once every 100 ms. m_last starts at the clock's epoch, so
        // the first folder is shown.
        if (now - m_last < std::chrono::milliseconds(100)) return;
        m_last = now;
        std::string line =
            "Files: " + FormatThousands(p.FileCount) + "  Folders: " + FormatThousands(p.FolderCount);
        if (p.HashedBytes > 0)
            line += "  Hashed: " + FormatThousands(p.HashedBytes >> 20) + " MiB (" +
                    FormatThousands(static_cast<std::int64_t>(p.HashRate) >> 20) + " MiB/s)";
        line += "  " + OneLine(p.CurrentPath);
        // The line is cut to 78 characters so it does not wrap on an 80-column terminal. A wrapped
        // line could not be overwritten by "\r".
        if (line.size() > 78) line = line.substr(0, 78);
        std::cerr << "\r\x1b[K" << line << std::flush;
        m_shown = true;
    }
    void Finish()
    {
        if (m_shown) std::cerr << "\r\x1b[K" << std::flush;
        m_shown = false;
    }

private:
    bool m_show;
    bool m_shown = false;
    std::chrono::steady_clock::time_point m_last{};
};

std::unique_ptr<TDocument> OpenOrCreate(const std::string& path, const TContext& context)
{
    struct stat st {};
    // An existing file is opened for writing. If stat fails for any reason, the path goes through
    // the name check and a new catalog is made, with its plug-in list taken from the default
    // content folder.
    if (::stat(path.c_str(), &st) == 0) return TDocument::Open(path, TAccess::Write, context.Passwords);
    CheckCatalogName(path);
    auto doc = TDocument::New(path, context.Passwords);
    doc->Catalog.PluginList = BuildPluginList(DefaultPluginFolders().Content);
    return doc;
}

// The objects of the catalog that were scanned from path: disks, and folders or files added
// directly (or moved away from their medium's tree), whose stored path is path itself.
std::vector<PFileObject> ObjectsScannedFrom(const TDocument& doc, const std::string& path)
{
    std::vector<PFileObject> found;
    // This walks the catalog depth first, using an explicit stack that starts at the root.
    std::vector<PFileObject> pending{doc.Root()};
    while (!pending.empty()) {
        const PFileObject o = pending.back();
        pending.pop_back();
        std::string_view stored = o->Path();
        // Trailing slashes are trimmed so the stored path compares in the form AbsolutePath
        // produces. An object that matches is recorded and not searched below.
        while (stored.size() > 1 && stored.back() == '/')
            stored.remove_suffix(1);
        if (!stored.empty() && stored == path) {
            found.push_back(o);
            continue;
        }
        // Below an object with a path every descendant's location is that path's, not its own.
        if (o->Children && (o->Path().empty() || o->Kind == okGroup || o->Kind == okCatalog))
            for (PFileObject c : *o->Children)
                if (c->Kind != okFile || !c->Path().empty()) pending.push_back(c);
    }
    return found;
}

// Scanning what the catalog already holds would add a second copy: sync scans it again in place,
// and --replace takes the old objects out first.
void HandleScannedBefore(TDocument& doc, const std::vector<std::string>& paths, bool replace)
{
    // Every object scanned from any of the paths is found before the scan starts. Without
    // --replace, the first one ends the command with a hint naming sync. With --replace, each one
    // is removed from the model in memory; nothing is saved until the scan has finished.
    for (const std::string& path : paths)
        for (PFileObject old : ObjectsScannedFrom(doc, path)) {
            TTreeNode* node = FindNodeOfObject(doc.Model.Tree, old);
            const std::string where = node ? TreePath(node) : std::string(ObjectCaption(*old));
            if (!replace)
                Fail("'" + OneLine(path) + "' is already in the catalog as '" + OneLine(where) +
                     "': scan it again with 'dexorin-cli sync " + OneLine(doc.Catalog.FileName) + " \"" +
                     OneLine(where) + "\"', or give --replace to replace it");
            TBrowseChange change;
            RemoveFromCatalog(doc.Model, old, nullptr, change);
        }
}

// One warning line per path the scan could not read, up to a limit, then their number.
void ReportUnreadable(const TScanJob& job)
{
    // Only the first 20 paths are printed. For example, with 25 unreadable paths, 20 lines are
    // followed by "... and 5 more".
    constexpr std::size_t kMaxLines = 20;
    const auto& list = job.Unreadable();
    for (std::size_t i = 0; i < list.size() && i < kMaxLines; ++i)
        std::cerr << "dexorin-cli: cannot read '" << OneLine(list[i].Path) << "': " << OneLine(list[i].Reason)
                  << '\n';
    if (list.size() > kMaxLines)
        std::cerr << "dexorin-cli: ... and " << list.size() - kMaxLines
                  << " more paths that could not be read\n";
}

// --hash takes its kind as --hash=KIND, or as the word that follows it, which the command line
// hands over as the first of the positional arguments (or as a path, when --hash came last).
void TakeHashKind(TScanArgs& args)
{
    // An empty Hash means neither --hash nor --no-hash was given, so the settings' hash kind
    // stays. "none" is only set by --no-hash.
    if (args.Hash.empty()) return;
    if (args.Hash == "none") {
        args.Options.ContentHashes = THashKind::None;
        return;
    }
    std::string kind = args.Hash;
    // With "--hash sha256 cat /mnt", the parser gives Catalog "sha256" and Paths {cat, /mnt}. The
    // positionals are shifted, so kind becomes sha256, Catalog becomes cat and Paths becomes
    // {/mnt}. More than one path is required, so at least one path is left to scan.
    if (ParseHashKind(args.Catalog) && args.Paths.size() > 1) {
        kind = args.Catalog;
        args.Catalog = args.Paths.front();
        args.Paths.erase(args.Paths.begin());
    } else if (args.Paths.size() > 1 && ParseHashKind(args.Paths.back())) {
        struct stat st {};
        // A trailing word counts as the kind only when no such file or folder exists. A path that
        // really exists and is named like a kind stays a path.
        if (::lstat(args.Paths.back().c_str(), &st) != 0) {
            kind = args.Paths.back();
            args.Paths.pop_back();
        }
    }
    const std::optional<THashKind> parsed = ParseHashKind(kind);
    if (!parsed) FailUsage("--hash takes xxh3 or sha256, not '" + kind + "'");
    args.Options.ContentHashes = *parsed;
}

void RunScan(TScanArgs& args, const TContext& context)
{
    // This runs first because it can rewrite Catalog and Paths, which everything below uses.
    TakeHashKind(args);
    std::vector<std::string> paths;
    for (const std::string& p : args.Paths) {
        // The absolute form is what HandleScannedBefore compares with the stored paths. Each path
        // is checked before the catalog is opened.
        paths.push_back(AbsolutePath(p));
        CheckScannable(paths.back());
    }
    ApplyPluginSwitches(args.Options, args.PluginSwitches);
    auto doc = OpenOrCreate(args.Catalog, context);
    // Fail now, not after the scan, when the catalog cannot be saved where it is.
    if (Status st = CheckCanReplace(args.Catalog); !st)
        Fail("cannot save '" + args.Catalog + "': " + st.message());
    HandleScannedBefore(*doc, paths, args.Replace);
    TTreeNode* target = TargetGroup(*doc, args.Group);

    const std::unique_ptr<IVolumeTable> volumes = MakeSystemVolumeTable();
    // The volume table lets the job recognise mount points, which become disks.
    TScanJob job({paths, args.Options, DefaultPluginFolders()}, *volumes);
    // The progress line only on a terminal; the summary on standard output unless --quiet.
    TProgressLine progress(!args.Quiet && ::isatty(STDERR_FILENO));
    job.SetObserver(&progress);
    job.Run();
    // The progress line is cleared before the summary is printed on standard output.
    progress.Finish();

    const TSearchStat stats = job.Statistics();
    TBrowseChange change;
    AttachScanResult(doc->Model, target, job.TakeItems(), true, change);
    // The catalog is saved before a stopped scan or unreadable paths are reported. What was read
    // is kept either way.
    doc->Save(ProgramOptions().AddToLibrary);
    if (!args.Quiet)
        std::cout << "Added " << FormatThousands(stats.FileCount) << " files, "
                  << FormatThousands(stats.FolderCount) << " folders, " << FormatThousands(stats.TotalSize)
                  << " bytes to '" << OneLine(TreePath(target)) << "'\n";
    if (!job.Failure().empty())
        Fail("the scan stopped early: " + OneLine(job.Failure()) + "; what was read is saved");
    ReportUnreadable(job);
    // Unreadable paths end the command through TFailure with kExitPartial, after the catalog is
    // already saved. The message uses the singular form for exactly one path.
    if (!job.Unreadable().empty())
        throw TFailure(job.Unreadable().size() == 1
                           ? std::string("1 path could not be read; it is recorded without its contents")
                           : std::to_string(job.Unreadable().size()) +
                                 " paths could not be read; they are recorded without their contents",
                       kExitPartial);
}
} // namespace

void AddScanCommands(CLI::App& app, TContext& context)
{
    auto args = std::make_shared<TScanArgs>();
    // Options come from the settings before the flags are registered. Each flag's help can
    // therefore state its current default.
    args->Options = BuildScanOptions(ProgramOptions());
    CLI::App* cmd = app.add_subcommand(
        "scan", "Scan volumes, folders or files into a catalog (made when it does not exist).\n"
                "A volume's mount point becomes a disk; option defaults come from the settings file.");
    cmd->add_option("catalog", args->Catalog, "Catalog file")->required();
    cmd->add_option("paths", args->Paths, "Mount points, folders or files to scan")->required();
    cmd->add_option("-g,--group", args->Group, "Add under this group (a tree path; missing groups are made)");
    cmd->add_option("--plugin", args->PluginSwitches,
                    "Enable or disable one plug-in: name.wdx=1 or name.wcx=0");
    cmd->add_flag("-q,--quiet", args->Quiet, "No progress line and no summary");
    cmd->add_flag("--replace", args->Replace,
                  "Replace what the catalog already holds of these paths (else that is an error: use sync)");
    cmd->footer("Paths that cannot be read are recorded without their contents and named on standard\n"
                "error, one line each; the catalog is saved and the exit status is 3.");
    for (const TOptionFlag& f : kOptionFlags) {
        const bool current = args->Options.*f.Member;
        // The "!" prefix makes the --no- name set the same member to false. For example,
        // "--recurse,!--no-recurse" means --no-recurse clears Recurse.
        const std::string names = std::string("--") + f.Name + ",!--no-" + f.Name;
        cmd->add_flag(names, args->Options.*f.Member,
                      std::string(f.Help) + (current ? " (default: on)" : " (default: off)"));
    }
    cmd->add_option("--tar-compressed-limit", args->Options.CompressedTarLimitMiB,
                    "List a compressed TAR archive up to this many MiB of its unpacked stream")
        ->check(CLI::PositiveNumber)
        ->default_val(args->Options.CompressedTarLimitMiB);
    // "{xxh3}" is the value a bare --hash stores. A following word is left to the positionals, and
    // TakeHashKind recovers it from there.
    cmd->add_flag("--hash{xxh3}", args->Hash,
                  "Record a content hash of every file outside archives: xxh3 (128-bit XXH3, the default) "
                  "or sha256, as --hash, --hash sha256 or --hash=sha256");
    // --no-hash only marks Hash as "none". TakeHashKind turns that marker into THashKind::None.
    cmd->add_flag_callback(
        "--no-hash", [args] { args->Hash = "none"; }, "Record no content hashes");
    // RunScan takes the arguments as non-const because TakeHashKind changes them before the scan.
    cmd->callback([args, &context] { RunScan(*args, context); });
}

} // namespace dexorin::cli
