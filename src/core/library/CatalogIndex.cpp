/*
 * Builds a flat, memory-mappable search index of a catalog tree and answers searches from it
 * without loading the catalog. BuildCatalogIndex walks the tree once in the search's order and
 * gives each object an id, the root being 0. It writes a header of 64-bit words followed by
 * 8-byte-padded sections: per-object columns with exception tables for values that do not fit,
 * names grouped in blocks of 16 objects, and for each trigram of those names a varint list of the
 * blocks holding it. TCatalogIndex::Open maps such a file, or OpenBytes takes bytes already in
 * memory. Either must pass Check before any accessor is used, because the accessors read without
 * bounds checks. Search narrows the blocks through the trigrams of each mask and then tests every
 * object in those blocks; ReadIndexStamp reads only the header's stamp.
 */
#include "core/library/CatalogIndex.h"

#include "core/search/DateText.h"
#include "core/util/AtomicFile.h"
#include "core/util/FileIo.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace dexorin {
namespace {

// These are the first eight bytes of every index; Check and ReadIndexStamp refuse a file that does
// not start with them.
constexpr char kIndexMagic[8] = {'D', 'X', 'I', 'D', 'X', '\0', '\r', '\n'};
constexpr std::uint64_t kIndexVersion = 2;
// The header is 21 words of eight bytes: the magic in word 0 and the 20 THeaderWord values in
// words 1 to 20. So the checksum words sit at bytes 152 and 160, and the sections start at byte
// 168.
constexpr std::size_t kIndexHeaderSize = 168;
constexpr std::size_t kChecksumAt = 152;
constexpr std::size_t kHeaderChecksumAt = 160;

// The header: 20 little-endian 64-bit words after the magic.
enum THeaderWord : std::size_t {
    // Numbering starts at 1 because word 0 holds the magic; a word's byte offset is its number
    // times eight.
    hwVersion = 1,
    hwDevice,
    hwInode,
    hwSize,
    hwModified,
    hwCount,
    hwTrigrams,
    hwCaptions,
    hwNamesSize,
    hwPostingsSize,
    hwCaptionTextSize,
    hwFileSize,
    hwTotalSize,
    hwSizeExceptions,
    hwParentExceptions,
    hwMetaTable,
    hwMetaExceptions,
    hwLongNames,
    hwChecksum,       // of the header before it and of everything after the header
    hwHeaderChecksum, // of the header before it alone: what a quick look at the file checks
};
// These tie the byte constants to the enum, so a word that is added or moved fails to compile
// instead of silently shifting the checksum positions.
static_assert(hwChecksum * 8 == kChecksumAt);
static_assert(hwHeaderChecksum * 8 == kHeaderChecksumAt);
static_assert((hwHeaderChecksum + 1) * 8 == kIndexHeaderSize);

// Posting lists name blocks of this many consecutive objects, not objects: a list is far shorter,
// and the names of a block sit together, so testing a block's every name costs little.
constexpr std::uint32_t kBlockObjects = 16;

// Sizes are kept in 32 bits and parents as the distance back to them in 16; the few that do not
// fit hold these marks and sit in a table of exceptions, sorted by object.
constexpr std::uint32_t kLargeSize = UINT32_MAX;
constexpr std::uint16_t kFarParent = UINT16_MAX;
// Kind, attributes and flags together take few distinct values in a catalog: each object keeps
// one byte naming its value in a table, or this mark for a value past the table's 255.
constexpr std::uint8_t kOtherMeta = UINT8_MAX;
// A name is found from where its block's names start and the lengths of those before it in the
// block, each a byte; a longer name's length sits in a table of exceptions.
constexpr std::uint8_t kLongName = UINT8_MAX;

// The meta word packs the kind in bits 0 to 7, the 16 attribute bits in bits 8 to 23, and these
// two flags above them. Kind, Attributes, InArchive and HasTexts take it apart the same way.
constexpr std::uint32_t kInArchiveBit = 1U << 24;
constexpr std::uint32_t kHasTextsBit = 1U << 25;

inline unsigned char Fold(unsigned char c)
{
    // Only ASCII letters are folded, to upper case. Every other byte, including each byte of a
    // multibyte character, is kept, so trigram matching ignores case for ASCII only.
    return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 32) : c;
}

inline std::uint32_t TrigramAt(const char* p)
{
    // Three folded bytes are packed into 24 bits, the first byte highest: "abc" gives 0x414243,
    // the same as "ABC". Keys therefore stay below 2^24.
    return (std::uint32_t{Fold(static_cast<unsigned char>(p[0]))} << 16) |
           (std::uint32_t{Fold(static_cast<unsigned char>(p[1]))} << 8) |
           Fold(static_cast<unsigned char>(p[2]));
}

// The distinct trigrams of a catalog, numbered in the order they are first met, found through an
// open-addressing table that stays small enough for the processor's caches (a catalog holds tens
// of thousands of distinct trigrams, out of 16 million possible).
class TTrigramSlots {
public:
    std::uint32_t SlotOf(std::uint32_t trigram)
    {
        // Each entry holds the key in its high half and the slot number in its low half. Adding 1
        // keeps trigram 0 from producing an entry that reads as free.
        const std::uint64_t key = std::uint64_t{trigram} + 1; // 0 marks a free entry
        // Linear probing: an entry holding another key sends the search on to the next entry,
        // wrapping through the mask.
        for (std::size_t at = Hash(trigram);; at = (at + 1) & m_mask) {
            const std::uint64_t e = m_table[at];
            if (e >> 32 == key) return static_cast<std::uint32_t>(e);
            if (e == 0) {
                const auto slot = static_cast<std::uint32_t>(Keys.size());
                // A new trigram gets the next slot number, and the three per-slot vectors grow
                // together so that they stay indexed by slot.
                m_table[at] = (key << 32) | slot;
                Keys.push_back(trigram);
                Last.push_back(0);
                Count.push_back(0);
                // The table doubles once more than half of it is used, which keeps probe chains
                // short and guarantees a free entry is always found.
                if (Keys.size() * 2 > m_table.size()) Grow();
                return slot;
            }
        }
    }

