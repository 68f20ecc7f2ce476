// Reads arbitrary bytes as the headers of an AVI file.
#include "core/scan/info/AviInformation.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    dexorin::TMemorySource source({data, size});
    (void)dexorin::ReadAviInformation(source);
    return 0;
}
