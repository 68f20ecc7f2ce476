#pragma once
// Where the tool takes a catalog password from. Never from a plain argument, which every user of
// the machine could read in the process list. In order:
//   1. a file descriptor given with --password-fd N (one line; the line break is dropped),
//   2. the environment variable DEXORIN_PASSWORD,
//   3. a prompt without echo on the controlling terminal.
// New passwords (protect) come from --new-password-fd N, DEXORIN_NEW_PASSWORD, or a prompt asked
// twice.

#include <optional>
#include <string>

namespace dexorin::cli {

inline constexpr char kPasswordVariable[] = "DEXORIN_PASSWORD";
inline constexpr char kNewPasswordVariable[] = "DEXORIN_NEW_PASSWORD";

struct TPasswordOptions {
    int PasswordFd = -1;
    int NewPasswordFd = -1;
};

// Reads one line from fd (up to a line feed or the end; a CR before the LF is dropped too).
// Fails (TFailure) when the descriptor cannot be read. At most 64 KiB are read.
[[nodiscard]] std::string ReadSecretFromFd(int fd);

// Asks prompt on the terminal with echo off and gives the typed line; nullopt without a terminal.
[[nodiscard]] std::optional<std::string> PromptSecret(const std::string& prompt);

// The current password from the sources above; nullopt when none gives one.
[[nodiscard]] std::optional<std::string> CurrentPassword(const TPasswordOptions& options);

// A new password from its sources; on a terminal it is asked twice and must match. Fails when
// none gives one or when it is empty.
[[nodiscard]] std::string NewPassword(const TPasswordOptions& options);

} // namespace dexorin::cli