    std::vector<std::uint32_t> Keys;  // the trigram of each slot
    std::vector<std::uint32_t> Last;  // the mark of the block that last listed it
    std::vector<std::uint32_t> Count; // how many blocks list it

private:
    [[nodiscard]] std::size_t Hash(std::uint32_t trigram) const
    {
        // The 32-bit product wraps, and its top bits choose the entry. With 4096 entries the shift
        // is 20, keeping 12 bits; each doubling lowers the shift by one to keep one more bit.
        return static_cast<std::size_t>((trigram * 0x9E3779B1U) >> m_shift) & m_mask;
    }
    void Grow()
    {
        // Every old entry is placed again by its stored key. Keys are distinct, so the first free
        // entry is taken without comparing keys.
        std::vector<std::uint64_t> old(m_table.size() * 2, 0);
        old.swap(m_table);
        m_mask = m_table.size() - 1;
        --m_shift;
        for (const std::uint64_t e : old)
            if (e != 0)
                for (std::size_t at = Hash(static_cast<std::uint32_t>((e >> 32) - 1));;
                     at = (at + 1) & m_mask)
                    if (m_table[at] == 0) {
                        m_table[at] = e;
                        break;
                    }
    }

    // The table starts with 4096 entries; the mask and shift below match that size.
    std::vector<std::uint64_t> m_table = std::vector<std::uint64_t>(std::size_t{1} << 12, 0);
    std::size_t m_mask = (std::size_t{1} << 12) - 1;
    unsigned m_shift = 32 - 12;
};

// A checksum that reads eight bytes a step: enough to catch truncation and damage, fast enough to
// check a large index on every open.
std::uint64_t Checksum(std::string_view bytes, std::uint64_t seed)
{
    // Words are read with memcpy, so unaligned input is accepted and the sum follows the machine's
    // byte order.
    std::uint64_t h = seed ^ 0x9E3779B97F4A7C15ULL;
    std::size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        std::uint64_t w;
        std::memcpy(&w, bytes.data() + i, 8);
        h = (h ^ w) * 0xFF51AFD7ED558CCDULL;
        h ^= h >> 29;
    }
    // Trailing bytes that do not fill a whole word are mixed in one at a time.
    for (; i < bytes.size(); ++i)
        h = (h ^ static_cast<unsigned char>(bytes[i])) * 0x100000001B3ULL;
    h ^= bytes.size();
    h *= 0xC4CEB9FE1A85EC53ULL;
    return h ^ (h >> 32);
}

std::uint64_t FileChecksum(std::string_view file)
{
    // The header up to the first checksum word seeds the sum of everything after the header. The
    // two checksum words are left out, since they cannot cover themselves.
    return Checksum(file.substr(kIndexHeaderSize), Checksum(file.substr(0, kChecksumAt), 0));
}

std::uint64_t WordAt(std::string_view file, std::size_t word)
{
    std::uint64_t v;
    // Word n sits at byte 8n; the caller must already know the view is long enough to hold it.
    std::memcpy(&v, file.data() + word * 8, 8);
    return v;
}

std::size_t Padded(std::size_t n)
{
    // Rounds up to a multiple of eight: 13 gives 16, and 16 stays 16. Every section starts
    // 8-aligned this way, so the reader can point typed arrays straight into the file.
    return (n + 7) & ~std::size_t{7};
}

// The text a mask is matched against: groups and disks are looked for by caption.
std::string_view MatchTextOf(const TFileObject& o)
{
    return (o.Kind == okGroup || o.Kind == okDisk) ? ObjectCaption(o) : o.Name();
}

template <typename T>
void Append(std::string& out, const std::vector<T>& values)
{
    // The values are copied in their memory layout, then zero-padded up to the next multiple of
    // eight bytes.
    out.append(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(T));
    out.resize(Padded(out.size()), '\0');
}

char* PutVarint(char* out, std::uint32_t v)
{
    // Each byte holds seven bits, lowest first, with the top bit set on every byte except the
    // last: 300 becomes 0xAC 0x02. A 32-bit value needs at most five bytes.
    while (v >= 0x80) {
        *out++ = static_cast<char>((v & 0x7F) | 0x80);
        v >>= 7;
    }
    *out++ = static_cast<char>(v);
    return out;
}

} // namespace

