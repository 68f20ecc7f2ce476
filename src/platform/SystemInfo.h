#pragma once
// What the About box tells about the machine: the operating system, the processor and the memory.
// The parsers take the files' text, so they are tested without the machine's own files.

#include <cstdint>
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

// The distribution's name and the kernel release ("Debian GNU/Linux 12 (bookworm), kernel
// 6.1.0-18-amd64"); "Linux" stands in for a missing os-release file.
[[nodiscard]] std::string OSDescription();
// The processor from /proc/cpuinfo; nullopt when it names none.
[[nodiscard]] std::optional<std::string> ProcessorDescription();
// Total physical memory in bytes; 0 when it cannot be read.
[[nodiscard]] std::uint64_t TotalMemoryBytes();

} // namespace dexorin
