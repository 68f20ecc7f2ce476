#include "platform/Volumes.h"

namespace dexorin {

// Placeholder until the mountinfo/udev reader lands: an empty table.
std::unique_ptr<IVolumeTable> MakeSystemVolumeTable()
{
    return std::make_unique<TFixedVolumeTable>(std::vector<TVolume>{});
}

} // namespace dexorin