std::string BuildCatalogIndex(const TFileObject& root, const TFileStamp& catalog)
{
    // One walk in the search's order (the root, then depth first with children in order) reads
    // each object once.
    std::string names;
    std::vector<std::uint32_t> nameOffsets;
    std::vector<std::uint32_t> sizes;
    std::vector<std::uint16_t> parentGaps;
    std::vector<std::uint32_t> sizeExceptionIds, parentExceptionIds, parentExceptions;
    std::vector<std::int64_t> sizeExceptions;
    std::vector<double> dates;
    std::vector<std::uint8_t> metaCodes;
    std::vector<std::uint32_t> metaTable, metaExceptionIds, metaExceptions;
    std::unordered_map<std::uint32_t, std::uint8_t> metaCodeOf;
    std::vector<std::uint32_t> captionIds, captionOffsets{0};
    std::string captionText;
    std::int64_t total = 0;
    // Adds one object under the next id and records each of its columns. Ids follow the walk, so
    // every parent's id is smaller than its children's.
    const auto add = [&](const TFileObject& o, std::uint32_t parent) {
        const auto i = static_cast<std::uint32_t>(nameOffsets.size());
        const std::string_view text = MatchTextOf(o);
        nameOffsets.push_back(static_cast<std::uint32_t>(names.size()));
        names.append(text);
        // A caption is stored only when it differs from the match text. Captions are added in id
        // order, so captionIds stays sorted for the reader's binary search.
        if (const std::string_view caption = ObjectCaption(o); caption != text) {
            captionIds.push_back(i);
            captionText.append(caption);
            captionOffsets.push_back(static_cast<std::uint32_t>(captionText.size()));
        }
        // Negative sizes, and sizes of UINT32_MAX or more, get the mark plus an exception entry.
        // An object of 5000000000 bytes stores the mark here and its real size in sizeExceptions.
        if (o.Size >= 0 && o.Size < kLargeSize) {
            sizes.push_back(static_cast<std::uint32_t>(o.Size));
        } else {
            sizes.push_back(kLargeSize);
            sizeExceptionIds.push_back(i);
            sizeExceptions.push_back(o.Size);
        }
        // The root is added with itself as parent, which gives gap 0. Every other object comes
        // after its parent, so its gap is at least 1. A gap of 65535 or more is stored as a far
        // parent, with the parent's id kept in the exceptions.
        if (const std::uint32_t gap = i - parent; gap < kFarParent) {
            parentGaps.push_back(static_cast<std::uint16_t>(gap));
        } else {
            parentGaps.push_back(kFarParent);
            parentExceptionIds.push_back(i);
            parentExceptions.push_back(parent);
        }
        dates.push_back(o.Date);
        const std::uint32_t meta = std::uint32_t{o.Kind} | (std::uint32_t{o.Attributes} << 8) |
                                   (o.InArchive ? kInArchiveBit : 0) |
                                   (!o.Comment().empty() || !o.Info().empty() ? kHasTextsBit : 0);
        // Neighbouring objects often share the same kind and attributes, so the previous code is
        // tried before the map is searched.
        if (metaCodes.empty() || metaTable[metaCodes.back()] != meta) { // mostly the previous one
            auto it = metaCodeOf.find(meta);
            // Table values get codes 0 to 254. Once 255 values are taken, any further new value is
            // stored as an exception under the mark.
            if (it == metaCodeOf.end() && metaTable.size() < kOtherMeta) {
                it = metaCodeOf.emplace(meta, static_cast<std::uint8_t>(metaTable.size())).first;
                metaTable.push_back(meta);
            }
            if (it == metaCodeOf.end()) {
                metaCodes.push_back(kOtherMeta);
                metaExceptionIds.push_back(i);
                metaExceptions.push_back(meta);
            } else {
                metaCodes.push_back(it->second);
            }
        } else {
            metaCodes.push_back(metaCodes.back());
        }
        // The total adds up files and archives that are not inside an archive; the root is never
        // counted.
        if (i > 0 && !o.InArchive && (o.Kind == okFile || o.Kind == okArchive)) total += o.Size;
        return i;
    };
    {
        // An explicit stack replaces recursion, so a deep tree cannot exhaust the call stack. Each
        // frame keeps the list being walked, its owner's id and the next child to add.
        struct TFrame {
            const TObjectList* Children;
            std::uint32_t Id;
            std::size_t Next;
        };
        add(root, 0);
        std::vector<TFrame> stack;
        if (root.Children) stack.push_back({root.Children.get(), 0, 0});
        while (!stack.empty()) {
            TFrame& f = stack.back();
            if (f.Next >= f.Children->size()) {
                stack.pop_back();
                continue;
            }
            // A child is added before its own children are pushed, so the walk visits the root
            // first and then goes depth first, with children in order.
            const TFileObject* child = (*f.Children)[f.Next++];
            const std::uint32_t id = add(*child, f.Id);
            if (child->Children) stack.push_back({child->Children.get(), id, 0});
        }
    }
    const std::size_t count = nameOffsets.size();
    // A closing offset lets every name's length be taken as the difference of two neighbouring
    // offsets, the last name included.
    nameOffsets.push_back(static_cast<std::uint32_t>(names.size()));
    const std::size_t blockCount = (count + kBlockObjects - 1) / kBlockObjects;
    std::vector<std::uint32_t> blockNames(blockCount + 1), longNameIds, longNames;
    std::vector<std::uint8_t> nameLengths(count);
    for (std::size_t i = 0; i < count; ++i) {
        // Block b holds ids 16b to 16b+15, and its names start at its first id's offset. For
        // example, id 37 is in block 2, whose names start at id 32's offset.
        if (i % kBlockObjects == 0) blockNames[i / kBlockObjects] = nameOffsets[i];
        const std::uint32_t length = nameOffsets[i + 1] - nameOffsets[i];
        // Lengths of 255 bytes or more go to the exception lists, in id order.
        if (length < kLongName) {
            nameLengths[i] = static_cast<std::uint8_t>(length);
        } else {
            nameLengths[i] = kLongName;
            longNameIds.push_back(static_cast<std::uint32_t>(i));
            longNames.push_back(length);
        }
    }
    // The extra entry closes the last block at the end of all names.
    blockNames[blockCount] = nameOffsets[count];

    // The posting lists: every (trigram, block) pair, ordered by trigram and then block. Block
    // after block, each trigram is numbered where it is first met in the catalog and listed once
    // for the block.
    const std::size_t blocks = (count + kBlockObjects - 1) / kBlockObjects;
    TTrigramSlots slots;
    std::vector<std::uint32_t> flat; // the slots each block lists, block after block
    std::vector<std::uint32_t> flatEnd(blocks + 1, 0);
    flat.reserve(names.size() / 2);
    for (std::size_t b = 0; b < blocks; ++b) {
        // Marks start at 1, so a slot never listed yet (mark 0) does not look as if block 0 listed
        // it.
        const auto mark = static_cast<std::uint32_t>(b + 1);
        // Id 0 is never indexed, since the root is never a search hit. Names shorter than three
        // bytes contribute no trigram.
        for (std::size_t i = std::max<std::size_t>(1, b * kBlockObjects),
                         last = std::min(count, (b + 1) * kBlockObjects);
             i < last; ++i) {
            const char* p = names.data() + nameOffsets[i];
            const std::size_t size = nameOffsets[i + 1] - nameOffsets[i];
            for (std::size_t k = 0; k + 3 <= size; ++k) {
                const std::uint32_t slot = slots.SlotOf(TrigramAt(p + k));
                // A trigram that appears several times in one block is listed for that block only
                // once.
                if (slots.Last[slot] != mark) {
                    slots.Last[slot] = mark;
                    ++slots.Count[slot];
                    flat.push_back(slot);
                }
            }
        }
        flatEnd[b + 1] = static_cast<std::uint32_t>(flat.size());
    }
    // The slots in trigram order give each list's place; the blocks then arrive in ascending order.
    std::vector<std::uint32_t> order(slots.Keys.size());
    // order holds slot numbers, which are sorted below by their trigram.
    for (std::uint32_t k = 0; k < order.size(); ++k)
        order[k] = k;
    std::sort(order.begin(), order.end(),
              [&](std::uint32_t x, std::uint32_t y) { return slots.Keys[x] < slots.Keys[y]; });
    std::vector<std::uint32_t> keys(order.size()), ends(order.size()), start(order.size());
    std::uint32_t running = 0;
    // start holds each slot's first place in placed, and ends the end of each key's list. Example:
    // counts 2 and 3 for the first two keys give places 0 to 1 and 2 to 4.
    for (std::size_t k = 0; k < order.size(); ++k) {
        keys[k] = slots.Keys[order[k]];
        start[order[k]] = running;
        running += slots.Count[order[k]];
        ends[k] = running;
    }
    std::vector<std::uint32_t> placed(flat.size()); // the blocks of each key's list, lists in key order
    // Walking blocks in ascending order and filling each slot's next place leaves every list's
    // blocks ascending, with no further sort needed.
    for (std::size_t b = 0; b < blocks; ++b)
        for (std::uint32_t k = flatEnd[b]; k < flatEnd[b + 1]; ++k)
            placed[start[flat[k]]++] = static_cast<std::uint32_t>(b);
    // Five bytes per entry is the most a 32-bit varint takes, so writing never outgrows the
    // buffer; it is cut to the bytes actually used afterwards.
    std::string postings(placed.size() * 5, '\0');
    char* write = postings.data();
    std::vector<std::uint64_t> postingOffsets;
    postingOffsets.reserve(keys.size() + 1);
    std::uint32_t begin = 0;
    for (std::size_t k = 0; k < keys.size(); ++k) {
        postingOffsets.push_back(static_cast<std::uint64_t>(write - postings.data()));
        // Block b is coded as b + 1, so that every delta is at least 1.
        std::uint32_t previous = 0;
        for (std::uint32_t at = begin; at < ends[k]; ++at) {
            // Example: a trigram found in blocks 0, 3 and 4 is coded as 1, 4 and 5 and written as
            // the deltas 1, 3 and 1.
            write = PutVarint(write, placed[at] + 1 - previous);
            previous = placed[at] + 1;
        }
        begin = ends[k];
    }
    postings.resize(static_cast<std::size_t>(write - postings.data()));
    // One more offset closes the last list, so list t spans offsets t to t+1.
    postingOffsets.push_back(postings.size());

    std::string out(kIndexHeaderSize, '\0');
    // Reserved whole, so that the sections are copied in once.
    const auto bytesOf = [](const auto& v) { return Padded(v.size() * sizeof(v[0])); };
    out.reserve(kIndexHeaderSize + bytesOf(dates) + bytesOf(sizeExceptions) + bytesOf(postingOffsets) +
                bytesOf(sizes) + bytesOf(sizeExceptionIds) + bytesOf(parentGaps) +
                bytesOf(parentExceptionIds) + bytesOf(parentExceptions) + bytesOf(blockNames) +
                bytesOf(nameLengths) + bytesOf(longNameIds) + bytesOf(longNames) + bytesOf(metaCodes) +
                bytesOf(metaTable) + bytesOf(metaExceptionIds) + bytesOf(metaExceptions) + bytesOf(keys) +
                bytesOf(captionIds) + bytesOf(captionOffsets) + bytesOf(names) + bytesOf(postings) +
                bytesOf(captionText));
    std::memcpy(out.data(), kIndexMagic, 8);
    const auto put = [&out](std::size_t word, std::uint64_t v) { std::memcpy(out.data() + word * 8, &v, 8); };
    put(hwVersion, kIndexVersion);
    put(hwDevice, catalog.Device);
    put(hwInode, catalog.Inode);
    put(hwSize, static_cast<std::uint64_t>(catalog.Size));
    put(hwModified, static_cast<std::uint64_t>(catalog.ModifiedNs));
    put(hwCount, count);
    put(hwTrigrams, keys.size());
    put(hwCaptions, captionIds.size());
    put(hwNamesSize, names.size());
    put(hwPostingsSize, postings.size());
    put(hwCaptionTextSize, captionText.size());
    put(hwTotalSize, static_cast<std::uint64_t>(total));
    put(hwSizeExceptions, sizeExceptionIds.size());
    put(hwParentExceptions, parentExceptionIds.size());
    put(hwMetaTable, metaTable.size());
    put(hwMetaExceptions, metaExceptionIds.size());
    put(hwLongNames, longNameIds.size());
    // The sections must follow exactly the order in which Check takes them. The padding after each
    // one keeps the next one 8-aligned.
    Append(out, dates);
    Append(out, sizeExceptions);
    Append(out, postingOffsets);
    Append(out, sizes);
    Append(out, sizeExceptionIds);
    Append(out, parentGaps);
    Append(out, parentExceptionIds);
    Append(out, parentExceptions);
    Append(out, blockNames);
    Append(out, longNameIds);
    Append(out, longNames);
    Append(out, nameLengths);
    Append(out, metaTable);
    Append(out, metaExceptionIds);
    Append(out, metaExceptions);
    Append(out, metaCodes);
    Append(out, keys);
    Append(out, captionIds);
    Append(out, captionOffsets);
    out += names;
    out.resize(Padded(out.size()), '\0');
    out += postings;
    out.resize(Padded(out.size()), '\0');
    out += captionText;
    out.resize(Padded(out.size()), '\0');
    // The file size must be in place before the full checksum, which covers it.
    put(hwFileSize, out.size());
    put(hwChecksum, FileChecksum(out));
    // The header checksum covers words 0 to 19, the full checksum included, so it has to be
    // computed last.
    put(hwHeaderChecksum, Checksum(std::string_view(out).substr(0, kHeaderChecksumAt), 0));
    return out;
}

