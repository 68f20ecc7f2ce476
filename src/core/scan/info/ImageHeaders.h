#pragma once
// The image step's readers: pixel sizes from the headers of ten image formats and, for JPEG
// files, seven EXIF texts. Nothing is decoded; each reader looks at a few header bytes.

#include "core/scan/info/ByteSource.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace dexorin {

enum class TImageFormat { None, Targa, Png, SunRaster, Sgi, Tiff, Gif, Bitmap, Icon, Pcx, Jpeg, Webp, Heif };

// The EXIF texts of a JPEG file, in the order of codes 025 to 031.
struct TExifTexts {
    std::string Description; // ImageDescription, tag 270
    std::string Make;        // 271
    std::string Model;       // 272
    std::string DateTime;    // 306, as stored ("YYYY:MM:DD hh:mm:ss")
    std::string UserComment; // 37510, without its character-code prefix
    std::string Software;    // 305
    std::string Artist;      // 315
};

// What a reader found. Nothing is stored unless Valid; then width and height are stored even
// when 0. Dimensions keep the low 16 bits of what the file says.
struct TImageResult {
    bool Valid = false;
    std::uint16_t Width = 0;
    std::uint16_t Height = 0;
    TExifTexts Exif; // JPEG, WebP and HEIF only
};

// The reader for a file name (without folder), by these mask groups in order, ignoring case:
// Targa "*.TGA|*.ICB|*.VDA|*.VST", PNG, Sun raster "*.RAS", SGI "*.SGI|*.BW|*.RGB|*.RGBA",
// TIFF "*.TIF|*.TIFF|*.FAX", GIF, bitmap "*.BMP|*.RLE|*.DIB", icon "*.ICO|*.CUR",
// PCX "*.PCX|*.PCC|*.SCR", JPEG "*.JPG|*.JPE|*.JPEG|*.THM", WebP "*.WEBP",
// HEIF "*.HEIC|*.HEIF|*.AVIF"; None for any other name.
[[nodiscard]] TImageFormat ImageFormatForName(std::string_view fileName);

// Runs the reader of format over source (None gives an invalid result).
[[nodiscard]] TImageResult ReadImageHeader(TImageFormat format, TByteSource& source);

// The individual readers. A file too short for the bytes a reader needs is not valid.
[[nodiscard]] TImageResult ReadTargaHeader(TByteSource& source);
[[nodiscard]] TImageResult ReadPngHeader(TByteSource& source);
[[nodiscard]] TImageResult ReadSunRasterHeader(TByteSource& source);
[[nodiscard]] TImageResult ReadSgiHeader(TByteSource& source);
[[nodiscard]] TImageResult ReadGifHeader(TByteSource& source);
// "BM"; a Windows info header gives its 32-bit width and height (a top-down bitmap's negative
// height counts by its magnitude), an OS/2 core header (size 12) its 16-bit ones.
[[nodiscard]] TImageResult ReadBitmapHeader(TByteSource& source);
// The first directory entry's width and height bytes; 0 there means 256 pixels.
[[nodiscard]] TImageResult ReadIconHeader(TByteSource& source);
[[nodiscard]] TImageResult ReadPcxHeader(TByteSource& source);
// "II"/"MM", 42, then the first directory's entries up to its entry count (at most 4096) until
// width (256), height (257) and bits per sample (258) have been seen; valid when width and
// height were found.
[[nodiscard]] TImageResult ReadTiffHeader(TByteSource& source);
// See JpegExif.h.
[[nodiscard]] TImageResult ReadJpegHeader(TByteSource& source);
// "RIFF" .. "WEBP": the frame size of a lossy ("VP8 ") or lossless ("VP8L") picture, or the
// canvas of an extended one ("VP8X"), whose "EXIF" chunk (when its flag says there is one)
// gives the EXIF texts.
[[nodiscard]] TImageResult ReadWebpHeader(TByteSource& source);
// HEIC, HEIF and AVIF: an ISO base media file whose "ftyp" names a HEIF brand. The size is the
// primary item's "ispe" property (the first "ispe" when no association names it); the EXIF
// texts come from the item of type "Exif" where "iloc" places it in the file. Reads the "meta"
// box (at most 1 MiB) and the EXIF item (at most 1 MiB), never picture data.
[[nodiscard]] TImageResult ReadHeifHeader(TByteSource& source);

} // namespace dexorin
