// Readers of the two container image formats: WebP (RIFF chunks) and HEIF/AVIF (ISO base media
// boxes). Both give the stored pixel size and the EXIF texts of the file's EXIF block, if any.
#include "core/scan/info/ImageHeaders.h"
#include "core/scan/info/JpegExif.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

namespace dexorin {
namespace {

// Caps for the walks and reads below: 1000 WebP chunk headers, 1000 boxes per box list, and 1 MiB
// for the meta box and for an EXIF block.
constexpr std::size_t kMaxChunks = 1000;
constexpr std::size_t kMaxBoxes = 1000;
constexpr std::size_t kMaxMetaBox = 1u << 20;
constexpr std::size_t kMaxExifBlock = 1u << 20;

TImageResult Valid(std::uint32_t width, std::uint32_t height, TExifTexts texts = {})
{
    TImageResult r;
    r.Valid = true;
    r.Width = static_cast<std::uint16_t>(width);
    r.Height = static_cast<std::uint16_t>(height);
    r.Exif = std::move(texts);
    return r;
}

// Little-endian 24-bit number, as VP8X stores its canvas size less one: bytes FF 03 00 give 1023,
// so 1024 pixels.
std::uint32_t Le24(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16);
}

// An EXIF block as writers store it: the TIFF structure, sometimes behind "Exif\0\0".
TExifTexts ExifTexts(std::span<const std::uint8_t> block)
{
    // Strips the six-byte prefix some writers put before the TIFF header; a block shorter than the
    // eight-byte TIFF header leaves no texts.
    if (block.size() >= 6 && std::memcmp(block.data(), "Exif\0\0", 6) == 0) block = block.subspan(6);
    if (block.size() < 8) return {};
    return ParseExif(block).Texts;
}

// --- ISO base media boxes ---

struct TBox {
    std::uint64_t Offset = 0;  // of the box header
    std::uint64_t Payload = 0; // of the first byte after the header
    std::uint64_t End = 0;     // one past the last byte
    char Type[4] = {};
    [[nodiscard]] bool Is(const char* type) const { return std::memcmp(Type, type, 4) == 0; }
};

// The box at offset inside [offset, limit) of view; nothing when its header or size does not fit.
std::optional<TBox> BoxAt(const TByteView& view, std::uint64_t offset, std::uint64_t limit)
{
    // Checking limit against the view first keeps every header read inside the bytes held.
    if (limit > view.Bytes().size() || offset > limit || limit - offset < 8) return std::nullopt;
    TBox box;
    box.Offset = offset;
    std::uint64_t size = view.U32(offset);
    std::memcpy(box.Type, view.Bytes().data() + offset + 4, 4);
    box.Payload = offset + 8;
    // Size 1 means a 64-bit size follows the type; size 0 means the box runs to the limit.
    if (size == 1) {
        if (limit - offset < 16) return std::nullopt;
        size = (static_cast<std::uint64_t>(view.U32(offset + 8)) << 32) | view.U32(offset + 12);
        box.Payload = offset + 16;
    } else if (size == 0) {
        size = limit - offset;
    }
    // A size below its own header or past the limit is rejected, so End lies at least eight bytes
    // past Offset; size 4 with an eight-byte header gives nothing.
    if (size < box.Payload - offset || size > limit - offset) return std::nullopt;
    box.End = offset + size;
    return box;
}

template <typename F>
void ForEachBox(const TByteView& view, std::uint64_t begin, std::uint64_t end, F&& f)
{
    // Calls f on each box in turn until one does not parse, f returns false or kMaxBoxes were
    // seen; BoxAt's size rule makes every step move forward.
    std::uint64_t at = begin;
    for (std::size_t i = 0; i < kMaxBoxes; ++i) {
        const auto box = BoxAt(view, at, end);
        if (!box) return;
        if (!f(*box)) return;
        at = box->End;
    }
}

// An unsigned big-endian number of 0, 4 or 8 bytes (other sizes are not in the format).
bool ReadSized(const TByteView& view, std::uint64_t& at, unsigned size, std::uint64_t& out)
{
    // Size 0 means the field is absent and reads as zero; eight-byte fields are read high word
    // first, and at moves only past a field that was read.
    if (size == 0) {
        out = 0;
        return true;
    }
    if ((size != 4 && size != 8) || !view.Has(at, size)) return false;
    out = size == 4 ? view.U32(at) : (static_cast<std::uint64_t>(view.U32(at)) << 32) | view.U32(at + 4);
    at += size;
    return true;
}

struct TSpan {
    std::uint64_t Offset = 0;
    std::uint64_t Length = 0;
};

// What the "meta" box says about the primary picture and the EXIF item.
struct THeifMeta {
    std::uint32_t Primary = 0;
    // Id of the last infe typed Exif; while it is 0, ReadItemLocations parses nothing.
    std::uint32_t ExifItem = 0;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> Sizes; // every "ispe", in order
    // Set from the first ipma association of the primary item with an ispe; preferred over Sizes.
    std::optional<std::pair<std::uint32_t, std::uint32_t>> PrimarySize;
    std::optional<TSpan> Exif;
};

void ReadItemInfos(const TByteView& meta, const TBox& iinf, THeifMeta& out)
{
    // The entry count after version and flags is 16-bit in version 0 and 32-bit otherwise; the
    // first infe follows it.
    const std::uint8_t version = meta.Has(iinf.Payload, 1) ? meta.Bytes()[iinf.Payload] : 0;
    const std::uint64_t first = iinf.Payload + 4 + (version == 0 ? 2 : 4);
    ForEachBox(meta, first, iinf.End, [&](const TBox& infe) {
        if (!infe.Is("infe") || !meta.Has(infe.Payload, 4)) return true;
        const std::uint8_t v = meta.Bytes()[infe.Payload];
        std::uint64_t at = infe.Payload + 4;
        std::uint32_t id = 0;
        // infe version 2 holds a 16-bit item id and a 16-bit protection index before the item
        // type; version 3 widens the id to 32 bits, so six bytes are skipped.
        if (v == 2) {
            id = meta.U16(at);
            at += 4; // item_ID, item_protection_index
        } else if (v == 3) {
            id = meta.U32(at);
            at += 6;
        } else {
            return true; // versions 0 and 1 carry no item type
        }
        // When several items are typed Exif, the last one wins.
        if (at + 4 <= infe.End && meta.Has(at, 4) && std::memcmp(meta.Bytes().data() + at, "Exif", 4) == 0)
            out.ExifItem = id;
        return true;
    });
}

// The first extent of every item in "iloc" that lies in the file itself (construction method 0).
void ReadItemLocations(const TByteView& meta, const TBox& iloc, THeifMeta& out)
{
    if (!meta.Has(iloc.Payload, 8) || out.ExifItem == 0) return;
    const std::uint8_t version = meta.Bytes()[iloc.Payload];
    std::uint64_t at = iloc.Payload + 4;
    // offset_size and length_size share the first byte; base_offset_size and, in versions 1 and 2
    // only, index_size share the second.
    const unsigned offsetSize = meta.Bytes()[at] >> 4, lengthSize = meta.Bytes()[at] & 15;
    const unsigned baseSize = meta.Bytes()[at + 1] >> 4;
    const unsigned indexSize = version == 1 || version == 2 ? meta.Bytes()[at + 1] & 15 : 0;
    at += 2;
    std::uint32_t count = 0;
    // item_count and each item id are 16-bit before version 2 and 32-bit from it.
    if (version < 2) {
        count = meta.U16(at);
        at += 2;
    } else {
        count = meta.U32(at);
        at += 4;
    }
    for (std::uint32_t i = 0; i < count && at < iloc.End; ++i) {
        std::uint32_t id = 0;
        if (version < 2) {
            id = meta.U16(at);
            at += 2;
        } else {
            id = meta.U32(at);
            at += 4;
        }
        unsigned method = 0;
        // Construction method, in the low four bits; 0 means offsets into the file itself.
        if (version == 1 || version == 2) {
            method = meta.U16(at) & 15;
            at += 2;
        }
        at += 2; // data_reference_index
        std::uint64_t base = 0;
        // A base field of an unsupported width or a truncated extent count ends the parse, since
        // later entries cannot be located.
        if (!ReadSized(meta, at, baseSize, base) || !meta.Has(at, 2)) return;
        std::uint16_t extents = meta.U16(at);
        at += 2;
        // Extents of no bytes at all would not move on: only the first can mean anything.
        if (offsetSize + lengthSize + indexSize == 0) extents = std::min<std::uint16_t>(extents, 1);
        for (std::uint16_t e = 0; e < extents; ++e) {
            std::uint64_t index = 0, offset = 0, length = 0;
            if (!ReadSized(meta, at, indexSize, index) || !ReadSized(meta, at, offsetSize, offset) ||
                !ReadSized(meta, at, lengthSize, length))
                return;
            // Only the EXIF item's first extent with method 0 is kept, and only when base + offset
            // cannot overflow; every extent is still read to move the cursor.
            if (id == out.ExifItem && e == 0 && method == 0 && base <= UINT64_MAX - offset)
                out.Exif = TSpan{base + offset, length};
        }
    }
}

void ReadProperties(const TByteView& meta, const TBox& iprp, THeifMeta& out)
{
    // ipma indices count from 1 over every child of ipco, so each child gets a slot, with zeros
    // for non-ispe ones; index 3 reads slot 2.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> sizes; // by property index - 1
    std::vector<bool> isSize;
    std::optional<TBox> ipma;
    ForEachBox(meta, iprp.Payload, iprp.End, [&](const TBox& box) {
        if (box.Is("ipco")) {
            ForEachBox(meta, box.Payload, box.End, [&](const TBox& property) {
                // ispe payload: four bytes of version and flags, then 32-bit width and height.
                const bool ispe = property.Is("ispe") && meta.Has(property.Payload, 12);
                isSize.push_back(ispe);
                sizes.emplace_back(ispe ? meta.U32(property.Payload + 4) : 0,
                                   ispe ? meta.U32(property.Payload + 8) : 0);
                return true;
            });
        } else if (box.Is("ipma") && !ipma) {
            ipma = box;
        }
        return true;
    });
    for (std::size_t i = 0; i < sizes.size(); ++i)
        if (isSize[i]) out.Sizes.push_back(sizes[i]);
    if (!ipma || !meta.Has(ipma->Payload, 8)) return;
    const std::uint8_t version = meta.Bytes()[ipma->Payload];
    // Flag bit 0 selects 16-bit indices (15 bits kept) instead of 8-bit ones (7 bits kept); the
    // top bit is the essential flag.
    const bool wideIndex = (meta.U32(ipma->Payload) & 1) != 0;
    std::uint64_t at = ipma->Payload + 4;
    const std::uint32_t entries = meta.U32(at);
    at += 4;
    for (std::uint32_t i = 0; i < entries && at < ipma->End; ++i) {
        std::uint32_t id = 0;
        if (version < 1) {
            id = meta.U16(at);
            at += 2;
        } else {
            id = meta.U32(at);
            at += 4;
        }
        if (!meta.Has(at, 1)) return;
        const std::uint8_t associations = meta.Bytes()[at++];
        for (std::uint8_t a = 0; a < associations; ++a) {
            std::uint32_t index = 0;
            if (wideIndex) {
                index = meta.U16(at) & 0x7FFF;
                at += 2;
            } else {
                index = meta.Has(at, 1) ? meta.Bytes()[at] & 0x7F : 0;
                at += 1;
            }
            // Index 0 means no property. This relies on Primary being set before iprp is read,
            // which ReadMeta's order ensures.
            if (id == out.Primary && !out.PrimarySize && index >= 1 && index <= sizes.size() &&
                isSize[index - 1])
                out.PrimarySize = sizes[index - 1];
        }
    }
}

THeifMeta ReadMeta(const TByteView& meta, const TBox& box)
{
    THeifMeta out;
    // "meta" is a full box: version and flags come before its children.
    const std::uint64_t first = box.Payload + 4;
    // Three passes are needed because each uses the one before: pitm gives the id ReadProperties
    // matches, iinf gives the EXIF item ReadItemLocations looks for, and then iloc and iprp are
    // read.
    ForEachBox(meta, first, box.End, [&](const TBox& child) {
        // The item id is 16-bit in version 0, else 32-bit; a later pitm replaces an earlier one.
        if (child.Is("pitm") && meta.Has(child.Payload, 6))
            out.Primary =
                meta.Bytes()[child.Payload] == 0 ? meta.U16(child.Payload + 4) : meta.U32(child.Payload + 4);
        return true;
    });
    ForEachBox(meta, first, box.End, [&](const TBox& child) {
        if (child.Is("iinf")) ReadItemInfos(meta, child, out);
        return true;
    });
    ForEachBox(meta, first, box.End, [&](const TBox& child) {
        if (child.Is("iloc")) ReadItemLocations(meta, child, out);
        if (child.Is("iprp")) ReadProperties(meta, child, out);
        return true;
    });
    return out;
}

bool IsHeifBrand(const std::uint8_t* brand)
{
    static constexpr const char* kBrands[] = {"mif1", "msf1", "heic", "heix", "heim",
                                              "heis", "hevc", "hevx", "avif", "avis"};
    for (const char* b : kBrands)
        if (std::memcmp(brand, b, 4) == 0) return true;
    return false;
}

} // namespace