Status WriteCatalogIndex(const std::string& path, const TFileObject& root, const TFileStamp& catalog)
{
    return WriteFileAtomically(path, BuildCatalogIndex(root, catalog));
}

TCatalogIndex::~TCatalogIndex()
{
    // Only an index mapped by Open has memory to release here.
    if (m_map) ::munmap(m_map, m_mapSize);
}

Status TCatalogIndex::Open(const std::string& path)
{
    // Any previous mapping is released first, so one object can open several files in turn.
    if (m_map) ::munmap(m_map, m_mapSize);
    m_map = nullptr;
    m_bytes = {};
    std::string reason;
    const int fd = OpenRegularFileForReading(path, reason);
    if (fd < 0) return Status::Fail(reason);
    struct stat st {};
    // A file shorter than the header cannot be an index; a failed fstat is treated the same way.
    if (::fstat(fd, &st) != 0 || st.st_size < static_cast<off_t>(kIndexHeaderSize)) {
        ::close(fd);
        return Status::Fail("the index '" + path + "' is truncated");
    }
    // A private read-only mapping. The descriptor can be closed at once, because the mapping stays
    // until munmap. A mapping starts on a page boundary, so it passes Check's alignment test.
    void* map = ::mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd);
    if (map == MAP_FAILED) return Status::Fail("cannot map the index '" + path + "'");
    m_map = map;
    m_mapSize = static_cast<std::size_t>(st.st_size);
    m_bytes = std::string_view(static_cast<const char*>(map), m_mapSize);
    Status s = Check();
    // A mapping that fails Check stays in m_map and is released by the next Open or by the
    // destructor.
    if (!s) return Status::Fail("the index '" + path + "' is not usable: " + s.message());
    return s;
}

