#include "core/scan/archive/LibarchiveReader.h"

#include "core/scan/archive/PluginLibrary.h"
#include "core/scan/archive/RegularFile.h"
#include "core/util/Dates.h"

#include <archive.h>
#include <archive_entry.h>
#include <cstring>
#include <memory>
#include <string_view>

namespace dexorin {

namespace {

struct TArchiveCloser {
    void operator()(archive* a) const { archive_read_free(a); }
};
using TArchivePtr = std::unique_ptr<archive, TArchiveCloser>;

void SupportCompressionFilters(archive* a)
{
    archive_read_support_filter_gzip(a);
    archive_read_support_filter_bzip2(a);
    archive_read_support_filter_xz(a);
    archive_read_support_filter_zstd(a);
}

TArchivePtr OpenAs(const TRegularFile& file, TLibarchiveFormat format)
{
    TArchivePtr a(archive_read_new());
    if (!a) return nullptr;
    switch (format) {
    case TLibarchiveFormat::Rar:
        archive_read_support_format_rar(a.get());
        archive_read_support_format_rar5(a.get());
        break;
    case TLibarchiveFormat::Cab:
        archive_read_support_format_cab(a.get());
        break;
    // The seekable reader takes the central directory: no pass over the data.
    case TLibarchiveFormat::Zip:
        archive_read_support_format_zip_seekable(a.get());
        break;
    case TLibarchiveFormat::SevenZip:
        archive_read_support_format_7zip(a.get());
        break;
    case TLibarchiveFormat::Iso9660:
        archive_read_support_format_iso9660(a.get());
        break;
    case TLibarchiveFormat::CompressedTar:
        archive_read_support_format_tar(a.get());
        archive_read_support_format_gnutar(a.get());
        SupportCompressionFilters(a.get());
        break;
    case TLibarchiveFormat::Cpio:
        archive_read_support_format_cpio(a.get());
        SupportCompressionFilters(a.get());
        break;
    }
    // The ZIP reader seeks to every member's local header and reads a block there: small blocks.
    // Streams read whole take larger ones.
    const bool stream = format == TLibarchiveFormat::CompressedTar || format == TLibarchiveFormat::Cpio;
    if (archive_read_open_fd(a.get(), file.Descriptor(), stream ? 64 * 1024 : 16 * 1024) != ARCHIVE_OK)
        return nullptr;
    return a;
}

// The entry's path as UTF-8 where libarchive can give it, else as stored.
std::string_view EntryPath(archive_entry* entry)
{
    if (const char* utf8 = archive_entry_pathname_utf8(entry)) return utf8;
    if (const char* raw = archive_entry_pathname(entry)) return raw;
    return {};
}

bool PlaceEntry(archive_entry* entry, TEntryPlacer& placer)
{
    const std::string_view path = EntryPath(entry);
    if (archive_entry_filetype(entry) == AE_IFDIR) return placer.AddDirectory(path);
    const std::size_t slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    std::int64_t size = archive_entry_size_is_set(entry) ? archive_entry_size(entry) : 0;
    // ZIP and 7z keep a link's target as its data and libarchive hands over the target instead:
    // record the size stored for it, as cpio and TAR do.
    if (archive_entry_filetype(entry) == AE_IFLNK) {
        const char* target = archive_entry_symlink_utf8(entry);
        if (!target) target = archive_entry_symlink(entry);
        if (target) size = static_cast<std::int64_t>(std::strlen(target));
    }
    const double date = archive_entry_mtime_is_set(entry)
                            ? UnixTimeToDate(archive_entry_mtime(entry), archive_entry_mtime_nsec(entry))
                            : 0.0;
    return placer.AddFile(path, size, AttributesFromMode(archive_entry_mode(entry), name), date);
}

bool Readable(int result)
{
    return result == ARCHIVE_OK || result == ARCHIVE_WARN;
}

} // namespace

bool ListWithLibarchive(const TFileAt& path, TLibarchiveFormat format, TEntryPlacer& placer,
                        std::uint64_t streamLimit)
{
    const TRegularFile file(path);
    if (!file.IsOpen()) return false;
    TArchivePtr a = OpenAs(file, format);
    if (!a) return false;
    const bool limited = format == TLibarchiveFormat::CompressedTar || format == TLibarchiveFormat::Cpio;
    archive_entry* entry = nullptr;
    int result = archive_read_next_header(a.get(), &entry);
    if (result == ARCHIVE_EOF) return true;
    if (!Readable(result)) return false;
    while (Readable(result)) {
        if (!PlaceEntry(entry, placer)) break;
        if (archive_read_data_skip(a.get()) != ARCHIVE_OK) break;
        // Filter 0 is the one next to the format: the bytes of the unpacked stream so far.
        if (limited && static_cast<std::uint64_t>(archive_filter_bytes(a.get(), 0)) > streamLimit) break;
        result = archive_read_next_header(a.get(), &entry);
    }
    return true;
}

} // namespace dexorin
