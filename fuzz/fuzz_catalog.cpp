// Loads arbitrary bytes as a catalog file. The first byte chooses how: odd values take the rest
// as a whole file; even values take the rest as a plain body, encipher it and load it under an
// encrypted header, so the parser is reached through the decipher path as well.
#include "catalog/Catalog.h"
#include "catalog/crypto/CatalogCipher.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    if ((data[0] & 1) == 0) {
        std::string header(dexorin::kHeaderSize, '\0');
        header.replace(0, 5, "\x04zke!");
        dexorin::EncipherBody(dexorin::kDefaultPassphrase, reinterpret_cast<std::uint8_t*>(bytes.data()),
                              bytes.size());
        bytes = header + bytes;
    }
    dexorin::TCatalog catalog;
    (void)catalog.LoadFromMemory(bytes, "fuzz");
    catalog.FreeRoots();
    return 0;
}