Status ReadIndexStamp(const std::string& path, TFileStamp& catalog)
{
    std::string reason;
    const int fd = OpenRegularFileForReading(path, reason);
    if (fd < 0) return Status::Fail(reason);
    char header[kIndexHeaderSize];
    struct stat st {};
    // Only the 168 header bytes are read, never the sections, so reading the stamp of a large
    // index stays cheap.
    const bool read = ::fstat(fd, &st) == 0 && ::pread(fd, header, sizeof header, 0) == sizeof header;
    ::close(fd);
    const std::string_view h(header, read ? sizeof header : 0);
    // The header checksum and the file size are checked, but not the full checksum. A short read
    // leaves h empty, and because !read is tested first, no word is ever read from it.
    if (!read || std::memcmp(header, kIndexMagic, 8) != 0 || WordAt(h, hwVersion) != kIndexVersion ||
        WordAt(h, hwHeaderChecksum) != Checksum(h.substr(0, kHeaderChecksumAt), 0) ||
        WordAt(h, hwFileSize) != static_cast<std::uint64_t>(st.st_size))
        return Status::Fail("the index '" + path + "' is not usable");
    catalog = {true, WordAt(h, hwDevice), WordAt(h, hwInode), static_cast<std::int64_t>(WordAt(h, hwSize)),
               static_cast<std::int64_t>(WordAt(h, hwModified))};
    return Status::Ok();
}

Status TCatalogIndex::OpenBytes(std::string_view bytes)
{
    // The view is stored without a copy. The caller must keep the bytes alive while the index is
    // used, and they must start on an 8-byte boundary or Check refuses them.
    m_bytes = bytes;
    return Check();
}

