#pragma once
// The volume table of this machine. Created by the programs (and the tests that need the real
// machine) and handed to the core, which never makes one itself.

#include "platform/Volumes.h"

#include <memory>

namespace dexorin {

// The machine's real volume table: /proc/self/mountinfo, identity from udev, else libblkid, else
// FS_IOC_GETFSLABEL, else the file-system type and source; sizes from statvfs. Network and FUSE
// volumes are asked for their sizes, and paths on them resolved, with a time limit and at most
// one waiting thread per mount point: a volume that does not answer in time is listed as not
// Ready, and a path that cannot be resolved in time is taken as written.
[[nodiscard]] std::unique_ptr<IVolumeTable> MakeSystemVolumeTable();

} // namespace dexorin
