// Reads arbitrary bytes as a HEIF/AVIF file: the box walk, the item tables of "meta" (pitm,
// iinf, iloc, iprp) and the EXIF item they point at.
#include "core/scan/info/ImageHeaders.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    dexorin::TMemorySource source({data, size});
    const auto result = dexorin::ReadHeifHeader(source);
    if (!result.Valid && (result.Width != 0 || result.Height != 0 || !result.Exif.Make.empty())) std::abort();
    return 0;
}
