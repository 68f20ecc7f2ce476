// Reads arbitrary bytes as a PE image for its version strings, and as a bare version resource.
#include "core/scan/info/PeVersion.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    dexorin::TMemorySource source({data, size});
    (void)dexorin::ReadPeVersionInfo(source);
    std::array<std::string, 12> values;
    (void)dexorin::ParseVersionResource({data, size}, values);
    return 0;
}
