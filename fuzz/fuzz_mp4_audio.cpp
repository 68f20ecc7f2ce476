// Reads arbitrary bytes as an MP4 audio file: TagLib's atoms and our reading of the AAC decoder
// configuration for the channel count.
#include "core/scan/info/AudioInformation.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    (void)dexorin::ReadAudioInformation({data, size}, dexorin::TAudioFormat::Mp4);
    return 0;
}
