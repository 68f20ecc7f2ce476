#pragma once
// Reading and writing the per-user settings file as a whole.
//
// A save never starts from the copy read at start-up: it reads the file as it is now, applies the
// program's writes to it and replaces it atomically, so keys that the program does not write (those
// of another version, or edited by hand) keep what they hold.

#include "core/settings/IniFile.h"
#include "core/util/Status.h"

#include <functional>
#include <string>

namespace dexorin {

// The settings file at path; empty (every key at its default) when it is missing or unreadable.
[[nodiscard]] TIniFile ReadSettingsFile(const std::string& path);

// Reads the file at path, lets edit change it, and saves it (creating the folder chain first).
// A file that exists but cannot be read is not overwritten: the edit is dropped and the failure
// returned, so one unreadable moment never wipes every foreign key.
[[nodiscard]] Status UpdateSettingsFile(const std::string& path, const std::function<void(TIniFile&)>& edit);

} // namespace dexorin
