// dexorin-cli: catalog, scan, search and report from a terminal.
#include "cli/Commands.h"
#include "cli/Failure.h"
#include "core/util/Format.h"
#include "core/util/Log.h"
#include "core/util/ProgramOutput.h"

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <new>
#include <unistd.h>

namespace {
using namespace dexorin::cli;

void PrintError(const std::string& message)
{
    std::cerr << "dexorin-cli: " << message << '\n';
}

// --verbose: what the core and the platform layer skipped and why, one line each on standard
// error, never mixed into the output of a command.
void PrintLogToStandardError()
{
    dexorin::SetLogSink([](dexorin::TLogLevel level, std::string_view category, std::string_view message) {
        std::string line = "dexorin-cli: ";
        line.append(category).append(" ").append(dexorin::LogLevelName(level)).append(": ").append(message);
        line += '\n';
        std::cerr << line; // one write per line, also when several threads log
    });
}

// What the commands printed must have arrived: a full disk is a failure, reported once, not a
// silent truncation. A reader that went away (a closed pipe, as in "search ... | head") wanted
// no more: the program ends quietly with the status of its command, as other tools do.
int CheckStandardOutput(int status, const dexorin::TDescriptorStreamBuf* output)
{
    errno = 0;
    std::cout.flush();
    const bool failed = !std::cout || std::fflush(stdout) != 0 || std::ferror(stdout);
    if (!failed) return status;
    const int error = output && output->Error() ? output->Error() : errno;
    if (error == EPIPE) return status;
    // Exactly one line, also when the command had already failed for another reason.
    if (status == 0)
        PrintError(std::string("cannot write to standard output") +
                   (error ? ": " + std::string(std::strerror(error)) : ""));
    return status == 0 ? kExitFailure : status;
}

int Run(int argc, char** argv)
{
    CLI::App app{"Dexorin 1.20 - disk cataloguer, command-line tool", "dexorin-cli"};
    app.set_version_flag("--version", "Dexorin 1.20");
    app.require_subcommand(1);
    app.footer("Exit status: 0 when the command was done; 1 when it failed, with one line on standard error\n"
               "saying why (also when standard output could not be written); 2 for bad arguments; 3 when\n"
               "it was done and saved, but some paths could not be read (scan) or some media were not\n"
               "mounted (sync), or when a library search passed over catalogs it could not read; each is\n"
               "named on standard error; 4 when verify found the medium differing from its catalog.");
    app.fallthrough();
    TContext context;
    app.add_option("--password-fd", context.Passwords.PasswordFd,
                   "Read the catalog password from this file descriptor (else DEXORIN_PASSWORD, else a "
                   "prompt on the terminal)")
        ->check(CLI::NonNegativeNumber);
    bool verbose = false;
    app.add_flag("--verbose", verbose,
                 "Say on standard error what was skipped and why: plug-ins not loaded, paths not read, "
                 "volumes not identified");
    // Runs after parsing, before the command's own callback.
    app.parse_complete_callback([&verbose] {
        if (verbose) PrintLogToStandardError();
    });
    AddCatalogCommands(app, context);
    AddBrowseCommands(app, context);
    AddExportCommands(app, context);
    AddScanCommands(app, context);
    AddSearchCommands(app, context);
    AddReportCommands(app, context);
    AddEditCommands(app, context);
    AddSyncCommands(app, context);
    AddObjectCommands(app, context);
    AddLibraryCommands(app, context);
    AddHashCommands(app, context);
    // A first word that names no command: it ends up as a missing command rather than as an
    // unexpected argument, and help asked for after it is no help for a command that exists.
    const auto unknownCommand = [&] {
        if (argc < 2 || argv[1][0] == '-' || !app.get_subcommands().empty()) return false;
        PrintError(std::string("unknown command '") + argv[1] + "' (see dexorin-cli --help)");
        return true;
    };
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        if (unknownCommand()) return kExitUsage;
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        if (unknownCommand()) return kExitUsage;
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::RequiredError& e) {
        if (unknownCommand()) return kExitUsage;
        PrintError(std::string(e.what()) + " (see dexorin-cli --help)");
        return kExitUsage;
    } catch (const CLI::ParseError& e) {
        PrintError(std::string(e.what()) + " (see dexorin-cli --help)");
        return kExitUsage;
    }
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    // Without TZ the C library re-reads the zone file at every local-time conversion, which
    // makes listing archives several times slower; the system's zone is what it would read.
    setenv("TZ", ":/etc/localtime", 0);
    // Plug-ins print to standard output when loaded and when the process ends: ours goes to the
    // descriptor we started with, theirs nowhere. The buffer outlives every flush of std::cout.
    dexorin::TDescriptorStreamBuf* output = nullptr;
    if (const int out = dexorin::SeparateStandardOutput(); out != STDOUT_FILENO)
        std::cout.rdbuf(output = new dexorin::TDescriptorStreamBuf(out));
    std::setlocale(LC_ALL, "");
    dexorin::SetFormatSettings(dexorin::FormatSettingsFromLocale());
    // A closed pipe makes writes fail with EPIPE instead of killing the program, so that it ends
    // with the status of what it did (a change already saved stays saved).
    std::signal(SIGPIPE, SIG_IGN);
    int status = kExitFailure;
    try {
        status = Run(argc, argv);
    } catch (const TFailure& e) {
        PrintError(e.what());
        status = e.ExitCode();
    } catch (const std::bad_alloc&) {
        PrintError("out of memory");
    } catch (const std::exception& e) {
        PrintError(e.what());
    }
    return CheckStandardOutput(status, output);
}
