// Archive listing speed on archives of 100,000 entries (1,000 folders of 100 files) read from a
// warm cache, timed in processor time (best of 5), each figure printed beside its reference
// measured in the same run:
//   TAR through the dispatcher (our reader, entry objects made and placed) /
//       libarchive's bare header loop over the same file (no objects);
//   ZIP through the dispatcher (libarchive, entry objects made and placed) /
//       the same bare header loop over the ZIP;
//   .tar.gz and .7z the same way (libarchive, gzip and LZMA streams of the same entries).
// The archives are written into a new temporary folder (under TMPDIR) and removed at the end.
// libarchive converts ZIP member times with the C library's local time, which re-reads the time
// zone file per call while TZ is unset: run with and without TZ to see that share.
// Goal: TAR at 1,000,000 entries a second or more.
// Usage: bench_archive_list [entries] [folder for the files, instead of a temporary one]
#include "core/catalog/FileObject.h"
#include "core/scan/archive/ArchiveInterface.h"

#include <algorithm>
#include <archive.h>
#include <archive_entry.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace dexorin;

namespace {

constexpr std::size_t kFilesPerFolder = 100;

// Processor time of this thread: on a machine shared with builds, wall time would mostly measure
// the wait for a core.
double CpuNow()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

template <typename F>
double Best(int runs, F&& f)
{
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        const double t = CpuNow();
        f();
        best = std::min(best, CpuNow() - t);
    }
    return best;
}

std::string EntryName(std::size_t i)
{
    char name[64];
    std::snprintf(name, sizeof name, "folder%04zu/file%06zu.dat", i / kFilesPerFolder, i);
    return name;
}

std::size_t EntrySize(std::size_t i)
{
    return i % 3 == 0 ? 0 : i % 1000;
}

std::string TarHeader(const std::string& name, std::size_t size, char type)
{
    std::string block(512, '\0');
    std::memcpy(&block[0], name.data(), std::min<std::size_t>(name.size(), 100));
    std::snprintf(&block[100], 8, "%07o", type == '5' ? 0755 : 0644);
    std::snprintf(&block[124], 12, "%011zo", size);
    std::snprintf(&block[136], 12, "%011o", 1000000000);
    block[156] = type;
    std::memcpy(&block[257],
                "ustar\0"
                "00",
                8);
    std::memset(&block[148], ' ', 8);
    unsigned sum = 0;
    for (unsigned char c : block)
        sum += c;
    std::snprintf(&block[148], 8, "%06o", sum);
    return block;
}

void WriteTar(const std::string& path, std::size_t entries)
{
    std::ofstream out(path, std::ios::binary);
    const std::string data(1024, 'd');
    for (std::size_t i = 0; i < entries; ++i) {
        if (i % kFilesPerFolder == 0) out << TarHeader(EntryName(i).substr(0, 11), 0, '5');
        const std::size_t size = EntrySize(i);
        out << TarHeader(EntryName(i), size, '0');
        out.write(data.data(), static_cast<std::streamsize>((size + 511) / 512 * 512));
    }
    out << std::string(1024, '\0');
}

enum class TKind { Tar, Zip, TarGz, SevenZip };

void WriteWithLibarchive(const std::string& path, std::size_t entries, TKind kind)
{
    archive* a = archive_write_new();
    switch (kind) {
    case TKind::Zip:
        archive_write_set_format_zip(a);
        archive_write_set_option(a, "zip", "compression", "store");
        break;
    case TKind::Tar:
    case TKind::TarGz:
        archive_write_set_format_pax_restricted(a);
        if (kind == TKind::TarGz) archive_write_add_filter_gzip(a);
        break;
    case TKind::SevenZip:
        archive_write_set_format_7zip(a);
        break;
    }
    archive_write_open_filename(a, path.c_str());
    archive_entry* entry = archive_entry_new();
    const std::string data(1000, 'd');
    for (std::size_t i = 0; i < entries; ++i) {
        archive_entry_clear(entry);
        archive_entry_set_pathname(entry, EntryName(i).c_str());
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_perm(entry, 0644);
        archive_entry_set_mtime(entry, 1000000000, 0);
        archive_entry_set_size(entry, static_cast<la_int64_t>(EntrySize(i)));
        archive_write_header(a, entry);
        archive_write_data(a, data.data(), EntrySize(i));
    }
    archive_entry_free(entry);
    archive_write_close(a);
    archive_write_free(a);
}

