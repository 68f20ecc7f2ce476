/*
 * Walks the marker segments of a JPEG file to find the first "Exif" APP1 segment and the first
 * frame header, and parses the TIFF structure inside that segment for seven texts and the pixel
 * dimensions. ReadJpegHeader reads each segment's four-byte head into one reused buffer; ParseExif
 * walks the first directory with ForEachEntry, follows the EXIF-directory offset found there and
 * walks that directory too, while ValueBytes and CleanText turn each text entry into a string.
 */
#include "core/scan/info/JpegExif.h"

#include "core/scan/info/InfoValues.h"

#include <cstring>
#include <vector>

namespace dexorin {
namespace {

constexpr std::uint16_t kTagDescription = 270, kTagMake = 271, kTagModel = 272, kTagSoftware = 305,
                        kTagDateTime = 306, kTagArtist = 315, kTagExifIfd = 34665, kTagUserComment = 37510,
                        kTagPixelX = 40962, kTagPixelY = 40963;
// Caps the segment walk at 1000 segments, whatever the file holds.
constexpr std::size_t kMaxSegments = 1000;

struct TEntry {
    std::uint16_t Tag, Type;
    std::uint32_t Count;
    std::uint64_t ValueField; // offset of the 4-byte value field
};

// The bytes of an entry's value: in the value field when they fit there, else at the offset it
// holds; empty when they lie outside the structure.
std::span<const std::uint8_t> ValueBytes(const TByteView& tiff, const TEntry& e)
{
    // Count is used as a byte length: up to 4 bytes sit in the value field itself, longer values
    // lie at the 32-bit offset it holds, counted from the start of the TIFF structure.
    const std::uint64_t at = e.Count <= 4 ? e.ValueField : tiff.U32(e.ValueField);
    if (!tiff.Has(at, e.Count)) return {};
    return tiff.Bytes().subspan(static_cast<std::size_t>(at), e.Count);
}

// Up to the first zero byte, without trailing blanks and control characters.
std::string CleanText(std::span<const std::uint8_t> bytes)
{
    std::size_t end = 0;
    while (end < bytes.size() && bytes[end] != 0)
        ++end;
    while (end > 0 && (bytes[end - 1] <= 0x20 || bytes[end - 1] == 0x7F))
        --end;
    return std::string(reinterpret_cast<const char*>(bytes.data()), end);
}

std::uint16_t Number(const TByteView& tiff, const TEntry& e)
{
    // Type 3 is a 16-bit value; any other type is read as 32 bits and cut to its low 16, so 70000
    // becomes 4464.
    return e.Type == 3 ? tiff.U16(e.ValueField) : static_cast<std::uint16_t>(tiff.U32(e.ValueField));
}

template <typename F>
void ForEachEntry(const TByteView& tiff, std::uint64_t directory, F&& f)
{
    std::size_t count = tiff.U16(directory);
    if (count == 0) count = 100;
    for (std::size_t i = 0; i < count; ++i) {
        // Entries are 12 bytes each after the 2-byte count: entry 1 of a directory at offset 8
        // starts at 22.
        const std::uint64_t e = directory + 2 + 12 * i;
        if (!tiff.Has(e, 12)) return;
        const TEntry entry{tiff.U16(e), tiff.U16(e + 2), tiff.U32(e + 4), e + 8};
        if (entry.Tag == 0) return;
        f(entry);
    }
}

bool IsFrameHeader(std::uint8_t marker)
{
    // Start-of-frame markers C0 to CF, less C4, C8 and CC, which JPEG uses for Huffman tables, a
    // reserved code and arithmetic-coding conditions.
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

} // namespace

std::string UserCommentText(std::span<const std::uint8_t> value, bool bigEndian)
{
    if (value.size() < 8) return {};
    const auto prefix = value.first(8);
    const auto text = value.subspan(8);
    static constexpr std::uint8_t kUnicode[8] = {'U', 'N', 'I', 'C', 'O', 'D', 'E', 0};
    static constexpr std::uint8_t kJis[8] = {'J', 'I', 'S', 0, 0, 0, 0, 0};
    if (std::memcmp(prefix.data(), kJis, 8) == 0) return {};
    if (std::memcmp(prefix.data(), kUnicode, 8) != 0) return CleanText(text);
    bool big = bigEndian;
    auto body = text;
    // A leading byte-order mark decides the order and is dropped: FE FF means big-endian, FF FE
    // little-endian.
    if (body.size() >= 2 && ((body[0] == 0xFE && body[1] == 0xFF) || (body[0] == 0xFF && body[1] == 0xFE))) {
        big = body[0] == 0xFE;
        body = body.subspan(2);
    }
    const std::string utf8 = Utf16ToUtf8(body, big);
    // Trimming the UTF-8 result removes only ASCII blanks and controls, since every byte of a
    // multi-byte character is 0x80 or above.
    return CleanText(std::span(reinterpret_cast<const std::uint8_t*>(utf8.data()), utf8.size()));
}

TExifData ParseExif(std::span<const std::uint8_t> bytes)
{
    TExifData data;
    const bool big = bytes.size() >= 2 && bytes[0] == 'M' && bytes[1] == 'M';
    const TByteView tiff(bytes, big);
    std::uint64_t exifDirectory = 0;
    // The offset of the first directory is held in bytes 4 to 7 of the TIFF header.
    ForEachEntry(tiff, tiff.U32(4), [&](const TEntry& e) {
        switch (e.Tag) {
        case kTagDescription:
            data.Texts.Description = CleanText(ValueBytes(tiff, e));
            break;
        case kTagMake:
            data.Texts.Make = CleanText(ValueBytes(tiff, e));
            break;
        case kTagModel:
            data.Texts.Model = CleanText(ValueBytes(tiff, e));
            break;
        case kTagSoftware:
            data.Texts.Software = CleanText(ValueBytes(tiff, e));
            break;
        case kTagDateTime:
            data.Texts.DateTime = CleanText(ValueBytes(tiff, e));
            break;
        case kTagArtist:
            data.Texts.Artist = CleanText(ValueBytes(tiff, e));
            break;
        case kTagExifIfd:
            exifDirectory = tiff.U32(e.ValueField);
            break;
        default:
            break;
        }
    });
    // Offset 0 is the structure's own header, never a directory.
    if (exifDirectory == 0) return data;
    ForEachEntry(tiff, exifDirectory, [&](const TEntry& e) {
        switch (e.Tag) {
        case kTagUserComment:
            data.Texts.UserComment = UserCommentText(ValueBytes(tiff, e), big);
            break;
        case kTagPixelX:
            data.Width = Number(tiff, e);
            break;
        case kTagPixelY:
            data.Height = Number(tiff, e);
            break;
        default:
            break;
        }
    });
    return data;
}

TImageResult ReadJpegHeader(TByteSource& source)
{
    std::vector<std::uint8_t> b;
    if (!source.ReadExact(0, 2, b) || b[0] != 0xFF || b[1] != 0xD8) return {};
    bool haveExif = false, haveFrame = false;
    TExifData exif;
    std::uint16_t frameWidth = 0, frameHeight = 0;
    std::uint64_t pos = 2;
    for (std::size_t segment = 0; segment < kMaxSegments && !(haveExif && haveFrame); ++segment) {
        if (!source.ReadExact(pos, 4, b) || b[0] != 0xFF) break;
        const std::uint8_t marker = b[1];
        if (marker == 0xFF) { // fill byte before a marker
            ++pos;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) { // markers without a length
            pos += 2;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9) break; // image data follows: no more headers
        // The length counts its own 2 bytes but not the marker, so the payload is length - 2 bytes
        // at pos + 4 and the next marker lies at pos + 2 + length: length 16 at position 2 puts it
        // at 20.
        const std::uint16_t length = Be16(&b[2]);
        if (length < 2) break;
        // Only the first APP1 holding "Exif\0\0" counts; other APP1 segments are stepped over, and
        // a later one may still match.
        if (marker == 0xE1 && !haveExif && source.ReadExact(pos + 4, length - 2u, b) && b.size() >= 6 &&
            std::memcmp(b.data(), "Exif\0\0", 6) == 0) {
            haveExif = true;
            exif = ParseExif(std::span(b).subspan(6));
        } else if (IsFrameHeader(marker) && !haveFrame && source.ReadExact(pos + 4, 5, b)) {
            haveFrame = true;
            // The frame header starts with a precision byte, then height and width as big-endian
            // 16-bit values.
            frameHeight = Be16(&b[1]);
            frameWidth = Be16(&b[3]);
        }
        pos += 2u + length;
    }
    // One of the two suffices: a file whose EXIF was found but no frame header before the walk
    // stopped is still valid, with the size EXIF gave or 0.
    if (!haveExif && !haveFrame) return {};
    TImageResult r;
    r.Valid = true;
    r.Exif = std::move(exif.Texts);
    // EXIF dimensions are optional and many writers leave them out; the frame header is always
    // there in a whole file.
    r.Width = exif.Width != 0 ? exif.Width : frameWidth;
    r.Height = exif.Height != 0 ? exif.Height : frameHeight;
    return r;
}

} // namespace dexorin