TImageResult ReadWebpHeader(TByteSource& source)
{
    // These 30 bytes cover the RIFF header, the first chunk header and ten payload bytes, enough
    // for the size in all three layouts.
    std::vector<std::uint8_t> b;
    if (!source.ReadExact(0, 30, b) || std::memcmp(b.data(), "RIFF", 4) != 0 ||
        std::memcmp(b.data() + 8, "WEBP", 4) != 0)
        return {};
    const std::uint8_t* data = b.data() + 20;
    // Lossy VP8: a three-byte frame tag, the start code 9D 01 2A, then 16-bit width and height
    // whose top two bits (a scale) are masked off.
    if (std::memcmp(b.data() + 12, "VP8 ", 4) == 0) {
        if (data[3] != 0x9D || data[4] != 0x01 || data[5] != 0x2A) return {};
        return Valid(Le16(data + 6) & 0x3FFF, Le16(data + 8) & 0x3FFF);
    }
    // Lossless VP8L: signature 0x2F, then 14-bit width less one and height less one; low bits 1023
    // give 1024.
    if (std::memcmp(b.data() + 12, "VP8L", 4) == 0) {
        if (data[0] != 0x2F) return {};
        const std::uint32_t bits = Le32(data + 1);
        return Valid((bits & 0x3FFF) + 1, ((bits >> 14) & 0x3FFF) + 1);
    }
    // Extended VP8X: a flags byte, three reserved bytes, then 24-bit width and height, each less
    // one.
    if (std::memcmp(b.data() + 12, "VP8X", 4) != 0) return {};
    const std::uint32_t width = Le24(data + 4) + 1, height = Le24(data + 7) + 1;
    constexpr std::uint8_t kHasExif = 0x08;
    if (!(data[0] & kHasExif)) return Valid(width, height);
    // The EXIF chunk comes after the image data: walk the chunk headers to it.
    std::uint64_t at = 12;
    // Walks chunk headers from the first chunk; a failed read ends the walk with the size alone,
    // as does an unreadable EXIF chunk.
    for (std::size_t i = 0; i < kMaxChunks && source.ReadExact(at, 8, b); ++i) {
        const std::uint32_t size = Le32(b.data() + 4);
        if (std::memcmp(b.data(), "EXIF", 4) == 0) {
            std::vector<std::uint8_t> block;
            if (source.ReadExact(at + 8, size, block, kMaxExifBlock))
                return Valid(width, height, ExifTexts(block));
            break;
        }
        // Payloads are padded to an even length: a 13-byte chunk moves the walk 8 + 13 + 1 = 22
        // bytes.
        at += 8 + static_cast<std::uint64_t>(size) + (size & 1);
    }
    return Valid(width, height);
}

