// export: the whole catalog as JSON or CSV.
#include "cli/Commands.h"
#include "cli/Document.h"
#include "cli/Export.h"
#include "cli/Failure.h"
#include "cli/HashList.h"
#include "cli/OutputFile.h"

#include <iostream>
#include <memory>

namespace dexorin::cli {

namespace {
struct TExportArgs {
    std::string Path;
    // CLI11 accepts only json, csv or sha256sum here, so RunExport's final branch handles json
    // alone.
    std::string Format = "json";
    std::string Output;
    bool SpreadsheetSafe = false;
};

void RunExport(const TExportArgs& args, const TContext& context)
{
    auto doc = TDocument::Open(args.Path, TAccess::Read, context.Passwords);
    TOutput out(args.Output, args.Path);
    if (args.Format == "sha256sum") {
        // Files without a hash are counted and left out. The note goes to standard error and the
        // command still succeeds: 1 gives "1 file has ... and is left out", 3 gives "3 files have
        // ... and are left out".
        if (const std::size_t skipped = ExportSha256Sum(out.Stream(), *doc->Root()))
            std::cerr << "dexorin-cli: " << skipped << " file" << (skipped == 1 ? " has" : "s have")
                      << " no SHA-256 hash (scan with --hash sha256) and " << (skipped == 1 ? "is" : "are")
                      << " left out\n";
    } else if (args.Format == "csv")
        ExportCsv(out.Stream(), *doc->Root(), args.SpreadsheetSafe);
    else
        ExportJson(out.Stream(), doc->Catalog, *doc->Root(), {doc->Catalog.FileName, doc->Catalog.Encrypted});
    // Reached only when the export returned without throwing.
    out.Commit();
}
} // namespace

void AddExportCommands(CLI::App& app, TContext& context)
{
    // The arguments sit in a shared_ptr held by the callback, so they outlive this function;
    // context is captured by reference and must outlive the app.
    auto args = std::make_shared<TExportArgs>();
    CLI::App* cmd = app.add_subcommand("export", "Write the whole catalog, every field kept, as JSON or CSV");
    cmd->footer("Texts that are not UTF-8 keep their bytes: in JSON as {\"base64\": ...} (info keys as\n"
                "\"base64:...\"), in CSV unchanged. CSV cells are kept as they are, also those that begin\n"
                "with =, +, - or @, which a spreadsheet would run as formulas: open such files with care,\n"
                "or give --spreadsheet-safe.");
    cmd->add_option("catalog", args->Path, "Catalog file")->required();
    cmd->add_option("--format", args->Format, "json, csv, or sha256sum (HASH  PATH lines for sha256sum -c)")
        ->check(CLI::IsMember({"json", "csv", "sha256sum"}));
    cmd->add_option("-o,--output", args->Output,
                    "Output file; - or none: standard output (a FIFO or a device is written as it is)");
    cmd->add_flag(
        "--spreadsheet-safe", args->SpreadsheetSafe,
        "CSV: prefix text cells that begin with =, +, - or @ with ' so spreadsheets show them as text");
    cmd->callback([args, &context] { RunExport(*args, context); });
}

} // namespace dexorin::cli
