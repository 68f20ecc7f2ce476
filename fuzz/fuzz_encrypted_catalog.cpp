// Loads arbitrary bytes as a password-encrypted catalog file with a fixed test password. Keys are
// made at the cheapest costs Argon2id allows: the reader is told to accept no more, as it is told
// to accept no more than its bounds for real files, so a file asking for more is refused before
// any key is made.
//
// The first byte chooses how: odd values take the rest as the whole file (the seeds are such
// files, so mutations reach the header checks, the chunk arithmetic and the authentication); even
// values take the rest as a plain catalog file, seal it under the test password and load that, so
// the catalog parser is reached through the unsealing as well.
#include "core/catalog/Catalog.h"
#include "core/catalog/EncryptedCatalogFile.h"

#include <cstdint>
#include <string>

namespace {
using namespace dexorin;

constexpr char kTestPassword[] = "fuzz";

const TPasswordKey& TestKey()
{
    static const TPasswordKey key = [] {
        TPasswordKey made;
        TPasswordSalt salt{};
        salt.fill(0x5a);
        if (!DerivePasswordKey(TSecret::Copy(kTestPassword), salt, CheapestKeyCosts(), made))
            __builtin_trap();
        return made;
    }();
    return key;
}

std::string Seal(std::string_view plainFile)
{
    std::string sealed;
    TSealedCatalogWriter writer([&sealed](std::string_view bytes) { sealed.append(bytes); }, TestKey());
    writer.Write(plainFile);
    writer.Finish();
    return sealed;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    if ((data[0] & 1) == 0) bytes = Seal(bytes);
    TCatalog catalog;
    catalog.MaxKeyCosts = CheapestKeyCosts();
    catalog.SetFilePassword(TSecret::Copy(kTestPassword));
    (void)catalog.LoadFromMemory(bytes, "fuzz.zkp");
    catalog.FreeRoots();
    return 0;
}
