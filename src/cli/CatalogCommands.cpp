// new, info, protect, unprotect, save-as: the catalog as a document.
#include "cli/Commands.h"
#include "cli/Document.h"
#include "cli/Export.h"
#include "cli/Failure.h"
#include "cli/Settings.h"
#include "cli/Text.h"
#include "core/scan/archive/ContentPlugins.h"
#include "core/scan/pipeline/ScanPipeline.h"
#include "core/util/Format.h"

#include <iostream>
#include <memory>
#include <sys/stat.h>

namespace dexorin::cli {

namespace {
// Implements new, info, protect, unprotect and save-as, each working on one TDocument. Every
// command either prints from the catalog header or changes the catalog and saves it. Commands that
// write a new file check the catalog name's suffix and, without --force, refuse to replace an
// existing file before anything is written. info prints the header as aligned text or as one JSON
// object. protect and unprotect open with write access and flip the protection, while save-as
// opens read-only and writes a copy under the new name.
bool Exists(const std::string& path)
{
    // lstat rather than stat, so a dangling symbolic link at the target also counts as existing
    // and needs --force.
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

void RefuseOverwrite(const std::string& path, bool force)
{
    // With --force nothing is checked, and the later save replaces the file.
    if (!force && Exists(path)) Fail("'" + path + "' exists already (use --force to replace it)");
}

struct TNewArgs {
    std::string Path;
    std::string Author;
    bool Force = false;
};

void RunNew(const TNewArgs& args, const TContext& context)
{
    // The name and overwrite checks run before the document is made, so a refused command creates
    // no file.
    CheckCatalogName(args.Path);
    RefuseOverwrite(args.Path, args.Force);
    auto doc = TDocument::New(args.Path, context.Passwords);
    // A new catalog records the content plug-ins found in the default plug-in folders.
    doc->Catalog.PluginList = BuildPluginList(DefaultPluginFolders().Content);
    // An empty --author keeps whatever author the new catalog already has.
    if (!args.Author.empty()) doc->Catalog.Author = args.Author;
    doc->Save();
}

struct TInfoArgs {
    std::string Path;
    bool Json = false;
};

// The kind of file: its format's name in the text, in JSON and whether its contents are hidden.
const char* KindText(TCatalogKind kind)
{
    switch (kind) {
    case TCatalogKind::Plain:
        // Plain breaks out to the shared return below, which also answers any value outside the
        // three cases.
        break;
    case TCatalogKind::Scrambled:
        return "encrypted";
    case TCatalogKind::PasswordEncrypted:
        return "encrypted with a password";
    }
    return "plain";
}

// The short word for the JSON "kind" field, paired case by case with KindText.
const char* KindJson(TCatalogKind kind)
{
    switch (kind) {
    case TCatalogKind::Plain:
        break;
    case TCatalogKind::Scrambled:
        return "scrambled";
    case TCatalogKind::PasswordEncrypted:
        return "password";
    }
    return "plain";
}

void PrintInfoText(const TDocument& doc)
{
    const TCatalog& c = doc.Catalog;
    // Labels are padded to one width so the values line up; free texts go through OneLine so each
    // field stays on its own line.
    std::cout << "File:       " << OneLine(c.FileName) << '\n'
              << "Format:     " << KindText(c.Kind) << '\n'
              << "Author:     " << OneLine(c.Author) << '\n'
              << "Created:    " << LocalDateText(c.Created) << '\n'
              << "Protected:  " << (c.Protected ? "yes" : "no") << '\n'
              << "Disks:      " << FormatThousands(c.Stats.DiskCount) << '\n'
              << "Folders:    " << FormatThousands(c.Stats.FolderCount) << '\n'
              << "Files:      " << FormatThousands(c.Stats.FileCount) << '\n'
              << "Total size: " << SizeText(suMegabytes, c.Stats.TotalSize) << " ("
              << FormatThousands(c.Stats.TotalSize) << " bytes)\n"
              << "Plug-ins:   " << c.PluginList.size() << '\n'
              << "Bookmarks:  " << c.Bookmarks.size() << '\n';
    // Each stored bookmark line is printed whole, indented under the count.
    for (const std::string& line : c.Bookmarks)
        std::cout << "  " << OneLine(line) << '\n';
}

void PrintInfoJson(const TDocument& doc)
{
    const TCatalog& c = doc.Catalog;
    // The JSON is assembled by hand: strings go through JsonText and numbers are written raw.
    // "encrypted" is true for both scrambled and password kinds, while "kind" tells them apart.
    std::cout << "{\"file\":" << JsonText(c.FileName)
              << ",\"encrypted\":" << (c.Kind != TCatalogKind::Plain ? "true" : "false") << ",\"kind\":\""
              << KindJson(c.Kind) << '"' << ",\"author\":" << JsonText(c.Author) << ",\"created\":\""
              << IsoDateText(c.Created) << '"' << ",\"protected\":" << (c.Protected ? "true" : "false")
              << ",\"disks\":" << c.Stats.DiskCount << ",\"folders\":" << c.Stats.FolderCount
              << ",\"files\":" << c.Stats.FileCount << ",\"total_size\":" << c.Stats.TotalSize
              << ",\"plugins\":[";
    for (std::size_t i = 0; i < c.PluginList.size(); ++i)
        std::cout << (i ? "," : "") << JsonText(c.PluginList[i].Name);
    std::cout << "],\"bookmarks\":[";
    for (std::size_t i = 0; i < c.Bookmarks.size(); ++i) {
        const std::string& line = c.Bookmarks[i];
        // Bookmark lines are split at the first '='. For example, "Photos=Disk\Pics" gives the
        // name "Photos" and the path "Disk\Pics". A line without '=' becomes the whole name with
        // an empty path.
        const std::size_t eq = line.find('=');
        std::cout << (i ? "," : "") << "{\"name\":" << JsonText(line.substr(0, eq))
                  << ",\"path\":" << JsonText(eq == std::string::npos ? "" : line.substr(eq + 1)) << '}';
    }
    std::cout << "]}\n";
}

void RunInfo(const TInfoArgs& args, const TContext& context)
{
    auto doc = TDocument::Open(args.Path, TAccess::Read, context.Passwords);
    if (args.Json)
        PrintInfoJson(*doc);
    else
        PrintInfoText(*doc);
}

void RunProtect(const std::string& path, const TContext& context)
{
    // Write access means a catalog that is already protected must be opened with its current
    // password before it can be protected again.
    auto doc = TDocument::Open(path, TAccess::Write, context.Passwords);
    // The new password is read before anything changes. A failing SetProtection ends the command
    // with its message, and nothing is saved.
    const TSecret password = NewPassword(context.Passwords);
    if (const Status st = doc->Catalog.SetProtection(true, password.view()); !st) Fail(st.message());
    doc->Save();
}

void RunUnprotect(const std::string& path, const TContext& context)
{
    auto doc = TDocument::Open(path, TAccess::Write, context.Passwords);
    // An unprotected catalog is not an error: the note goes to standard error, the command returns
    // normally and the file is not rewritten.
    if (!doc->Catalog.Protected) {
        std::cerr << "dexorin-cli: '" << path << "' is not protected; nothing changed\n";
        return;
    }
    // The stored password is cleared along with the flag. Opening with write access already
    // required that password for a protected catalog.
    doc->Catalog.Protected = false;
    doc->Catalog.Password.clear();
    doc->Save();
}

struct TSaveAsArgs {
    std::string Source;
    std::string Target;
    bool Force = false;
};

// Allowed in read-only mode: the copy keeps the protection and the password. A ".zkp" target takes
// a new password, also when the source is one: this is how its password is changed.
void RunSaveAs(const TSaveAsArgs& args, const TContext& context)
{
    CheckCatalogName(args.Target);
    // Opened read-only, so a protected source can be copied without its password. An open failure
    // is reported before the overwrite check.
    auto doc = TDocument::Open(args.Source, TAccess::Read, context.Passwords);
    RefuseOverwrite(args.Target, args.Force);
    doc->SaveAs(args.Target);
}
} // namespace

void AddCatalogCommands(CLI::App& app, TContext& context)
{
    // Each subcommand's arguments sit in a shared_ptr kept by its callback, since CLI11 fills them
    // during parsing and the callback runs after this function has returned.
    auto newArgs = std::make_shared<TNewArgs>();
    CLI::App* cmd = app.add_subcommand(
        "new", "Create an empty catalog (.zkc plain, .zke scrambled, .zkp encrypted with a password)");
    cmd->add_option("catalog", newArgs->Path, "Catalog file to create")->required();
    cmd->add_option("--author", newArgs->Author, "Author (default: the logged-on user)");
    cmd->add_flag("-f,--force", newArgs->Force, "Replace an existing file");
    // Bound to the shared context rather than to newArgs, so NewPassword(context.Passwords) sees
    // this descriptor wherever a document asks for a new password.
    cmd->add_option("--new-password-fd", context.Passwords.NewPasswordFd,
                    "For .zkp: read its password from this file descriptor (else DEXORIN_NEW_PASSWORD or "
                    "a prompt)");
    cmd->callback([newArgs, &context] { RunNew(*newArgs, context); });

    auto infoArgs = std::make_shared<TInfoArgs>();
    cmd = app.add_subcommand("info", "Show the catalog's header and statistics");
    cmd->add_option("catalog", infoArgs->Path, "Catalog file")->required();
    cmd->add_flag("--json", infoArgs->Json, "Print JSON");
    cmd->callback([infoArgs, &context] { RunInfo(*infoArgs, context); });

    // protect and unprotect take only the catalog path, so a bare shared string holds it.
    auto protectPath = std::make_shared<std::string>();
    cmd = app.add_subcommand(
        "protect", "Make the catalog open read-only without a password.\n"
                   "Protection only keeps honest users from changing the catalog with Dexorin. It hides\n"
                   "nothing: whoever has the program can read a protected catalog without the password,\n"
                   "read the password back from the file or remove the protection. Never use a password\n"
                   "here that you use anywhere else.");
    cmd->add_option("catalog", *protectPath, "Catalog file")->required();
    cmd->add_option(
        "--new-password-fd", context.Passwords.NewPasswordFd,
        "Read the new password from this file descriptor (else DEXORIN_NEW_PASSWORD or a prompt)");
    cmd->callback([protectPath, &context] { RunProtect(*protectPath, context); });

    auto unprotectPath = std::make_shared<std::string>();
    cmd = app.add_subcommand("unprotect", "Remove the protection (needs the password)");
    cmd->add_option("catalog", *unprotectPath, "Catalog file")->required();
    cmd->callback([unprotectPath, &context] { RunUnprotect(*unprotectPath, context); });

    auto saveAsArgs = std::make_shared<TSaveAsArgs>();
    cmd = app.add_subcommand(
        "save-as",
        "Write the catalog under another name; .zke scrambles its contents, .zkp encrypts them\n"
        "with a password, .zkc does neither.\n"
        "A .zke catalog keeps its texts from being read with a text viewer or indexed by desktop\n"
        "search. It needs no password: its key is built into the program, so it keeps nothing\n"
        "from anyone who has Dexorin. Protection (see protect) only keeps others from changing it.\n"
        "A .zkp catalog cannot be read at all without its password, which every command then needs\n"
        "(--password-fd, DEXORIN_PASSWORD or a prompt). Its new password is read as protect reads\n"
        "one (--new-password-fd, DEXORIN_NEW_PASSWORD or twice from the terminal); saving a .zkp\n"
        "as a .zkp is how its password is changed. A forgotten password cannot be recovered.");
    cmd->add_option("catalog", saveAsArgs->Source, "Catalog file")->required();
    cmd->add_option("target", saveAsArgs->Target, "New catalog file")->required();
    cmd->add_flag("-f,--force", saveAsArgs->Force, "Replace an existing file");
    cmd->add_option("--new-password-fd", context.Passwords.NewPasswordFd,
                    "For a .zkp target: read its new password from this file descriptor (else "
                    "DEXORIN_NEW_PASSWORD or a prompt)");
    cmd->callback([saveAsArgs, &context] { RunSaveAs(*saveAsArgs, context); });
}

} // namespace dexorin::cli
