// The texts a scan reads from media and the system: "descript.ion" lists, internet shortcut
// files and the kernel's mount table. The first byte picks the reader.
#include "core/scan/Descriptions.h"
#include "platform/MountTable.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (data[0] % 3) {
    case 0: {
        const auto list = dexorin::TDescriptionList::Parse(text);
        for (const auto& entry : list.Entries())
            (void)list.Find(entry.first);
        break;
    }
    case 1:
        (void)dexorin::ParseLinkTarget(text);
        break;
    default:
        for (const auto& entry : dexorin::ParseMountInfo(text))
            (void)dexorin::IsPseudoMount(entry);
        (void)dexorin::DecodeUdevEscapes(text);
        break;
    }
    return 0;
}
