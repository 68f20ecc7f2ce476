// Feeds arbitrary bytes to the TAR reader: it must never crash, hang or grow without bound.

#include "core/catalog/FileObject.h"
#include "core/scan/archive/EntryPlacer.h"
#include "core/scan/archive/TarReader.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    dexorin::PFileObject root = dexorin::NewObject("archive", dexorin::okArchive, true);
    {
        dexorin::TEntryPlacer placer(*root->Children, "/", 0.0);
        (void)dexorin::ListTarBytes({reinterpret_cast<const char*>(data), size}, placer);
    }
    dexorin::FreeObjectTree(root);
    return 0;
}
