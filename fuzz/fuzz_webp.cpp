// Reads arbitrary bytes as a WebP file: the three kinds of first chunk and the walk to the EXIF
// chunk of an extended file.
#include "core/scan/info/ImageHeaders.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    dexorin::TMemorySource source({data, size});
    const auto result = dexorin::ReadWebpHeader(source);
    if (!result.Valid && (result.Width != 0 || result.Height != 0 || !result.Exif.Make.empty())) std::abort();
    return 0;
}
