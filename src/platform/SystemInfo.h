#pragma once
// What the About box tells about the machine, parsed from the text of the system's files: the
// operating system's name and the processor. The machine's own answers are in
// platform/linux/SystemInfo.h.

#include <optional>
#include <string>
#include <string_view>

namespace dexorin {

// PRETTY_NAME of an os-release file (quotes and backslash escapes removed); nullopt when the
// file has none.
[[nodiscard]] std::optional<std::string> OsReleasePrettyName(std::string_view osRelease);
// The first "model name" of /proc/cpuinfo with its "cpu MHz", as "<name> (<MHz> MHz)", blanks at
// the start left out; without a speed only the name. nullopt when there is no model name.
[[nodiscard]] std::optional<std::string> CpuDescription(std::string_view cpuinfo);

} // namespace dexorin
