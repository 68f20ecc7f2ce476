#pragma once
// The readers of the media readers module (libdexorin_media_readers.so), the only code that
// calls TagLib and libavformat. The program reaches them through MediaReaders(), which checks
// the format and the file's first bytes before it loads the module.

#include "core/scan/info/MediaReaders.h"

namespace dexorin {

// TagLib over descriptor (closed here) when it is >= 0, otherwise over the file at path.
[[nodiscard]] std::optional<TAudioInfo> ReadAudioFile(int descriptor, const std::string& path,
                                                      TAudioFormat format);
[[nodiscard]] std::optional<TAudioInfo> ReadAudioBytes(std::span<const std::uint8_t> bytes,
                                                       TAudioFormat format);
// libavformat over source, for every container but AVI.
[[nodiscard]] std::optional<TAviInfo> ReadVideo(TVideoContainer container, TByteSource& source);

} // namespace dexorin

// The module's entry, found with dlsym.
extern "C" __attribute__((visibility("default"))) const dexorin::TMediaReaders* DexorinMediaReaders();