Status TCatalogIndex::Check()
{
    const std::string_view f = m_bytes;
    // The tests run from cheapest to costliest: magic, version and size need only the header,
    // while the checksum reads every byte.
    if (f.size() < kIndexHeaderSize || std::memcmp(f.data(), kIndexMagic, 8) != 0)
        return Status::Fail("not an index");
    if (WordAt(f, hwVersion) != kIndexVersion) return Status::Fail("another version");
    if (WordAt(f, hwFileSize) != f.size()) return Status::Fail("truncated");
    // Sections are read through typed pointers, so the start must be 8-aligned for the doubles and
    // the 64-bit words.
    if (reinterpret_cast<std::uintptr_t>(f.data()) % 8 != 0) return Status::Fail("misaligned");
    if (WordAt(f, hwChecksum) != FileChecksum(f) ||
        WordAt(f, hwHeaderChecksum) != Checksum(f.substr(0, kHeaderChecksumAt), 0))
        return Status::Fail("checksum mismatch");
    const std::uint64_t count = WordAt(f, hwCount), trigrams = WordAt(f, hwTrigrams),
                        captions = WordAt(f, hwCaptions), largeSizes = WordAt(f, hwSizeExceptions),
                        farParents = WordAt(f, hwParentExceptions);
    // The count is at least 1, since the root is always present, and stays below UINT32_MAX so
    // that ids fit in 32 bits. Trigram keys have 24 bits, so at most 2^24 of them can be distinct.
    if (count == 0 || count >= UINT32_MAX || trigrams > (1U << 24) || captions > count ||
        largeSizes > count || farParents > count)
        return Status::Fail("bad counts");
    // The exception counts are set before the sections are taken, because the accessors' binary
    // searches depend on them.
    m_sizeExceptionCount = static_cast<std::uint32_t>(largeSizes);
    m_parentExceptionCount = static_cast<std::uint32_t>(farParents);
    m_catalog = {true, WordAt(f, hwDevice), WordAt(f, hwInode), static_cast<std::int64_t>(WordAt(f, hwSize)),
                 static_cast<std::int64_t>(WordAt(f, hwModified))};
    m_count = static_cast<std::uint32_t>(count);
    m_trigrams = static_cast<std::uint32_t>(trigrams);
    m_captions = static_cast<std::uint32_t>(captions);
    std::size_t at = kIndexHeaderSize;
    bool fits = true;
    // Returns where the next section starts and moves past it, padded. A section larger than what
    // remains sets fits to false and gives nullptr; later calls continue harmlessly because at is
    // clamped to the end. No pointer is used until fits has been tested.
    const auto take = [&](std::uint64_t bytes) -> const char* {
        const char* p = f.data() + at;
        if (bytes > f.size() - at) {
            fits = false;
            return nullptr;
        }
        at = std::min(f.size(), at + Padded(bytes));
        return p;
    };
    m_dates = reinterpret_cast<const double*>(take(count * 8));
    m_sizeExceptions = reinterpret_cast<const std::int64_t*>(take(largeSizes * 8));
    m_postingOffsets = reinterpret_cast<const std::uint64_t*>(take((trigrams + 1) * 8));
    m_sizes = reinterpret_cast<const std::uint32_t*>(take(count * 4));
    m_sizeExceptionIds = reinterpret_cast<const std::uint32_t*>(take(largeSizes * 4));
    m_parentGaps = reinterpret_cast<const std::uint16_t*>(take(count * 2));
    m_parentExceptionIds = reinterpret_cast<const std::uint32_t*>(take(farParents * 4));
    m_parentExceptions = reinterpret_cast<const std::uint32_t*>(take(farParents * 4));
    const std::uint64_t longNames = WordAt(f, hwLongNames);
    // There cannot be more long names than objects.
    if (longNames > count) return Status::Fail("bad counts");
    m_longNameCount = static_cast<std::uint32_t>(longNames);
    const std::uint64_t blocks = (count + kBlockObjects - 1) / kBlockObjects;
    m_blockNames = reinterpret_cast<const std::uint32_t*>(take((blocks + 1) * 4));
    m_longNameIds = reinterpret_cast<const std::uint32_t*>(take(longNames * 4));
    m_longNames = reinterpret_cast<const std::uint32_t*>(take(longNames * 4));
    m_nameLengths = reinterpret_cast<const std::uint8_t*>(take(count));
    const std::uint64_t metaValues = WordAt(f, hwMetaTable), otherMetas = WordAt(f, hwMetaExceptions);
    // The table holds at most 255 values, codes 0 to 254, because 255 is the mark.
    if (metaValues > kOtherMeta || otherMetas > count) return Status::Fail("bad counts");
    m_metaTableSize = static_cast<std::uint32_t>(metaValues);
    m_metaExceptionCount = static_cast<std::uint32_t>(otherMetas);
    m_metaTable = reinterpret_cast<const std::uint32_t*>(take(metaValues * 4));
    m_metaExceptionIds = reinterpret_cast<const std::uint32_t*>(take(otherMetas * 4));
    m_metaExceptions = reinterpret_cast<const std::uint32_t*>(take(otherMetas * 4));
    m_metaCodes = reinterpret_cast<const std::uint8_t*>(take(count));
    m_trigramKeys = reinterpret_cast<const std::uint32_t*>(take(trigrams * 4));
    m_captionIds = reinterpret_cast<const std::uint32_t*>(take(captions * 4));
    m_captionOffsets = reinterpret_cast<const std::uint32_t*>(take((captions + 1) * 4));
    m_namesSize = WordAt(f, hwNamesSize);
    m_names = take(m_namesSize);
    m_postingsSize = WordAt(f, hwPostingsSize);
    m_postings = reinterpret_cast<const std::uint8_t*>(take(m_postingsSize));
    m_captionTextSize = WordAt(f, hwCaptionTextSize);
    m_captionText = take(m_captionTextSize);
    if (!fits) return Status::Fail("sections out of bounds");
    // The checksum catches damage; these catch a file made to look like an index.
    // Every mark has its exception, in order, and every parent comes before its child.
    std::uint32_t largeAt = 0, farAt = 0, otherAt = 0, longAt = 0;
    // One pass over all objects proves that each mark has its exception, in id order. This is what
    // lets the accessors' binary searches always find the id.
    for (std::uint32_t i = 0; i < m_count; ++i) {
        if (m_nameLengths[i] == kLongName && (longAt == longNames || m_longNameIds[longAt++] != i))
            return Status::Fail("bad names");
        if (m_sizes[i] == kLargeSize && (largeAt == largeSizes || m_sizeExceptionIds[largeAt++] != i))
            return Status::Fail("bad sizes");
        // A table code must lie inside the table, and the mark needs its exception.
        if (m_metaCodes[i] == kOtherMeta
                ? (otherAt == m_metaExceptionCount || m_metaExceptionIds[otherAt++] != i)
                : m_metaCodes[i] >= m_metaTableSize)
            return Status::Fail("bad kinds");
        if (m_parentGaps[i] == kFarParent) {
            // A far parent must come before its child, and a near gap must lie between 1 and the
            // id. Every walk through Parent therefore descends to 0 and ends.
            if (farAt == farParents || m_parentExceptionIds[farAt] != i || m_parentExceptions[farAt] >= i)
                return Status::Fail("bad parents");
            ++farAt;
        } else if (i > 0 && (m_parentGaps[i] == 0 || m_parentGaps[i] > i)) {
            return Status::Fail("bad parents");
        }
    }
    // An exception left unconsumed would belong to no marked object.
    if (largeAt != largeSizes || farAt != farParents || otherAt != m_metaExceptionCount)
        return Status::Fail("bad exceptions");
    if (longAt != longNames) return Status::Fail("bad exceptions");
    // Each block's names end where the next block's start, and the last where the names end.
    if (m_blockNames[0] != 0 || m_blockNames[blocks] != m_namesSize) return Status::Fail("bad names");
    // Summing each block's name lengths proves that MatchText never reads outside the names
    // section.
    for (std::uint32_t b = 0; b < blocks; ++b) {
        std::uint64_t end = m_blockNames[b];
        for (std::uint32_t i = b * kBlockObjects,
                           last = std::min<std::uint32_t>(m_count, (b + 1) * kBlockObjects);
             i < last; ++i)
            end += NameLength(i);
        if (end != m_blockNames[b + 1]) return Status::Fail("bad names");
    }
    // Keys must be strictly ascending for the binary searches in Postings and CandidatesOf.
    // Offsets must never decrease, and the last one must sit at the end of the postings.
    for (std::uint32_t t = 0; t < m_trigrams; ++t)
        if (m_postingOffsets[t] > m_postingOffsets[t + 1] ||
            (t > 0 && m_trigramKeys[t - 1] >= m_trigramKeys[t]))
            return Status::Fail("bad trigram table");
    if (m_postingOffsets[m_trigrams] != m_postingsSize) return Status::Fail("bad postings");
    // Caption ids must be ascending and below the count, and the offsets must run in order from 0
    // to the text size, so Caption always reads inside the caption text.
    for (std::uint32_t c = 0; c < m_captions; ++c)
        if (m_captionOffsets[c] > m_captionOffsets[c + 1] || m_captionIds[c] >= m_count ||
            (c > 0 && m_captionIds[c - 1] >= m_captionIds[c]))
            return Status::Fail("bad captions");
    if (m_captionOffsets[0] != 0 || m_captionOffsets[m_captions] != m_captionTextSize)
        return Status::Fail("bad captions");
    return Status::Ok();
}

