// Reads arbitrary bytes with every fixed-header image reader (Targa, PNG, Sun raster, SGI, GIF,
// bitmap, icon, PCX) and checks the one rule they share: an invalid result carries no size.
#include "core/scan/info/ImageHeaders.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using dexorin::TImageFormat;
    dexorin::TMemorySource source({data, size});
    for (TImageFormat format :
         {TImageFormat::Targa, TImageFormat::Png, TImageFormat::SunRaster, TImageFormat::Sgi,
          TImageFormat::Gif, TImageFormat::Bitmap, TImageFormat::Icon, TImageFormat::Pcx}) {
        const auto result = dexorin::ReadImageHeader(format, source);
        if (!result.Valid && (result.Width != 0 || result.Height != 0)) std::abort();
    }
    return 0;
}
