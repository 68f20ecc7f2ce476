#include "scan/archive/LibarchiveReader.h"

#include "scan/archive/PluginLibrary.h"
#include "util/Dates.h"

#include <archive.h>
#include <archive_entry.h>
#include <memory>
#include <string_view>

namespace dexorin {

namespace {

struct TArchiveCloser {
    void operator()(archive* a) const { archive_read_free(a); }
};
using TArchivePtr = std::unique_ptr<archive, TArchiveCloser>;

TArchivePtr OpenAs(const std::string& path, TLibarchiveFormat format)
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
    }
    // The ZIP reader seeks to every member's local header and reads a block there: small blocks.
    if (archive_read_open_filename(a.get(), path.c_str(), 16 * 1024) != ARCHIVE_OK) return nullptr;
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
    const std::int64_t size = archive_entry_size_is_set(entry) ? archive_entry_size(entry) : 0;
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

bool ListWithLibarchive(const std::string& path, TLibarchiveFormat format, TEntryPlacer& placer)
{
    TArchivePtr a = OpenAs(path, format);
    if (!a) return false;
    archive_entry* entry = nullptr;
    int result = archive_read_next_header(a.get(), &entry);
    if (result == ARCHIVE_EOF) return true;
    if (!Readable(result)) return false;
    while (Readable(result)) {
        if (!PlaceEntry(entry, placer)) break;
        if (archive_read_data_skip(a.get()) != ARCHIVE_OK) break;
        result = archive_read_next_header(a.get(), &entry);
    }
    return true;
}

} // namespace dexorin
