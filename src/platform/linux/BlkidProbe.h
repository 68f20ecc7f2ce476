#pragma once
// A probe of a device or image file that reads label, type and serial without mounting it.

#include <optional>
#include <string>

namespace dexorin {

struct TProbedVolume {
    std::string FileSystem;
    std::string Label;
    std::string Uuid;
    std::string SerialNumber; // by SerialNumberFor, with the probed path as the source
};
// Probes a block device or an image file with libblkid (superblocks only, nothing mounted).
// nullopt when the file cannot be opened or holds no recognised file system.
[[nodiscard]] std::optional<TProbedVolume> ProbeVolume(const std::string& deviceOrImage);

} // namespace dexorin
