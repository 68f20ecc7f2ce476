/*
 * Maps a file name's upper-cased extension to an image format and reads that format's width and
 * height from fixed header fields. ImageFormatForName picks the format from the mask table and
 * ReadImageHeader hands the source to one reader per format. Each reader here fetches the bytes it
 * needs through Head or ReadExact, checks a signature or type field and builds its result with
 * Valid. A file that is too short or fails the check gives a default TImageResult.
 */
#include "core/scan/info/ImageHeaders.h"

#include "core/scan/info/InfoValues.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace dexorin {
namespace {

// Both sizes are narrowed to 16 bits, so a dimension above 65535 keeps only its low 16 bits (70000
// becomes 4464).
TImageResult Valid(std::uint32_t width, std::uint32_t height)
{
    TImageResult r;
    r.Valid = true;
    r.Width = static_cast<std::uint16_t>(width);
    r.Height = static_cast<std::uint16_t>(height);
    return r;
}

// The first count bytes, or false when the file is shorter.
bool Head(TByteSource& source, std::size_t count, std::vector<std::uint8_t>& out)
{
    // ReadExact refuses a file shorter than count and any count above its 1 MiB default. On
    // success out holds exactly count bytes, so the readers index b[0] to b[count - 1] without
    // further checks.
    return source.ReadExact(0, count, out);
}

// The mask groups in order. Every mask is "*." and an extension, so a name matches exactly when
// its upper-cased extension is that extension (the '*' takes any prefix, dots included).
struct TMaskGroup {
    std::string_view Extension;
    TImageFormat Format;
};
// Scanned in order and the first equal extension wins. The comparison is exact, so "photo.jpg"
// matches only through its upper-cased form "JPG".
constexpr std::array<TMaskGroup, 30> kMaskGroups = {{
    {"TGA", TImageFormat::Targa},  {"ICB", TImageFormat::Targa},  {"VDA", TImageFormat::Targa},
    {"VST", TImageFormat::Targa},  {"PNG", TImageFormat::Png},    {"RAS", TImageFormat::SunRaster},
    {"SGI", TImageFormat::Sgi},    {"BW", TImageFormat::Sgi},     {"RGB", TImageFormat::Sgi},
    {"RGBA", TImageFormat::Sgi},   {"TIF", TImageFormat::Tiff},   {"TIFF", TImageFormat::Tiff},
    {"FAX", TImageFormat::Tiff},   {"GIF", TImageFormat::Gif},    {"BMP", TImageFormat::Bitmap},
    {"RLE", TImageFormat::Bitmap}, {"DIB", TImageFormat::Bitmap}, {"ICO", TImageFormat::Icon},
    {"CUR", TImageFormat::Icon},   {"PCX", TImageFormat::Pcx},    {"PCC", TImageFormat::Pcx},
    {"SCR", TImageFormat::Pcx},    {"JPG", TImageFormat::Jpeg},   {"JPE", TImageFormat::Jpeg},
    {"JPEG", TImageFormat::Jpeg},  {"THM", TImageFormat::Jpeg},   {"WEBP", TImageFormat::Webp},
    {"HEIC", TImageFormat::Heif},  {"HEIF", TImageFormat::Heif},  {"AVIF", TImageFormat::Heif},
}};

// Bounds the TIFF directory read to 4096 * 12 = 49152 bytes, well under ReadExact's limit.
constexpr std::size_t kMaxTiffEntries = 4096;

} // namespace

TImageFormat ImageFormatForName(std::string_view fileName)
{
    const std::string extension = UpperExtension(fileName);
    for (const TMaskGroup& group : kMaskGroups)
        if (group.Extension == extension) return group.Format;
    return TImageFormat::None;
}

TImageResult ReadImageHeader(TImageFormat format, TByteSource& source)
{
    switch (format) {
    case TImageFormat::Targa:
        return ReadTargaHeader(source);
    case TImageFormat::Png:
        return ReadPngHeader(source);
    case TImageFormat::SunRaster:
        return ReadSunRasterHeader(source);
    case TImageFormat::Sgi:
        return ReadSgiHeader(source);
    case TImageFormat::Tiff:
        return ReadTiffHeader(source);
    case TImageFormat::Gif:
        return ReadGifHeader(source);
    case TImageFormat::Bitmap:
        return ReadBitmapHeader(source);
    case TImageFormat::Icon:
        return ReadIconHeader(source);
    case TImageFormat::Pcx:
        return ReadPcxHeader(source);
    case TImageFormat::Webp:
        return ReadWebpHeader(source);
    case TImageFormat::Heif:
        return ReadHeifHeader(source);
    case TImageFormat::Jpeg:
        return ReadJpegHeader(source);
    case TImageFormat::None:
        break;
    }
    return {};
}

TImageResult ReadTargaHeader(TByteSource& source)
{
    std::vector<std::uint8_t> b;
    // b[1] is the colour-map type (0 or 1) and b[2] the image type: 1 to 3 uncompressed, 9 to 11
    // their run-length forms. Width and height are little-endian at 12 and 14.
    if (!Head(source, 18, b) || b[1] > 1) return {};
    switch (b[2]) {
    case 1:
    case 2:
    case 3:
    case 9:
    case 10:
    case 11:
        return Valid(Le16(&b[12]), Le16(&b[14]));
    default:
        return {};
    }
}

TImageResult ReadPngHeader(TByteSource& source)
{
    // Each of the first eight bytes must be one of the signature's values; the order is not
    // checked, which only lets a few odd non-PNG files through.
    static constexpr std::array<std::uint8_t, 7> kSignatureBytes = {137, 80, 78, 71, 13, 10, 26};
    std::vector<std::uint8_t> b;
    // Width and height are the first fields of the IHDR data, big-endian at bytes 16 and 20. The
    // file must still hold at least 29 bytes.
    if (!Head(source, 29, b)) return {};
    for (std::size_t i = 0; i < 8; ++i)
        if (std::find(kSignatureBytes.begin(), kSignatureBytes.end(), b[i]) == kSignatureBytes.end())
            return {};
    return Valid(Be32(&b[16]), Be32(&b[20]));
}

