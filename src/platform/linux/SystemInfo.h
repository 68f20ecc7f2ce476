#pragma once
// What the About box tells about this machine: the operating system, the processor and the memory,
// read from /etc/os-release, /proc/cpuinfo, uname and sysinfo.

#include <cstdint>
#include <optional>
#include <string>

namespace dexorin {

// The distribution's name and the kernel release ("Debian GNU/Linux 12 (bookworm), kernel
// 6.1.0-18-amd64"); "Linux" stands in for a missing os-release file.
[[nodiscard]] std::string OSDescription();
// The processor from /proc/cpuinfo; nullopt when it names none.
[[nodiscard]] std::optional<std::string> ProcessorDescription();
// Total physical memory in bytes; 0 when it cannot be read.
[[nodiscard]] std::uint64_t TotalMemoryBytes();

} // namespace dexorin
