/*
 * Lists the members of an uncompressed tar archive, read from a file or from memory, into an entry
 * placer. Both sources expose Size and Bytes, and TTarLister, templated on the source, walks the
 * archive one 512-byte header at a time. Step dispatches on the type byte: extension headers (long
 * names, pax records) fill a TPending that the next real entry consumes and clears, and Entry
 * places the member and moves past its data. A pointer from Bytes is only valid until the next
 * Bytes call, so each header's fields are read before any further read.
 */
#include "core/scan/archive/TarReader.h"

#include "core/scan/archive/RegularFile.h"
#include "core/util/Dates.h"
#include "core/util/FileIo.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace dexorin {

namespace {

constexpr std::uint64_t kBlock = 512;
// Bound that keeps the digit loops from overflowing int64: each loop checks the value against it
// before multiplying, so results stay just above 2^62 at most.
constexpr std::int64_t kMaxNumber = std::int64_t{1} << 62;

// Header field offsets and widths.
constexpr std::size_t kNameOffset = 0, kNameSize = 100;
constexpr std::size_t kSizeOffset = 124, kNumberSize = 12;
constexpr std::size_t kMtimeOffset = 136;
constexpr std::size_t kChecksumOffset = 148, kChecksumSize = 8;
constexpr std::size_t kTypeOffset = 156;
constexpr std::size_t kLinkNameOffset = 157, kLinkNameSize = 100;
constexpr std::size_t kMagicOffset = 257;
constexpr std::size_t kPrefixOffset = 345, kPrefixSize = 155, kStarPrefixSize = 131;
constexpr std::size_t kGnuIsExtendedOffset = 482, kGnuRealSizeOffset = 483;
constexpr std::size_t kSparseExtensionIsExtendedOffset = 504;

// An archive held in memory.
class TMemorySource {
public:
    explicit TMemorySource(std::string_view bytes) : m_bytes(bytes) {}
    [[nodiscard]] std::uint64_t Size() const { return m_bytes.size(); }
    // length bytes at offset, or nullptr when they are not all there.
    const unsigned char* Bytes(std::uint64_t offset, std::size_t length)
    {
        // Written as a subtraction so that offset + length cannot wrap around.
        if (offset > m_bytes.size() || length > m_bytes.size() - offset) return nullptr;
        return reinterpret_cast<const unsigned char*>(m_bytes.data() + offset);
    }

private:
    std::string_view m_bytes;
};

// A file read through one window that moves forward. Archives of small members keep many
// headers in one window, so listing costs a read call per window rather than per member; past a
// large member only a small window is read at the next header, so the members' data is not
// copied just to be skipped.
class TFileSource {
public:
    explicit TFileSource(int fd) : m_fd(fd)
    {
        struct stat st {};
        // A failed fstat or an empty file leaves the size at 0, so every request fails and nothing
        // is listed.
        if (fstat(fd, &st) == 0 && st.st_size > 0) m_size = static_cast<std::uint64_t>(st.st_size);
    }
    [[nodiscard]] std::uint64_t Size() const { return m_size; }
    const unsigned char* Bytes(std::uint64_t offset, std::size_t length)
    {
        if (offset > m_size || length > m_size - offset) return nullptr;
        const std::uint64_t windowEnd = m_windowOffset + m_windowLength;
        // Served straight from the current window when the whole range is already in it.
        if (offset >= m_windowOffset && offset + length <= windowEnd)
            return m_window.data() + (offset - m_windowOffset);
        // A read that starts within 64 KiB past the current window reads a full window ahead. A
        // far jump, such as to the header after a large member, reads only 4 KiB. The read is
        // never shorter than length and never goes past the file's end.
        const bool nearby = offset >= m_windowOffset && offset - windowEnd < kWindow;
        const std::size_t want = static_cast<std::size_t>(
            std::min<std::uint64_t>(std::max(length, nearby ? kWindow : kSmallWindow), m_size - offset));
        if (m_window.size() < want) m_window.resize(want);
        // The window moves to offset either way. A short read leaves it shorter than length, which
        // yields nullptr.
        const std::size_t got = ReadFullAt(m_fd, m_window.data(), want, offset).Bytes;
        m_windowOffset = offset;
        m_windowLength = got;
        return got >= length ? m_window.data() : nullptr;
    }

private:
    static constexpr std::size_t kWindow = 64 * 1024;
    static constexpr std::size_t kSmallWindow = 4 * 1024;
    int m_fd;
    std::uint64_t m_size = 0;
    std::vector<unsigned char> m_window;
    std::uint64_t m_windowOffset = 0;
    std::size_t m_windowLength = 0;
};

// A numeric field: octal text (leading blanks skipped, read up to a blank or zero byte) or GNU
// base-256 (first byte with the high bit set). Nothing when it is out of range.
std::optional<std::int64_t> ParseNumber(const unsigned char* field, std::size_t width)
{
    // Base-256 is marked by the high bit. The lead byte's remaining six bits and every following
    // byte are big-endian digits.
    if (field[0] & 0x80) {
        // Negative numbers (0xFF lead) are no valid size and no plausible time.
        if (field[0] & 0x40) return std::nullopt;
        std::uint64_t value = field[0] & 0x3F;
        for (std::size_t i = 1; i < width; ++i) {
            // Checked before the shift, so the result stays below 2^62 plus one byte.
            if (value > (static_cast<std::uint64_t>(kMaxNumber) >> 8)) return std::nullopt;
            value = (value << 8) | field[i];
        }
        return static_cast<std::int64_t>(value);
    }
    std::size_t i = 0;
    while (i < width && field[i] == ' ')
        ++i;
    std::int64_t value = 0;
    // Stops at the first non-octal byte, so a trailing blank or zero ends the number and an
    // all-blank field gives 0; "0000644 " gives 420.
    for (; i < width && field[i] >= '0' && field[i] <= '7'; ++i) {
        if (value > (kMaxNumber >> 3)) return std::nullopt;
        value = value * 8 + (field[i] - '0');
    }
    return value;
}

bool ValidChecksum(const unsigned char* header)
{
    const auto stored = ParseNumber(header + kChecksumOffset, kChecksumSize);
    if (!stored) return false;
    // Both the unsigned byte sum and the sum taken as signed char are accepted. The checksum field
    // itself counts as eight blanks.
    std::int64_t unsignedSum = 0;
    std::int64_t signedSum = 0;
    for (std::size_t i = 0; i < kBlock; ++i) {
        const bool inChecksum = i >= kChecksumOffset && i < kChecksumOffset + kChecksumSize;
        const unsigned char byte = inChecksum ? ' ' : header[i];
        unsignedSum += byte;
        signedSum += static_cast<signed char>(byte);
    }
    return *stored == unsignedSum || *stored == signedSum;
}

std::string_view FieldText(const unsigned char* field, std::size_t width)
{
    const auto* text = reinterpret_cast<const char*>(field);
    // A field that fills its whole width has no terminating zero; strnlen keeps the view inside
    // the field.
    return {text, strnlen(text, width)};
}

bool IsPosixUstar(const unsigned char* header)
{
    // The POSIX magic has a zero at byte 5 where the GNU magic has a blank, so a header matches at
    // most one of these two tests.
    return std::memcmp(header + kMagicOffset, "ustar\0", 6) == 0;
}

bool IsGnu(const unsigned char* header)
{
    return std::memcmp(header + kMagicOffset, "ustar  \0", 8) == 0;
}

std::uint64_t RoundToBlocks(std::int64_t size)
{
    // Rounds up to a multiple of 512 with a mask, which needs kBlock to be a power of two: 1 gives
    // 512, 512 gives 512, 0 gives 0.
    return (static_cast<std::uint64_t>(size) + kBlock - 1) & ~(kBlock - 1);
}

std::optional<std::int64_t> ParseDecimal(std::string_view text)
{
    // "-5" gives -5 and "1700000000.25" gives 1700000000. A lone '-', empty text, any other
    // non-digit, or a value past the bound gives nothing.
    bool negative = false;
    if (!text.empty() && text.front() == '-') {
        negative = true;
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    std::int64_t value = 0;
    for (const char c : text) {
        if (c == '.') break; // fractions of a second are dropped
        if (c < '0' || c > '9' || value > kMaxNumber / 10) return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return negative ? -value : value;
}

// What extension headers say about the header that follows them.
struct TPending {
    std::optional<std::string> LongName;
    std::optional<std::string> LongLink;
    std::optional<std::string> Path;
    std::optional<std::string> LinkPath;
    std::optional<std::int64_t> Size;
    std::optional<std::int64_t> Mtime;
    // Set from the pax GNU.sparse keys; when present, they override the entry's name and reported
    // size.
    std::optional<std::string> SparseName;
    std::optional<std::int64_t> SparseRealSize;
};

void ApplyPaxRecord(std::string_view key, std::string_view value, TPending& pending)
{
    // Each known key overwrites whatever an earlier record set, and unknown keys are ignored. A
    // size that is negative or not a number leaves its field unset.
    if (key == "path") {
        pending.Path = std::string(value);
    } else if (key == "linkpath") {
        pending.LinkPath = std::string(value);
    } else if (key == "size") {
        if (auto n = ParseDecimal(value); n && *n >= 0) pending.Size = n;
    } else if (key == "mtime") {
        if (auto n = ParseDecimal(value)) pending.Mtime = n;
    } else if (key == "GNU.sparse.name") {
        pending.SparseName = std::string(value);
    } else if (key == "GNU.sparse.realsize" || key == "GNU.sparse.size") {
        if (auto n = ParseDecimal(value); n && *n >= 0) pending.SparseRealSize = n;
    }
}

// Records "<length> <key>=<value>\n"; a malformed record ends the parse.
void ParsePaxRecords(std::string_view data, TPending& pending)
{
    while (!data.empty()) {
        std::size_t digits = 0;
        std::size_t length = 0;
        // Accumulation stops once length exceeds the data, so a long run of digits cannot
        // overflow; the checks below then reject the record.
        while (digits < data.size() && data[digits] >= '0' && data[digits] <= '9' && length <= data.size()) {
            length = length * 10 + static_cast<std::size_t>(data[digits] - '0');
            ++digits;
        }
        // The length covers the whole record, digits and newline included. In "12 path=a/b\n",
        // digits is 2, length is 12, and the record text is the 8 bytes "path=a/b".
        if (digits == 0 || digits >= data.size() || data[digits] != ' ' || length <= digits + 1 ||
            length > data.size() || data[length - 1] != '\n')
            return;
        const std::string_view record = data.substr(digits + 1, length - digits - 2);
        const std::size_t equals = record.find('=');
        // A record without '=' is skipped, but parsing goes on with the next one.
        if (equals != std::string_view::npos)
            ApplyPaxRecord(record.substr(0, equals), record.substr(equals + 1), pending);
        data.remove_prefix(length);
    }
}

// The member name of a header without extension records: the name field, behind the ustar prefix.
void HeaderName(const unsigned char* header, std::string& out)
{
    const std::string_view name = FieldText(header + kNameOffset, kNameSize);
    out.clear();
    if (IsPosixUstar(header)) {
        // When bytes 508 to 511 hold "tar" followed by a zero, the prefix field is read only 131
        // bytes wide, which keeps the rest of that area out of the name.
        const bool star = std::memcmp(header + 508, "tar\0", 4) == 0;
        const std::string_view prefix =
            FieldText(header + kPrefixOffset, star ? kStarPrefixSize : kPrefixSize);
        // An empty prefix adds no slash, so a plain ustar member keeps its name as is.
        if (!prefix.empty()) {
            out += prefix;
            out += '/';
        }
    }
    out += name;
}

template <typename Source>
class TTarLister {
public:
    TTarLister(Source& source, TEntryPlacer& placer) : m_source(source), m_placer(placer) {}

    bool Run()
    {
        bool isTar = false;
        // Stops when a whole header block no longer fits, which also ends a listing whose last
        // member's data runs past the end.
        while (m_offset + kBlock <= m_source.Size()) {
            const unsigned char* header = m_source.Bytes(m_offset, kBlock);
            if (!header) break;
            // A header starting with a zero byte is taken as the end of the archive, and it counts
            // as a tar even before any valid header.
            if (header[0] == 0) return true; // end of archive
            // A bad checksum or a truncated read ends the listing. The result is still true when
            // an earlier header was valid, so entries already placed are kept.
            if (!ValidChecksum(header)) break;
            isTar = true;
            if (!Step(header)) break;
        }
        return isTar;
    }

private:
    // Handles one valid header (which may be overwritten by reads). False ends the listing.
    bool Step(const unsigned char* header)
    {
        const auto size = ParseNumber(header + kSizeOffset, kNumberSize);
        if (!size) return false;
        const char type = static_cast<char>(header[kTypeOffset]);
        // Moves past the header first, so the extension readers below find their data at m_offset.
        m_offset += kBlock;
        switch (type) {
        case 'L':
            ReadLongName(*size, m_pending.LongName);
            break;
        case 'K':
            ReadLongName(*size, m_pending.LongLink);
            break;
        case 'x':
        case 'X':
            ReadPax(*size);
            break;
        // The data of these headers is skipped unread, and they set nothing in TPending.
        case 'g':
        case 'V':
        case 'A':
        case 'E':
            break;
        default:
            // A real entry moves past its own data, because link and special types have no data
            // blocks whatever size the header shows.
            return Entry(header, type, *size);
        }
        m_offset += RoundToBlocks(*size);
        return true;
    }

    void ReadLongName(std::int64_t size, std::optional<std::string>& out)
    {
        // A zero, negative or oversized length leaves the pending value as it was, and so does
        // data cut off by the end of the source. The size check before the cast also keeps the
        // length within size_t.
        if (size <= 0 || static_cast<std::uint64_t>(size) > kMaxLongName) return;
        const unsigned char* data = m_source.Bytes(m_offset, static_cast<std::size_t>(size));
        // FieldText stops at the first zero, which drops a terminator stored after the name.
        if (data) out = std::string(FieldText(data, static_cast<std::size_t>(size)));
    }

    void ReadPax(std::int64_t size)
    {
        if (size <= 0 || static_cast<std::uint64_t>(size) > kMaxPaxHeader) return;
        const unsigned char* data = m_source.Bytes(m_offset, static_cast<std::size_t>(size));
        if (data) {
            ParsePaxRecords({reinterpret_cast<const char*>(data), static_cast<std::size_t>(size)}, m_pending);
        }
    }

    bool Entry(const unsigned char* header, char type, std::int64_t headerSize)
    {
        // A pax size overrides the header's. dataSize decides how far to skip, while entrySize is
        // the size reported and may differ for sparse files and links.
        const std::int64_t dataSize = m_pending.Size.value_or(headerSize);
        std::int64_t entrySize = dataSize;
        EntryName(header);
        // Header fields are read before SkipSparseExtensions below, because its reads may reuse
        // the memory that header points into.
        const auto mtime =
            m_pending.Mtime ? m_pending.Mtime : ParseNumber(header + kMtimeOffset, kNumberSize);
        if (type == 'S' && IsGnu(header)) {
            // An old GNU sparse header stores the file's real size after its sparse map; when that
            // size cannot be parsed, the data size is kept.
            if (auto real = ParseNumber(header + kGnuRealSizeOffset, kNumberSize)) entrySize = *real;
            // A truncated chain of extension blocks ends the listing.
            if (header[kGnuIsExtendedOffset] != 0 && !SkipSparseExtensions()) return false;
        }
        // A pax sparse size takes precedence over both the header and the old GNU real size.
        if (m_pending.SparseRealSize) entrySize = *m_pending.SparseRealSize;
        // A symbolic link stores no data, only its target: its size is the target's length.
        if (type == '2') {
            entrySize = static_cast<std::int64_t>(
                m_pending.LinkPath   ? m_pending.LinkPath->size()
                : m_pending.LongLink ? m_pending.LongLink->size()
                                     : FieldText(header + kLinkNameOffset, kLinkNameSize).size());
        }
        // Cleared before placing, so records never carry over to the following header.
        m_pending = TPending{};

        const bool directory = type == '5' || type == 'D';
        const bool placed =
            directory ? m_placer.AddDirectory(m_name)
                      : m_placer.AddFile(m_name, entrySize, faArchive, UnixTimeToDate(mtime.value_or(0)));
        // Hard links, symbolic links, character and block devices, directories and FIFOs have no
        // data blocks, so their header size is not skipped.
        const bool noData =
            type == '1' || type == '2' || type == '3' || type == '4' || type == '5' || type == '6';
        if (!noData) m_offset += RoundToBlocks(dataSize);
        return placed;
    }

    // Sets m_name: the name extension records gave, else the header's own.
    void EntryName(const unsigned char* header)
    {
        // Precedence: GNU sparse name, then pax path, then GNU long name, then the header's own
        // fields. The chosen pending string is moved out, and Entry resets TPending afterwards.
        if (m_pending.SparseName) {
            m_name = std::move(*m_pending.SparseName);
        } else if (m_pending.Path) {
            m_name = std::move(*m_pending.Path);
        } else if (m_pending.LongName) {
            m_name = std::move(*m_pending.LongName);
        } else {
            HeaderName(header, m_name);
        }
    }

    // Old GNU sparse files continue their map in extension blocks before the data.
    bool SkipSparseExtensions()
    {
        for (;;) {
            const unsigned char* block = m_source.Bytes(m_offset, kBlock);
            if (!block) return false;
            m_offset += kBlock;
            // Each extension block carries its own continuation flag; a zero flag marks the last
            // block.
            if (block[kSparseExtensionIsExtendedOffset] == 0) return true;
        }
    }

    Source& m_source;
    TEntryPlacer& m_placer;
    // Byte offset of the next header. Each Step moves it forward by at least one block, so Run
    // always ends.
    std::uint64_t m_offset = 0;
    TPending m_pending;
    std::string m_name; // reused: most names fit the buffer of the one before
};

} // namespace

bool ListTarFile(const TFileAt& path, TEntryPlacer& placer)
{
    const TRegularFile file(path);
    // Anything that cannot be opened as a regular file is reported as not a tar.
    if (!file.IsOpen()) return false;
    // The descriptor stays owned by file, which closes it after the listing.
    TFileSource source(file.Descriptor());
    return TTarLister<TFileSource>(source, placer).Run();
}

bool ListTarBytes(std::string_view bytes, TEntryPlacer& placer)
{
    TMemorySource source(bytes);
    return TTarLister<TMemorySource>(source, placer).Run();
}

} // namespace dexorin
