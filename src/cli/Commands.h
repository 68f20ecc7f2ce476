#pragma once
// The subcommands of dexorin-cli. Each Add...Commands function declares its subcommands on app;
// their callbacks throw TFailure on error, which main turns into one line on standard error.

#include "cli/Password.h"

#include <CLI/CLI.hpp>
#include <string>

namespace dexorin::cli {

// Options every command shares.
struct TContext {
    TPasswordOptions Passwords;
};

void AddCatalogCommands(CLI::App& app, TContext& context); // new, info, protect, unprotect, save-as
void AddBrowseCommands(CLI::App& app, TContext& context);  // ls, tree
void AddExportCommands(CLI::App& app, TContext& context);  // export
void AddScanCommands(CLI::App& app, TContext& context);    // scan
void AddSearchCommands(CLI::App& app, TContext& context);  // search
void AddReportCommands(CLI::App& app, TContext& context);  // report
void AddEditCommands(CLI::App& app, TContext& context);    // group, rename, rm, mv, bookmark
void AddSyncCommands(CLI::App& app, TContext& context);    // sync
void AddObjectCommands(CLI::App& app, TContext& context);  // show, comment
void AddLibraryCommands(CLI::App& app, TContext& context); // library add|remove|list|update
void AddHashCommands(CLI::App& app, TContext& context);    // dupes, verify

} // namespace dexorin::cli
