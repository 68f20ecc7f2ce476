#pragma once
// Where the tool takes a catalog password from. Never from a plain argument, which every user of
// the machine could read in the process list. In order:
//   1. a file descriptor given with --password-fd N (one line; the line break is dropped),
//   2. the environment variable DEXORIN_PASSWORD,
//   3. a prompt without echo on the controlling terminal.
// New passwords (protect, save-as to ".zkp") come from --new-password-fd N, DEXORIN_NEW_PASSWORD,
// or a prompt asked twice.
// A password goes into locked memory (TSecret) as it is read; a variable is wiped in place and
// removed from the environment once read, so no other process sees it there afterwards (the
// kernel shows a process's environment as it was laid out at start, not as unsetenv leaves it).

#include "core/catalog/crypto/PasswordCipher.h"

#include <optional>
#include <string>

namespace dexorin::cli {

inline constexpr char kPasswordVariable[] = "DEXORIN_PASSWORD";
inline constexpr char kNewPasswordVariable[] = "DEXORIN_NEW_PASSWORD";

struct TPasswordOptions {
    int PasswordFd = -1;
    int NewPasswordFd = -1;
    bool MayPrompt = true; // false: never ask on the terminal (shell completion)
};

// Reads one line from fd (up to a line feed or the end; a CR before the LF is dropped too).
// Fails (TFailure) when the descriptor cannot be read. At most 64 KiB are read.
[[nodiscard]] TSecret ReadSecretFromFd(int fd);

// Asks prompt on the terminal with echo off and gives the typed line; nullopt without a terminal.
[[nodiscard]] std::optional<TSecret> PromptSecret(const std::string& prompt);

// The value of the variable name, which is wiped and removed from the environment; nullopt when
// it is not set.
[[nodiscard]] std::optional<TSecret> TakeSecretFromEnvironment(const char* name);

// The current password from the sources above; nullopt when none gives one. prompt is asked on
// the terminal.
[[nodiscard]] std::optional<TSecret> CurrentPassword(const TPasswordOptions& options,
                                                     const std::string& prompt = "Password: ");

// A new password from its sources; on a terminal it is asked twice and must match. Fails when
// none gives one or when it is empty.
[[nodiscard]] TSecret NewPassword(const TPasswordOptions& options);

} // namespace dexorin::cli
