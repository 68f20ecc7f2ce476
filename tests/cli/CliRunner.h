#pragma once
// Runs the built dexorin-cli as a child process, in a session of its own (so it has no
// controlling terminal and can never wait at a password prompt), and collects what it printed.

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace dexorin::test {

struct TCliRun {
    int ExitCode = -1; // -1 when the program did not end by itself within the deadline
    std::string Out;
    std::string Err;
    // The lines of Err (without their line feeds).
    [[nodiscard]] std::vector<std::string> ErrLines() const;
};

struct TCliInput {
    std::vector<std::string> Env;   // "NAME=value" added to the environment
    std::string Stdin;              // written to standard input, which is then closed
    std::optional<std::string> Fd3; // when set, readable on descriptor 3
    std::string WorkingDirectory;   // "" keeps the test's
    int DeadlineSeconds = 60;
};

// Shorthands for the common inputs.
[[nodiscard]] inline TCliInput WithEnv(std::string entry)
{
    TCliInput input;
    input.Env.push_back(std::move(entry));
    return input;
}
[[nodiscard]] inline TCliInput WithFd3(std::string text)
{
    TCliInput input;
    input.Fd3 = std::move(text);
    return input;
}

// The program with args. DEXORIN_PASSWORD and DEXORIN_NEW_PASSWORD of the test's own
// environment are not passed on; XDG_CONFIG_HOME points at an empty folder, XDG_DATA_HOME and
// XDG_CACHE_HOME at folders of the test program's own, TZ is UTC and LC_ALL is C.UTF-8 unless Env
// sets them, whatever the machine running the tests uses.
[[nodiscard]] TCliRun RunCli(const std::vector<std::string>& args, const TCliInput& input = {});

// The path of the program.
[[nodiscard]] std::string CliProgram();

} // namespace dexorin::test