TImageResult ReadHeifHeader(TByteSource& source)
{
    std::vector<std::uint8_t> b;
    if (!source.ReadExact(0, 16, b) || std::memcmp(b.data() + 4, "ftyp", 4) != 0) return {};
    // The major brand or one of the compatible brands names a HEIF image format.
    const std::uint32_t ftypSize = Be32(b.data());
    // ftyp is read whole, up to 4096 bytes: major brand at 8, minor version at 12, compatible
    // brands from 16 in four-byte steps.
    if (ftypSize < 16 || !source.ReadExact(0, ftypSize, b, 4096)) return {};
    bool heif = IsHeifBrand(b.data() + 8);
    for (std::size_t at = 16; at + 4 <= b.size() && !heif; at += 4)
        heif = IsHeifBrand(b.data() + at);
    if (!heif) return {};

    // The top-level "meta" box, read whole (it holds no picture data).
    std::uint64_t at = ftypSize;
    std::optional<TBox> metaBox;
    std::vector<std::uint8_t> meta;
    // Sixteen bytes per header cover a 64-bit size; a failed read ends the walk with no meta box.
    for (std::size_t i = 0; i < kMaxBoxes && source.ReadExact(at, 16, b); ++i) {
        const TByteView head(b, true);
        std::uint64_t size = head.U32(0);
        if (size == 1) size = (static_cast<std::uint64_t>(head.U32(8)) << 32) | head.U32(12);
        if (size == 0) size = source.Size() - at;
        // Sizes below eight could not move the walk, so the file is given up.
        if (size < 8) return {};
        if (std::memcmp(b.data() + 4, "meta", 4) == 0) {
            if (!source.ReadExact(at, static_cast<std::size_t>(std::min<std::uint64_t>(size, SIZE_MAX)), meta,
                                  kMaxMetaBox))
                return {};
            // The buffer starts at the box, so it is parsed again at offset 0, and all later
            // offsets are relative to it.
            metaBox = BoxAt(TByteView(meta, true), 0, meta.size());
            break;
        }
        // A box claiming more than the file holds ends the search with no result.
        if (size > source.Size() - at) return {};
        at += size;
    }
    if (!metaBox) return {};
    const TByteView view(meta, true);
    const THeifMeta info = ReadMeta(view, *metaBox);
    // The primary's associated size wins, else the first ispe in the file; with neither, no result
    // is given.
    std::pair<std::uint32_t, std::uint32_t> size;
    if (info.PrimarySize) {
        size = *info.PrimarySize;
    } else if (!info.Sizes.empty()) {
        size = info.Sizes.front();
    } else {
        return {};
    }
    TExifTexts texts;
    std::vector<std::uint8_t> block;
    if (info.Exif && info.Exif->Length >= 4 &&
        source.ReadExact(info.Exif->Offset,
                         static_cast<std::size_t>(std::min<std::uint64_t>(info.Exif->Length, SIZE_MAX)),
                         block, kMaxExifBlock)) {
        // The item starts with the offset of the TIFF header behind its own four bytes.
        const std::uint32_t tiff = Be32(block.data());
        // The offset must leave the TIFF data inside the block: a 100-byte block with offset 6 is
        // parsed from byte 10.
        if (tiff <= block.size() - 4) texts = ExifTexts(std::span(block).subspan(4 + tiff));
    }
    return Valid(size.first, size.second, std::move(texts));
}

} // namespace dexorin
