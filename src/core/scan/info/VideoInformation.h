#pragma once
// The video step for today's containers: MP4, M4V, MOV, Matroska and WebM, MPEG transport
// streams (TS, M2TS, MTS), MPEG program streams (MPG, MPEG), ASF (WMV) and FLV, read through
// libavformat with small probe limits. AVI keeps its own header reader (AviInformation.h).

#include "core/scan/info/AviInformation.h"
#include "core/scan/info/ByteSource.h"

#include <optional>
#include <string_view>

namespace dexorin {

enum class TVideoContainer { None, Avi, IsoMedia, Matroska, MpegTs, MpegPs, Asf, Flv };

// The container by the exact upper-cased extension: AVI; MP4, M4V, MOV; MKV, WEBM; TS, M2TS,
// MTS; MPG, MPEG; WMV, ASF; FLV. None for any other.
[[nodiscard]] TVideoContainer VideoContainerForExtension(std::string_view upperExtension);

// Reads the headers of source as container (not Avi). Gives the same values as the AVI reader:
// play length, the first video stream's codec name (libavformat's short name, e.g. "h264"),
// its bit rate in kbit/s (as the stream states it, else the container's total less the audio
// streams'), its frame size, and the first audio stream's codec name. Nothing for a file that
// does not open as that container or holds no video stream (cover pictures do not count), or
// when the readers' module is not there (MediaReaders.h).
// Reads at most 16 MiB of the file and gives up after 10 seconds, whatever the file holds (a
// file that ends there gives what was found by then, or nothing); never throws.
[[nodiscard]] std::optional<TAviInfo> ReadVideoInformation(TVideoContainer container, TByteSource& source);

} // namespace dexorin