std::int64_t TCatalogIndex::TotalSize() const
{
    // The total computed by BuildCatalogIndex, read straight from its header word.
    return static_cast<std::int64_t>(WordAt(m_bytes, hwTotalSize));
}

std::uint32_t TCatalogIndex::NameLength(std::uint32_t id) const
{
    // Check has guaranteed that every mark has its id in the long-name list.
    if (m_nameLengths[id] != kLongName) return m_nameLengths[id];
    const std::uint32_t* end = m_longNameIds + m_longNameCount;
    return m_longNames[std::lower_bound(m_longNameIds, end, id) - m_longNameIds];
}

std::string_view TCatalogIndex::MatchText(std::uint32_t id) const
{
    // A name starts at its block's offset plus the lengths of the names before it in that block,
    // at most 15 of them. Id 37 adds the lengths of ids 32 to 36 to block 2's start.
    const std::uint32_t first = id - id % kBlockObjects;
    std::size_t at = m_blockNames[id / kBlockObjects];
    for (std::uint32_t i = first; i < id; ++i)
        at += NameLength(i);
    return {m_names + at, NameLength(id)};
}

std::string_view TCatalogIndex::Caption(std::uint32_t id) const
{
    // An id without a stored caption uses its match text, which is then the same as its caption.
    const std::uint32_t* end = m_captionIds + m_captions;
    const std::uint32_t* it = std::lower_bound(m_captionIds, end, id);
    if (it != end && *it == id) {
        const auto c = static_cast<std::size_t>(it - m_captionIds);
        return {m_captionText + m_captionOffsets[c], m_captionOffsets[c + 1] - m_captionOffsets[c]};
    }
    return MatchText(id);
}

std::uint32_t TCatalogIndex::Meta(std::uint32_t id) const
{
    // A table code reads the table; the mark means the value sits in the exceptions and is found
    // by binary search.
    if (m_metaCodes[id] != kOtherMeta) return m_metaTable[m_metaCodes[id]];
    const std::uint32_t* end = m_metaExceptionIds + m_metaExceptionCount;
    return m_metaExceptions[std::lower_bound(m_metaExceptionIds, end, id) - m_metaExceptionIds];
}

std::int64_t TCatalogIndex::Size(std::uint32_t id) const
{
    // Sizes below the mark are stored directly; a marked size is looked up in the exceptions by
    // id.
    if (m_sizes[id] != kLargeSize) return m_sizes[id];
    const std::uint32_t* end = m_sizeExceptionIds + m_sizeExceptionCount;
    return m_sizeExceptions[std::lower_bound(m_sizeExceptionIds, end, id) - m_sizeExceptionIds];
}
double TCatalogIndex::Date(std::uint32_t id) const
{
    return m_dates[id];
}
TObjectKind TCatalogIndex::Kind(std::uint32_t id) const
{
    return static_cast<TObjectKind>(Meta(id) & 0xFF);
}
std::uint16_t TCatalogIndex::Attributes(std::uint32_t id) const
{
    return static_cast<std::uint16_t>(Meta(id) >> 8);
}
bool TCatalogIndex::InArchive(std::uint32_t id) const
{
    return (Meta(id) & kInArchiveBit) != 0;
}
bool TCatalogIndex::HasTexts(std::uint32_t id) const
{
    return (Meta(id) & kHasTextsBit) != 0;
}
std::uint32_t TCatalogIndex::Parent(std::uint32_t id) const
{
    // A near parent is the id minus its stored gap: id 40 with gap 3 has parent 37.
    if (m_parentGaps[id] != kFarParent) return id - m_parentGaps[id];
    const std::uint32_t* end = m_parentExceptionIds + m_parentExceptionCount;
    return m_parentExceptions[std::lower_bound(m_parentExceptionIds, end, id) - m_parentExceptionIds];
}

std::string TCatalogIndex::ContainerPath(std::uint32_t id) const
{
    // Joined as the search engine's walk joins it: a "\" unless the path is empty or ends in one.
    std::vector<std::uint32_t> chain;
    // The chain holds the ancestors below the root, innermost first, without the object itself. Id
    // 0 and children of the root give an empty chain, and so the root's caption alone.
    for (std::uint32_t p = id == 0 ? 0 : Parent(id); p != 0; p = Parent(p))
        chain.push_back(p);
    std::string path(Caption(0));
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        // Example: a root "My Catalog", with disk "D" and folder "F" above an object, gives "My
        // Catalog\D\F". A caption that already ends in "\" gets no second separator.
        if (!path.empty() && path.back() != '\\') path += '\\';
        path += Caption(*it);
    }
    return path;
}

std::vector<std::uint32_t> TCatalogIndex::Postings(std::uint32_t trigram) const
{
    std::vector<std::uint32_t> ids;
    const std::uint32_t* end = m_trigramKeys + m_trigrams;
    const std::uint32_t* it = std::lower_bound(m_trigramKeys, end, trigram);
    // A trigram absent from the table gives an empty list.
    if (it == end || *it != trigram) return ids;
    const auto t = static_cast<std::size_t>(it - m_trigramKeys);
    const std::uint8_t* p = m_postings + m_postingOffsets[t];
    const std::uint8_t* stop = m_postings + m_postingOffsets[t + 1];
    const std::uint32_t blocks = static_cast<std::uint32_t>((m_count + kBlockObjects - 1) / kBlockObjects);
    std::uint32_t value = 0;
    while (p < stop) {
        std::uint32_t delta = 0;
        // At most five bytes are read per value, and a list that runs out of bytes ends the value
        // where the bytes end.
        for (unsigned shift = 0; p < stop && shift < 35; shift += 7) {
            const std::uint8_t b = *p++;
            delta |= std::uint32_t{b & 0x7Fu} << shift;
            if (!(b & 0x80)) break;
        }
        // BuildCatalogIndex writes every delta as at least 1, so a delta of 0 marks a damaged
        // list, which is cut there.
        if (delta == 0) break; // damaged
        value += delta;
        // A block past the last one also means damage; the blocks decoded before it are kept.
        if (value > blocks) break; // damaged
        // Values are stored as block + 1, so the returned blocks come out ascending and counted
        // from 0.
        ids.push_back(value - 1);
    }
    return ids;
}

