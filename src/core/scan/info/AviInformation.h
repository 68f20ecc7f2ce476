#pragma once
// The video step: play length, codecs, bit rate and frame size from the headers of a RIFF AVI
// file, without decoding anything.

#include "core/catalog/FileObject.h"
#include "core/scan/info/ByteSource.h"

#include <cstdint>
#include <optional>
#include <string>

namespace dexorin {

// The values of one AVI file as they are stored (codes 011 to 016); an empty text is not stored.
struct TAviInfo {
    std::string Duration;   // 011
    std::string VideoCodec; // 012
    std::string Bitrate;    // 013, kbit/s
    std::string Width;      // 014
    std::string Height;     // 015
    std::string AudioCodec; // 016
};

// Name of an AVI stream handler code: the DivX and MS MPEG-4 codes by name, any other code as
// its characters (trailing zero bytes and blanks dropped).
[[nodiscard]] std::string AviCodecName(std::string_view handler);
// "PCM", "MPEG Layer 3", "DivX;-) Audio", "AC3-Digital" or "Unknown (n)".
[[nodiscard]] std::string AviAudioFormatName(std::uint16_t formatTag);

// Reads the header list of a RIFF AVI file (bytes 8 to 11 "AVI ", the main header "avih" at the
// start of the "hdrl" list). Stream lists are found the simple way: the first right after the
// main header, the second right after the first, each format chunk right after its stream
// header. Gives nothing for a file that is not such an AVI. Reads at most the header list,
// bounded to 1 MiB.
[[nodiscard]] std::optional<TAviInfo> ReadAviInformation(TByteSource& source);

// Stores the non-empty values of info into object's Info.
void StoreAviInformation(const TAviInfo& info, TFileObject& object);

} // namespace dexorin
