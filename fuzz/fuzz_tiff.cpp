// Reads arbitrary bytes as a TIFF file's header and first directory.
#include "core/scan/info/ImageHeaders.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    dexorin::TMemorySource source({data, size});
    (void)dexorin::ReadTiffHeader(source);
    return 0;
}