// The blocks whose names hold every trigram of the mask's literal parts: they hold every object
// the mask fits, as a pattern or as a text found in the name. False when the mask has no literal
// part of three bytes (every object is a candidate then).
bool TCatalogIndex::CandidatesOf(std::string_view mask, std::vector<std::uint32_t>& out) const
{
    // Past a "[" the pattern's sets decide what is literal; only what comes before one counts.
    mask = mask.substr(0, std::min(mask.size(), mask.find('[')));
    std::vector<std::uint32_t> grams;
    std::size_t runStart = 0;
    // The mask is split at "*" and "?" into literal runs, and only runs of three bytes or more
    // give trigrams. Example: "*report?24*" gives REP, EPO, POR and ORT from "report", while "24"
    // is too short. The extra pass at i == size closes the last run.
    for (std::size_t i = 0; i <= mask.size(); ++i) {
        if (i < mask.size() && mask[i] != '*' && mask[i] != '?') continue;
        for (std::size_t k = runStart; k + 3 <= i; ++k)
            grams.push_back(TrigramAt(mask.data() + k));
        runStart = i + 1;
    }
    // With no usable trigram, the caller must test every object.
    if (grams.empty()) return false;
    std::sort(grams.begin(), grams.end());
    grams.erase(std::unique(grams.begin(), grams.end()), grams.end());
    std::vector<std::pair<std::uint64_t, std::uint32_t>> bySize;
    for (const std::uint32_t g : grams) {
        const std::uint32_t* end = m_trigramKeys + m_trigrams;
        const std::uint32_t* it = std::lower_bound(m_trigramKeys, end, g);
        // A trigram found in no name means no block can hold a match, so the answer is an empty
        // list, still returned as true.
        if (it == end || *it != g) {
            out.clear();
            return true;
        }
        const auto t = static_cast<std::size_t>(it - m_trigramKeys);
        bySize.emplace_back(m_postingOffsets[t + 1] - m_postingOffsets[t], g);
    }
    // The lists are sorted by coded length, so the shortest is decoded first and the intersection
    // shrinks fastest; the loop stops once it is empty.
    std::sort(bySize.begin(), bySize.end());
    out = Postings(bySize.front().second);
    std::vector<std::uint32_t> kept;
    for (std::size_t k = 1; k < bySize.size() && !out.empty(); ++k) {
        const std::vector<std::uint32_t> other = Postings(bySize[k].second);
        kept.clear();
        std::set_intersection(out.begin(), out.end(), other.begin(), other.end(), std::back_inserter(kept));
        out.swap(kept);
    }
    return true;
}

TIndexAnswer TCatalogIndex::Search(const TIndexQuery& query,
                                   const std::function<bool(std::uint32_t)>& hit) const
{
    // Anything the index cannot judge sends the search back to the catalog: an invalid mask, a
    // date condition whose dates do not parse, or conditions that need the objects' texts, of
    // which the index keeps only the HasTexts flag.
    for (const std::string& mask : query.Params.Masks)
        if (!IsValidMask(mask)) return TIndexAnswer::NeedsCatalog;
    for (const TSearchCondition& c : query.Conditions)
        if (c.Kind == ckFileDate && (!ParseShortDate(c.DateFrom, query.ShortDateFormat) ||
                                     !ParseShortDate(c.DateTo, query.ShortDateFormat)))
            return TIndexAnswer::NeedsCatalog;
    const TConditionSet conditions(query.Conditions, query.Params.CombineWithOr, query.ShortDateFormat);
    if (conditions.NeedsTexts()) return TIndexAnswer::NeedsCatalog;
    const TMaskSet masks(query.Params.Masks);

    bool all = false;
    std::vector<std::uint32_t> candidates, one, merged;
    // Each mask's blocks are merged into a sorted union. A mask without a literal trigram makes
    // every object a candidate and ends the merge.
    for (const std::string& mask : query.Params.Masks) {
        if (!CandidatesOf(mask, one)) {
            all = true;
            break;
        }
        merged.clear();
        std::set_union(candidates.begin(), candidates.end(), one.begin(), one.end(),
                       std::back_inserter(merged));
        candidates.swap(merged);
    }
    // test gives true to go on, and false only when hit asks to stop; a rejected object always
    // lets the search go on.
    const auto test = [&](std::uint32_t id) {
        // Without recursion, only the root's direct children qualify.
        if (!query.Params.Recurse && Parent(id) != 0) return true;
        if ((query.Params.Kinds & KindBit(Kind(id))) == 0) return true;
        if (!masks.Matches(MatchText(id), nullptr)) return true;
        // A size and date check that cannot decide counts as a miss.
        const std::optional<bool> holds = conditions.HoldsForSizeAndDate(Size(id), m_dates[id], nullptr);
        if (!holds || !*holds) return true;
        return hit(id);
    };
    if (all) {
        // Id 0, the root, is never tested.
        for (std::uint32_t id = 1; id < m_count; ++id)
            if (!test(id)) break;
    } else {
        for (const std::uint32_t block : candidates) {
            // A block's ids run from 16b to 16b+15, cut at the count. Block 0 starts at id 1 to
            // skip the root.
            const auto first = static_cast<std::uint32_t>(std::max<std::size_t>(1, block * kBlockObjects));
            const auto last =
                static_cast<std::uint32_t>(std::min<std::size_t>(m_count, (block + 1) * kBlockObjects));
            for (std::uint32_t id = first; id < last; ++id)
                if (!test(id)) return TIndexAnswer::Answered;
        }
    }
    // The search is Answered even when hit stopped it early.
    return TIndexAnswer::Answered;
}

} // namespace dexorin
