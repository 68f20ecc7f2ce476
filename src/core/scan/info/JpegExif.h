#pragma once
// The JPEG reader: the EXIF texts and pixel dimensions of the first "Exif" application-1
// segment, with the frame header's size for files whose EXIF block does not give one.

#include "core/scan/info/ImageHeaders.h"

#include <span>

namespace dexorin {

struct TExifData {
    TExifTexts Texts;
    std::uint16_t Width = 0;  // PixelXDimension, 0 when absent
    std::uint16_t Height = 0; // PixelYDimension
};

// Parses the TIFF structure of an EXIF segment (what follows "Exif\0\0"). Byte order "MM" is
// big-endian, anything else little-endian; the number 42 is not tested. In the first directory
// and the EXIF directory entries are read until the entry count is used up (a count of 0 is
// taken as 100) or an entry with tag 0 appears; every offset is checked against tiff.
[[nodiscard]] TExifData ParseExif(std::span<const std::uint8_t> tiff);

// The texts of UserComment's value: an "ASCII" or undefined (zero) prefix is followed by 8-bit
// text, "UNICODE" by UTF-16 in the structure's byte order (a byte-order mark overrides it),
// converted to UTF-8; JIS text is not converted and gives nothing.
[[nodiscard]] std::string UserCommentText(std::span<const std::uint8_t> value, bool bigEndian);

// ReadJpegHeader (declared in ImageHeaders.h): the file starts FF D8; its marker segments are
// walked up to the start of scan (at most 1000 segments). Valid when an EXIF segment or a frame
// header is found; width and height come from EXIF, else from the frame header.

} // namespace dexorin
