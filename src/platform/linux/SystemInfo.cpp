#include "platform/linux/SystemInfo.h"

#include "platform/SystemInfo.h"

#include <fstream>
#include <sstream>
#include <sys/sysinfo.h>
#include <sys/utsname.h>

namespace dexorin {

namespace {
std::string ReadWholeFile(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
} // namespace

std::string OSDescription()
{
    std::optional<std::string> name = OsReleasePrettyName(ReadWholeFile("/etc/os-release"));
    if (!name) name = OsReleasePrettyName(ReadWholeFile("/usr/lib/os-release"));
    std::string text = name.value_or("Linux");
    utsname uts{};
    if (uname(&uts) == 0) text += std::string(", kernel ") + uts.release;
    return text;
}

std::optional<std::string> ProcessorDescription()
{
    return CpuDescription(ReadWholeFile("/proc/cpuinfo"));
}

std::uint64_t TotalMemoryBytes()
{
    struct sysinfo info {};
    if (sysinfo(&info) != 0) return 0;
    return std::uint64_t(info.totalram) * info.mem_unit;
}

} // namespace dexorin