// libarchive's header loop alone: the least any libarchive listing can cost.
std::size_t BareHeaderLoop(const std::string& path, TKind kind)
{
    archive* a = archive_read_new();
    switch (kind) {
    case TKind::Zip:
        archive_read_support_format_zip_seekable(a);
        break;
    case TKind::Tar:
        archive_read_support_format_tar(a);
        break;
    case TKind::TarGz:
        archive_read_support_format_tar(a);
        archive_read_support_filter_gzip(a);
        break;
    case TKind::SevenZip:
        archive_read_support_format_7zip(a);
        break;
    }
    std::size_t count = 0;
    if (archive_read_open_filename(a, path.c_str(), 16 * 1024) == ARCHIVE_OK) {
        archive_entry* entry = nullptr;
        while (archive_read_next_header(a, &entry) == ARCHIVE_OK) {
            ++count;
            archive_read_data_skip(a);
        }
    }
    archive_read_free(a);
    return count;
}

// Lists path through the dispatcher; gives the seconds spent listing (freeing not counted).
double DispatcherListing(TArchiveInterface& dispatcher, const std::string& path, std::size_t& listed)
{
    PFileObject file = NewObject("archive", okFile, false);
    const double t = CpuNow();
    dispatcher.Browse(path, *file);
    const double seconds = CpuNow() - t;
    listed = CountObjects(*file) - 1;
    FreeObjectTree(file);
    return seconds;
}

void Report(const char* what, std::size_t entries, double ours, double reference)
{
    std::printf("%-6s %9.0f entries/s  %6.3f s  reference %9.0f entries/s  ratio %.2f\n", what,
                static_cast<double>(entries) / ours, ours, static_cast<double>(entries) / reference,
                reference / ours);
}

} // namespace

int main(int argc, char** argv)
{
    const std::size_t entries = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 100'000;
    std::string dir;
    bool madeDir = false;
    if (argc > 2) {
        dir = argv[2];
    } else {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/bench-archive-XXXXXX";
        if (!mkdtemp(pattern.data())) return 1;
        dir = pattern;
        madeDir = true;
    }
    struct TArchive {
        const char* Label;
        TKind Kind;
        std::string Path;
        double Reference = 1e9, Listing = 1e9;
        std::size_t Listed = 0;
    };
    std::vector<TArchive> archives = {{"TAR", TKind::Tar, dir + "/bench-archive.tar"},
                                      {"ZIP", TKind::Zip, dir + "/bench-archive.zip"},
                                      {"TAR.GZ", TKind::TarGz, dir + "/bench-archive.tar.gz"},
                                      {"7Z", TKind::SevenZip, dir + "/bench-archive.7z"}};
    for (const TArchive& a : archives) {
        if (a.Kind == TKind::Tar) {
            WriteTar(a.Path, entries);
        } else {
            WriteWithLibarchive(a.Path, entries, a.Kind);
        }
    }

    TScanOptions options;
    options.PluginsActive = false;
    TArchiveInterface dispatcher(options, {});
    const int runs = 5;
    for (TArchive& a : archives) {
        BareHeaderLoop(a.Path, a.Kind); // warms the page cache
        a.Reference = Best(runs, [&] { BareHeaderLoop(a.Path, a.Kind); });
        // The dispatcher's runs time the listing alone, not the freeing of the objects.
        for (int i = 0; i < runs; ++i)
            a.Listing = std::min(a.Listing, DispatcherListing(dispatcher, a.Path, a.Listed));
    }

    std::printf("archives of %zu entries in %zu folders (warm cache, processor time, best of %d)\n", entries,
                (entries + kFilesPerFolder - 1) / kFilesPerFolder, runs);
    for (const TArchive& a : archives)
        std::printf("objects made: %-6s %zu (files and folders)\n", a.Label, a.Listed);
    for (const TArchive& a : archives)
        Report(a.Label, entries, a.Listing, a.Reference);
    std::printf("TAR goal 1,000,000 entries/s: %s\n",
                static_cast<double>(entries) / archives[0].Listing >= 1e6 ? "met" : "NOT met");
    for (const TArchive& a : archives)
        std::remove(a.Path.c_str());
    if (madeDir) rmdir(dir.c_str());
    return 0;
}
