/*
 * Gathers what the About box shows about this machine from os-release, uname, /proc/cpuinfo and
 * sysinfo.
 */
#include "platform/linux/SystemInfo.h"

#include "core/util/FileIo.h"
#include "platform/SystemInfo.h"

#include <sys/sysinfo.h>
#include <sys/utsname.h>

namespace dexorin {

std::string OSDescription()
{
    std::string release;
    std::optional<std::string> name;
    if (ReadWholeFile("/etc/os-release", release)) name = OsReleasePrettyName(release);
    // The /usr/lib copy is read only when /etc's is missing or has no PRETTY_NAME.
    if (!name && ReadWholeFile("/usr/lib/os-release", release)) name = OsReleasePrettyName(release);
    std::string text = name.value_or("Linux");
    utsname uts{};
    if (uname(&uts) == 0) text += std::string(", kernel ") + uts.release;
    return text;
}

std::optional<std::string> ProcessorDescription()
{
    std::string cpuinfo;
    if (!ReadWholeFile("/proc/cpuinfo", cpuinfo)) return std::nullopt;
    return CpuDescription(cpuinfo);
}

std::uint64_t TotalMemoryBytes()
{
    struct sysinfo info {};
    if (sysinfo(&info) != 0) return 0;
    // totalram counts units of mem_unit bytes; it is widened to 64 bits before multiplying, and a
    // failed call gives 0.
    return std::uint64_t(info.totalram) * info.mem_unit;
}

} // namespace dexorin
