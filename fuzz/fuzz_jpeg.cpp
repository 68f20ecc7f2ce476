// Reads arbitrary bytes as a JPEG file, and as the TIFF structure of an EXIF segment.
#include "core/scan/info/JpegExif.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    dexorin::TMemorySource source({data, size});
    (void)dexorin::ReadJpegHeader(source);
    (void)dexorin::ParseExif({data, size});
    return 0;
}
