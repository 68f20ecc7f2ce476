#include "core/scan/info/PeVersion.h"

#include "core/scan/info/InfoValues.h"

#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

namespace dexorin {
namespace {

constexpr std::uint32_t kRtVersion = 16;
constexpr std::uint32_t kVersionInfoId = 1;
constexpr std::size_t kMaxVersionData = 65536; // a block length is 16 bits
constexpr std::size_t kMaxSections = 96;       // the Windows loader's limit
constexpr std::size_t kMaxDirectoryEntries = 4096;

struct TSection {
    std::uint32_t VirtualAddress, RawSize, RawOffset;
};

struct TImage {
    std::uint32_t ResourceRva = 0;
    std::vector<TSection> Sections;
};

// The PE header's resource directory and the section table, or nothing for a file that is not
// a PE image or whose headers do not fit in the file.
std::optional<TImage> ReadHeaders(TByteSource& source)
{
    std::vector<std::uint8_t> b;
    if (!source.ReadExact(0, 64, b) || b[0] != 'M' || b[1] != 'Z') return std::nullopt;
    const std::uint64_t pe = Le32(b.data() + 0x3C);
    if (!source.ReadExact(pe, 24, b) || std::memcmp(b.data(), "PE\0\0", 4) != 0) return std::nullopt;
    const std::size_t sectionCount = std::min<std::size_t>(Le16(b.data() + 6), kMaxSections);
    const std::uint16_t optionalSize = Le16(b.data() + 20);
    TImage image;
    std::vector<std::uint8_t> opt;
    if (!source.ReadExact(pe + 24, optionalSize, opt)) return image; // a PE image, no resources
    const TByteView o(opt, false);
    const std::uint16_t magic = o.U16(0);
    const std::uint64_t directories = magic == 0x20B ? 112 : magic == 0x10B ? 96 : 0;
    const std::uint32_t count = o.U32(directories - 4);
    if (directories != 0 && count > 2 && o.Has(directories + 16, 8))
        image.ResourceRva = o.U32(directories + 16);
    std::vector<std::uint8_t> table;
    if (!source.ReadExact(pe + 24 + optionalSize, sectionCount * 40, table)) return image;
    const TByteView t(table, false);
    for (std::size_t i = 0; i < sectionCount; ++i) {
        const std::uint64_t s = i * 40;
        image.Sections.push_back({t.U32(s + 12), t.U32(s + 16), t.U32(s + 20)});
    }
    return image;
}

// File offset of rva and how many bytes of its section's raw data follow it there.
std::optional<std::pair<std::uint64_t, std::uint64_t>> RvaToOffset(const TImage& image, std::uint64_t rva)
{
    for (const TSection& s : image.Sections) {
        if (rva >= s.VirtualAddress && rva - s.VirtualAddress < s.RawSize)
            return std::make_pair(s.RawOffset + (rva - s.VirtualAddress),
                                  s.RawSize - (rva - s.VirtualAddress));
    }
    return std::nullopt;
}

bool ReadRva(TByteSource& source, const TImage& image, std::uint64_t rva, std::size_t count,
             std::vector<std::uint8_t>& out)
{
    const auto at = RvaToOffset(image, rva);
    return at && count <= at->second && source.ReadExact(at->first, count, out);
}

struct TDirEntry {
    std::uint32_t Name;   // high bit: a named entry
    std::uint32_t Target; // high bit: a subdirectory; offsets count from the resource root
};

// The entries of the resource directory at offset (from the resource root).
std::vector<TDirEntry> ReadDirectory(TByteSource& source, const TImage& image, std::uint32_t offset)
{
    std::vector<TDirEntry> entries;
    std::vector<std::uint8_t> b;
    if (!ReadRva(source, image, std::uint64_t{image.ResourceRva} + offset, 16, b)) return entries;
    const std::size_t count =
        std::min<std::size_t>(std::size_t{Le16(b.data() + 12)} + Le16(b.data() + 14), kMaxDirectoryEntries);
    if (!ReadRva(source, image, std::uint64_t{image.ResourceRva} + offset + 16, count * 8, b)) return entries;
    for (std::size_t i = 0; i < count; ++i)
        entries.push_back({Le32(b.data() + 8 * i), Le32(b.data() + 8 * i + 4)});
    return entries;
}

// The entry with the numeric id, else (when fallBackToFirst) the first entry.
std::optional<TDirEntry> Pick(const std::vector<TDirEntry>& entries, std::uint32_t id, bool fallBackToFirst)
{
    for (const TDirEntry& e : entries)
        if (e.Name == id) return e;
    if (fallBackToFirst && !entries.empty()) return entries.front();
    return std::nullopt;
}

constexpr std::uint32_t kSubdirectory = 0x80000000u;

// Walks type → name → language to the version resource's data and reads it.
bool ReadVersionResource(TByteSource& source, const TImage& image, std::vector<std::uint8_t>& out)
{
    if (image.ResourceRva == 0) return false;
    const auto type = Pick(ReadDirectory(source, image, 0), kRtVersion, false);
    if (!type || !(type->Target & kSubdirectory)) return false;
    const auto name = Pick(ReadDirectory(source, image, type->Target & ~kSubdirectory), kVersionInfoId, true);
    if (!name || !(name->Target & kSubdirectory)) return false;
    const auto language = Pick(ReadDirectory(source, image, name->Target & ~kSubdirectory), 0, true);
    if (!language || (language->Target & kSubdirectory)) return false;
    std::vector<std::uint8_t> data;
    if (!ReadRva(source, image, std::uint64_t{image.ResourceRva} + language->Target, 16, data)) return false;
    const std::uint32_t dataRva = Le32(data.data());
    const std::size_t size = std::min<std::size_t>(Le32(data.data() + 4), kMaxVersionData);
    // A size that runs past the section is cut to what the section holds.
    const auto at = RvaToOffset(image, dataRva);
    if (!at) return false;
    return source.ReadExact(at->first, static_cast<std::size_t>(std::min<std::uint64_t>(size, at->second)),
                            out, kMaxVersionData);
}

// One block of the version data: length, value length, type, key, value, children.
struct TBlock {
    std::size_t Start = 0, End = 0; // End: one past the block, within its parent
    std::string Key;
    std::size_t ValueStart = 0, ValueEnd = 0, ChildrenStart = 0;
    bool Text = false;
};

std::size_t Align4(std::size_t x)
{
    return (x + 3) & ~std::size_t{3};
}

// The block at offset within [offset, limit); nothing when it does not fit or is too short to
// advance (so a zero length cannot loop).
std::optional<TBlock> BlockAt(std::span<const std::uint8_t> data, std::size_t offset, std::size_t limit)
{
    const TByteView v(data, false);
    if (offset >= limit || !v.Has(offset, 6)) return std::nullopt;
    const std::size_t length = v.U16(offset);
    if (length < 6) return std::nullopt;
    TBlock b;
    b.Start = offset;
    b.End = std::min(offset + length, limit);
    std::size_t keyEnd = offset + 6;
    while (keyEnd + 1 < b.End && (data[keyEnd] | data[keyEnd + 1]) != 0)
        keyEnd += 2;
    b.Key = Utf16ToUtf8(data.subspan(offset + 6, keyEnd - offset - 6), false);
    b.Text = v.U16(offset + 4) == 1;
    const std::size_t valueLength = v.U16(offset + 2);
    b.ValueStart = std::min(Align4(keyEnd + 2), b.End);
    // Text lengths count characters, but writers disagree, so a text value runs to its end of
    // block and stops at its zero character instead.
    b.ValueEnd =
        b.Text ? (valueLength == 0 ? b.ValueStart : b.End) : std::min(b.ValueStart + valueLength, b.End);
    // Only leaves carry text; the lists above them (type 1 as well) carry children instead.
    const std::size_t valueBytes = b.Text ? 2 * valueLength : valueLength;
    b.ChildrenStart = std::min(Align4(b.ValueStart + valueBytes), b.End);
    return b;
}

template <typename F>
void ForEachChild(std::span<const std::uint8_t> data, const TBlock& parent, F&& f)
{
    std::size_t offset = parent.ChildrenStart;
    while (auto child = BlockAt(data, offset, parent.End)) {
        f(*child);
        offset = Align4(child->Start + std::max<std::size_t>(child->End - child->Start, 6));
    }
}

} // namespace

bool ParseVersionResource(std::span<const std::uint8_t> resource, std::array<std::string, 12>& values)
{
    const auto root = BlockAt(resource, 0, resource.size());
    if (!root) return false;
    std::optional<TBlock> wanted, firstTable;
    std::string translation;
    ForEachChild(resource, *root, [&](const TBlock& section) {
        if (SameTextIgnoringCase(section.Key, "VarFileInfo")) {
            ForEachChild(resource, section, [&](const TBlock& var) {
                if (translation.empty() && SameTextIgnoringCase(var.Key, "Translation") &&
                    var.ValueEnd - var.ValueStart >= 4) {
                    char key[9];
                    std::snprintf(key, sizeof key, "%.4x%.4x", Le16(resource.data() + var.ValueStart),
                                  Le16(resource.data() + var.ValueStart + 2));
                    translation = key;
                }
            });
        }
    });
    ForEachChild(resource, *root, [&](const TBlock& section) {
        if (!SameTextIgnoringCase(section.Key, "StringFileInfo")) return;
        ForEachChild(resource, section, [&](const TBlock& table) {
            if (!firstTable) firstTable = table;
            if (!wanted && !translation.empty() && SameTextIgnoringCase(table.Key, translation))
                wanted = table;
        });
    });
    // Windows would answer nothing when the first translation has no table; the values are
    // still there in another one, so that one is used.
    const std::optional<TBlock>& table = wanted ? wanted : firstTable;
    if (!table) return false;
    for (std::size_t i = 0; i < kVersionStringNames.size(); ++i) {
        bool found = false;
        ForEachChild(resource, *table, [&](const TBlock& s) {
            if (found || !SameTextIgnoringCase(s.Key, kVersionStringNames[i])) return;
            found = true;
            values[i] = Utf16ToUtf8(resource.subspan(s.ValueStart, s.ValueEnd - s.ValueStart), false);
        });
    }
    return true;
}

TPeVersionInfo ReadPeVersionInfo(TByteSource& source)
{
    TPeVersionInfo info;
    const auto image = ReadHeaders(source);
    if (!image) return info;
    info.IsExecutable = true;
    std::vector<std::uint8_t> resource;
    if (ReadVersionResource(source, *image, resource))
        info.HasVersion = ParseVersionResource(resource, info.Values);
    return info;
}

void StorePeVersionInfo(const TPeVersionInfo& info, TFileObject& object)
{
    object.SetInfo(InfoCode::CompanyName, info.Values[0]);
    object.SetInfo(InfoCode::FileDescription, info.Values[1]);
    object.SetInfo(InfoCode::FileVersion, info.Values[2]);
    object.SetInfo(InfoCode::ProductName, info.Values[7]);
    object.SetInfo(InfoCode::ProductVersion, info.Values[8]);
    object.SetInfo(InfoCode::ExeComment, info.Values[9]);
}

} // namespace dexorin