TImageResult ReadSunRasterHeader(TByteSource& source)
{
    std::vector<std::uint8_t> b;
    // Big-endian magic word, then width at 4 and height at 8.
    if (!Head(source, 32, b) || Be32(&b[0]) != 0x59A66A95u) return {};
    return Valid(Be32(&b[4]), Be32(&b[8]));
}

TImageResult ReadSgiHeader(TByteSource& source)
{
    std::vector<std::uint8_t> b;
    // The whole 512-byte header plus one byte must be present; width and height are big-endian at
    // 6 and 8.
    if (!Head(source, 513, b) || Be16(&b[0]) != 474) return {};
    return Valid(Be16(&b[6]), Be16(&b[8]));
}

TImageResult ReadGifHeader(TByteSource& source)
{
    std::vector<std::uint8_t> b;
    if (!Head(source, 13, b) ||
        (std::memcmp(b.data(), "GIF87a", 6) != 0 && std::memcmp(b.data(), "GIF89a", 6) != 0))
        return {};
    // Logical screen width and height, little-endian at 6 and 8.
    return Valid(Le16(&b[6]), Le16(&b[8]));
}

TImageResult ReadBitmapHeader(TByteSource& source)
{
    std::vector<std::uint8_t> b;
    if (!Head(source, 26, b) || b[0] != 'B' || b[1] != 'M') return {};
    // OS/2 1.x bitmaps keep 16-bit sizes in a 12-byte header; reading them as 32-bit would
    // mix width and height.
    if (Le32(&b[14]) == 12) return Valid(Le16(&b[18]), Le16(&b[20]));
    // Reads again and replaces b with 54 bytes: the 14-byte file header plus a 40-byte info
    // header, width at 18 and signed height at 22.
    if (!Head(source, 54, b)) return {};
    const auto height = static_cast<std::int32_t>(Le32(&b[22]));
    // A top-down bitmap stores its height negated.
    const std::uint32_t magnitude =
        height < 0 ? 0u - static_cast<std::uint32_t>(height) : static_cast<std::uint32_t>(height);
    return Valid(Le32(&b[18]), magnitude);
}

TImageResult ReadIconHeader(TByteSource& source)
{
    std::vector<std::uint8_t> b;
    if (!Head(source, 22, b)) return {};
    // Type 1 is an icon and 2 a cursor. Bytes 6 and 7 are the width and height of the first
    // directory entry, after the 6-byte header.
    const std::uint16_t type = Le16(&b[2]);
    if (type != 1 && type != 2) return {};
    // A size byte holds 1..255; 0 stands for 256, the size of every modern large icon.
    return Valid(b[6] == 0 ? 256u : b[6], b[7] == 0 ? 256u : b[7]);
}

TImageResult ReadPcxHeader(TByteSource& source)
{
    std::vector<std::uint8_t> b;
    // The size comes from the window bounds: Xmin 0 and Xmax 639 give 640.
    if (!Head(source, 128, b) || b[0] != 10) return {};
    return Valid(static_cast<std::uint32_t>(Le16(&b[8]) - Le16(&b[4]) + 1),
                 static_cast<std::uint32_t>(Le16(&b[10]) - Le16(&b[6]) + 1));
}

TImageResult ReadTiffHeader(TByteSource& source)
{
    std::vector<std::uint8_t> b;
    if (!Head(source, 8, b)) return {};
    const bool little = b[0] == 'I' && b[1] == 'I';
    const bool big = b[0] == 'M' && b[1] == 'M';
    // The view is built before the byte-order check; its getters stay in bounds either way.
    const TByteView header(b, big);
    if ((!little && !big) || header.U16(2) != 42) return {};
    const std::uint64_t directory = header.U32(4);
    std::vector<std::uint8_t> countBytes;
    if (!source.ReadExact(directory, 2, countBytes)) return {};
    // The ReadExact just above proved directory + 2 <= Size, so this does not underflow. A
    // 100-byte file with its directory at 8 allows (100 - 10) / 12 = 7 entries.
    const std::uint64_t available = (source.Size() - directory - 2) / 12;
    const auto count = static_cast<std::size_t>(
        std::min<std::uint64_t>({TByteView(countBytes, big).U16(0), available, kMaxTiffEntries}));
    std::vector<std::uint8_t> entries;
    if (!source.ReadExact(directory + 2, count * 12, entries)) return {};
    const TByteView view(entries, big);
    bool hasWidth = false, hasHeight = false;
    std::uint32_t width = 0, height = 0;
    int seen = 0;
    // seen counts tags 256 to 258, so the loop stops after three of them. A repeated width or
    // height tag overwrites the earlier value.
    for (std::size_t i = 0; i < count && seen < 3; ++i) {
        const std::uint64_t e = i * 12;
        const std::uint16_t tag = view.U16(e);
        // A SHORT value sits in the first two bytes of the value field, anything else in all four.
        const std::uint32_t value = view.U16(e + 2) == 3 ? view.U16(e + 8) : view.U32(e + 8);
        if (tag == 256) {
            hasWidth = true;
            width = value;
        } else if (tag == 257) {
            hasHeight = true;
            height = value;
        }
        if (tag >= 256 && tag <= 258) ++seen;
    }
    // Both the width tag and the height tag must have been seen.
    return hasWidth && hasHeight ? Valid(width, height) : TImageResult{};
}

} // namespace dexorin
