/*
 * Keeps the library list and each catalog's name index in step with the catalog files. The list is
 * a tab-separated text file that ParseLibrary reads and FormatLibrary writes. Every change goes
 * through ChangeLibrary, which takes TLibraryLock, reads the list, runs the caller's change and
 * writes the list back atomically only when an entry differs. RefreshEntry uses the catalog's
 * stamp and the index header to decide whether an index is current; otherwise it loads the catalog
 * and calls WriteIndexOf, which IndexSavedCatalog also uses with a tree the caller already holds.
 * OpenCurrentIndex is the read side: it opens an index only when its stamp matches the catalog
 * file.
 */
#include "core/library/Library.h"

#include "core/catalog/Catalog.h"
#include "core/util/AtomicFile.h"
#include "core/util/FileIo.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>

namespace dexorin {
namespace {

constexpr std::string_view kLibraryHeader = "# Dexorin library 1";

// $variable when it is an absolute path, else the home folder with fallback appended.
std::string UserFolder(const char* variable, std::string_view fallback)
{
    // An unset or relative variable falls back to HOME, and an unset or relative HOME falls back
    // to the passwd entry of the effective user; with neither, "/" is used, so the fallback
    // ".local/share" gives "/.local/share/".
    const char* value = std::getenv(variable);
    std::string folder;
    if (value && value[0] == '/') {
        folder = value;
    } else {
        const char* home = std::getenv("HOME");
        std::string h = home && home[0] == '/' ? home : "";
        if (h.empty())
            if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_dir) h = pw->pw_dir;
        folder = h + "/" + std::string(fallback);
    }
    // The trailing slash lets callers append names directly, as LibraryFolder does with
    // "dexorin/".
    if (folder.back() != '/') folder += '/';
    return folder;
}

// Fields are separated by tabs; a tab, a line break or a backslash inside one is escaped.
std::string Escape(std::string_view text)
{
    // Escaping keeps each entry on one line and its six fields apart, so that SplitTabs and
    // Unescape give back the exact text; a tab inside a caption becomes a backslash followed by
    // "t".
    std::string out;
    for (const char c : text) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

std::string Unescape(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A backslash that ends the text is kept as it is. After any other backslash the next byte
        // is taken: t, n and r map back to their control characters, and any other byte, including
        // a second backslash, is kept.
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char c = text[++i];
        out += c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c;
    }
    return out;
}

std::vector<std::string_view> SplitTabs(std::string_view line)
{
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    // The loop runs up to line.size() inclusive so that the last field is pushed too; n tabs give
    // n+1 fields and empty fields are kept, so "a", tab, tab, "b" gives "a", "" and "b".
    for (std::size_t i = 0; i <= line.size(); ++i)
        if (i == line.size() || line[i] == '\t') {
            fields.push_back(line.substr(start, i - start));
            start = i + 1;
        }
    return fields;
}

std::int64_t Number(std::string_view text)
{
    // strtoll stops at the first byte that is not part of a number and gives 0 when there is none,
    // so a damaged field reads as 0 rather than failing the parse.
    return std::strtoll(std::string(text).c_str(), nullptr, 10);
}

Status ParseLibrary(std::string_view text, std::vector<TLibraryEntry>& entries)
{
    entries.clear();
    std::size_t start = 0;
    // A final line without a line break is still read. Blank lines and lines starting with '#'
    // (the header and column lines FormatLibrary writes) are skipped, so parsing never fails.
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        if (line.empty() || line.front() == '#') continue;
        const std::vector<std::string_view> f = SplitTabs(line);
        // Fields after the sixth are ignored.
        if (f.size() < 6) continue; // a line this version does not understand is skipped
        TLibraryEntry e;
        e.Path = Unescape(f[0]);
        e.Caption = Unescape(f[1]);
        e.Objects = static_cast<std::uint64_t>(Number(f[2]));
        e.TotalSize = Number(f[3]);
        e.LastIndexed = Number(f[4]);
        // Only the exact field "1" marks an entry missing; anything else reads as present.
        e.Missing = f[5] == "1";
        entries.push_back(std::move(e));
    }
    return Status::Ok();
}

std::string FormatLibrary(const std::vector<TLibraryEntry>& entries)
{
    // Both leading lines start with '#', so ParseLibrary skips them when the file is read back.
    std::string out(kLibraryHeader);
    out += "\n# path\tcaption\tobjects\ttotal size\tlast indexed\tmissing\n";
    for (const TLibraryEntry& e : entries)
        out += Escape(e.Path) + '\t' + Escape(e.Caption) + '\t' + std::to_string(e.Objects) + '\t' +
               std::to_string(e.TotalSize) + '\t' + std::to_string(e.LastIndexed) + '\t' +
               (e.Missing ? "1" : "0") + '\n';
    return out;
}

Status MakeFolder(const std::string& folder)
{
    std::error_code error;
    // create_directories also succeeds when the folder already exists.
    std::filesystem::create_directories(folder, error);
    if (error) return Status::Fail("cannot create the folder '" + folder + "': " + error.message());
    return Status::Ok();
}

// An exclusive flock on the library's lock file, waited for, released by the destructor.
class TLibraryLock {
public:
    Status Take()
    {
        if (Status s = MakeFolder(LibraryFolder()); !s) return s;
        const std::string path = LibraryFolder() + "library.lock";
        // The lock file is created when absent and never removed. The flock lives as long as this
        // descriptor, so closing it in the destructor releases the lock.
        m_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (m_fd < 0) return Status::Fail("cannot open '" + path + "'");
        // A file system without locks: go on unlocked.
        (void)RetryOnInterrupt([&] { return ::flock(m_fd, LOCK_EX); });
        return Status::Ok();
    }
    ~TLibraryLock()
    {
        if (m_fd >= 0) ::close(m_fd);
    }

private:
    int m_fd = -1;
};

std::vector<TLibraryEntry>::iterator FindEntry(std::vector<TLibraryEntry>& entries, const std::string& path)
{
    // Paths compare byte for byte, so callers pass the LibraryPathOf form to match the stored
    // keys.
    return std::find_if(entries.begin(), entries.end(),
                        [&](const TLibraryEntry& e) { return e.Path == path; });
}

} // namespace

std::string LibraryFolder()
{
    return UserFolder("XDG_DATA_HOME", ".local/share") + "dexorin/";
}

std::string IndexFolder()
{
    return UserFolder("XDG_CACHE_HOME", ".cache") + "dexorin/index/";
}

std::string LibraryFilePath()
{
    return LibraryFolder() + "library";
}

std::string LibraryPathOf(const std::string& catalogPath)
{
    std::error_code error;
    // When absolute fails, the given path is normalized as it stands. lexically_normal drops "."
    // and ".." segments without resolving links, so two links to one catalog make two entries.
    const std::filesystem::path absolute = std::filesystem::absolute(catalogPath, error);
    return (error ? std::filesystem::path(catalogPath) : absolute).lexically_normal().string();
}

std::string IndexPathOf(const std::string& catalogPath)
{
    // FNV-1a of the absolute path: a stable name that holds none of the path's characters.
    std::uint64_t h = 0xCBF29CE484222325ULL;
    // Hashing the LibraryPathOf form makes a relative and an absolute spelling of one catalog name
    // the same index file: 16 hex digits followed by ".dxi".
    for (const char c : LibraryPathOf(catalogPath))
        h = (h ^ static_cast<unsigned char>(c)) * 0x100000001B3ULL;
    char name[32];
    std::snprintf(name, sizeof name, "%016llx.dxi", static_cast<unsigned long long>(h));
    return IndexFolder() + name;
}

bool IsUnindexedCatalog(const std::string& path)
{
    // Only the exact lower-case ".zkp" ending counts.
    return path.size() >= 4 && path.compare(path.size() - 4, 4, ".zkp") == 0;
}

Status ReadLibrary(std::vector<TLibraryEntry>& entries)
{
    entries.clear();
    const std::string path = LibraryFilePath();
    std::error_code error;
    // A library file that does not exist is an empty library, not an error.
    if (!std::filesystem::exists(path, error)) return Status::Ok();
    std::string text;
    if (Status s = ReadWholeFile(path, text); !s) return s;
    return ParseLibrary(text, entries);
}

Status ChangeLibrary(const std::function<Status(std::vector<TLibraryEntry>&)>& change)
{
    TLibraryLock lock;
    if (Status s = lock.Take(); !s) return s;
    std::vector<TLibraryEntry> entries;
    if (Status s = ReadLibrary(entries); !s) return s;
    // Because of the copy taken before the change, the file is rewritten only when some entry
    // differs in any field; a refresh that changed nothing leaves the file untouched.
    const std::vector<TLibraryEntry> before = entries;
    const Status changed = change(entries);
    if (entries != before)
        if (Status s = WriteFileAtomically(LibraryFilePath(), FormatLibrary(entries)); !s) return s;
    // The change's own status is returned, but entries it altered before failing are still
    // written. A write failure is returned instead of the change's status.
    return changed;
}

Status OpenCurrentIndex(const std::string& catalogPath, TCatalogIndex& index)
{
    const TFileStamp stamp = TFileStamp::Of(catalogPath);
    if (!stamp.Exists) return Status::Fail("the catalog file '" + catalogPath + "' is missing");
    if (IsUnindexedCatalog(catalogPath)) return Status::Fail("catalogs of this kind are not indexed");
    const std::string indexPath = IndexPathOf(catalogPath);
    // Open checks the whole file, so any damage, truncation or foreign format lands here.
    if (Status s = index.Open(indexPath); !s) {
        // A damaged index goes, so that the next update, which looks at headers only, rebuilds it.
        std::error_code error;
        if (std::filesystem::exists(indexPath, error)) std::filesystem::remove(indexPath, error);
        return s;
    }
    // An intact index built from an earlier state of the catalog stays on disk, so that an update
    // can rebuild it.
    if (!(index.Catalog() == stamp)) return Status::Fail("the index is older than the catalog");
    return Status::Ok();
}

namespace {

// Writes the index of the catalog file of entry, read as stamp, from the tree below root, and
// takes the entry's fields from it.
Status WriteIndexOf(TLibraryEntry& entry, const TFileObject& root, const TFileStamp& stamp)
{
    const std::string bytes = BuildCatalogIndex(root, stamp);
    if (Status s = MakeFolder(IndexFolder()); !s) return s;
    // The index bytes go to disk before the entry's fields are taken from them. If reopening those
    // bytes fails, the entry keeps its old caption, count and size but is still marked present and
    // indexed now.
    if (Status s = WriteFileAtomically(IndexPathOf(entry.Path), bytes); !s) return s;
    TCatalogIndex index;
    if (Status s = index.OpenBytes(bytes); s) {
        entry.Caption = std::string(index.Caption(0));
        entry.Objects = index.ObjectCount();
        entry.TotalSize = index.TotalSize();
    }
    entry.Missing = false;
    entry.LastIndexed =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    return Status::Ok();
}

} // namespace

Status IndexSavedCatalog(const std::string& catalogPath, const TFileObject& root, bool join)
{
    const std::string path = LibraryPathOf(catalogPath);
    if (!join) {
        // Most saves are of catalogs that are not listed: they leave the library untouched.
        std::vector<TLibraryEntry> entries;
        // This unlocked read skips the lock for unlisted catalogs. When the catalog is not listed,
        // s is Ok and is returned as success. The locked change below looks again, since another
        // program may change the list in between.
        if (Status s = ReadLibrary(entries); !s || FindEntry(entries, path) == entries.end()) return s;
    }
    return ChangeLibrary([&](std::vector<TLibraryEntry>& entries) {
        auto it = FindEntry(entries, path);
        if (it == entries.end()) {
            if (!join) return Status::Ok();
            // A new entry starts with an empty caption and zero counts; WriteIndexOf fills them
            // in.
            entries.push_back({path, {}, 0, 0, 0, false});
            it = entries.end() - 1;
        }
        // A ".zkp" catalog joins the list but never gets an index.
        if (IsUnindexedCatalog(path)) return Status::Ok();
        const TFileStamp stamp = TFileStamp::Of(path);
        if (!stamp.Exists) return Status::Fail("the catalog file '" + path + "' is missing");
        return WriteIndexOf(*it, root, stamp);
    });
}

TRefreshNote RefreshEntry(TLibraryEntry& entry)
{
    // The note starts as Current and is changed on every other path.
    TRefreshNote note{entry.Path, TRefresh::Current, {}};
    const TFileStamp stamp = TFileStamp::Of(entry.Path);
    entry.Missing = !stamp.Exists;
    if (entry.Missing) {
        note.What = TRefresh::Missing;
        return note;
    }
    if (IsUnindexedCatalog(entry.Path)) {
        note.What = TRefresh::NotIndexed;
        return note;
    }
    // The header tells whether the index was built from this file; reading the whole index for
    // its checksum would make an update of a large library take as long as reading every index.
    if (TFileStamp built; ReadIndexStamp(IndexPathOf(entry.Path), built) && built == stamp) return note;
    TCatalog catalog;
    if (Status s = catalog.LoadFromFile(entry.Path); !s || !catalog.Root()) {
        note.What = TRefresh::Failed;
        // A load that succeeds but yields no root is reported as having no objects; otherwise the
        // load's own message is reported.
        note.Reason = s ? "the catalog has no objects" : s.message();
        return note;
    }
    // The stamp taken before reading: a save between the two makes the next update index the
    // file again rather than trust an index of the older one.
    if (Status s = WriteIndexOf(entry, *catalog.Root(), stamp); !s) {
        note.What = TRefresh::Failed;
        note.Reason = s.message();
        return note;
    }
    note.What = TRefresh::Indexed;
    return note;
}

Status AddToLibrary(const std::vector<std::string>& catalogs, std::vector<TRefreshNote>* notes)
{
    return ChangeLibrary([&](std::vector<TLibraryEntry>& entries) {
        // Each path is listed first if it is absent, then refreshed, so adding a catalog that is
        // already listed only refreshes it. Notes follow the order of catalogs.
        for (const std::string& catalog : catalogs) {
            const std::string path = LibraryPathOf(catalog);
            auto it = FindEntry(entries, path);
            if (it == entries.end()) {
                entries.push_back({path, {}, 0, 0, 0, false});
                it = entries.end() - 1;
            }
            TRefreshNote note = RefreshEntry(*it);
            if (notes) notes->push_back(std::move(note));
        }
        return Status::Ok();
    });
}

Status RemoveFromLibrary(const std::vector<std::string>& catalogs)
{
    return ChangeLibrary([&](std::vector<TLibraryEntry>& entries) {
        for (const std::string& catalog : catalogs) {
            const std::string path = LibraryPathOf(catalog);
            const auto it = FindEntry(entries, path);
            // An unlisted path fails the change, but paths removed earlier in the loop stay
            // removed, because ChangeLibrary writes any altered list and their index files are
            // already deleted.
            if (it == entries.end()) return Status::Fail("'" + catalog + "' is not in the library");
            entries.erase(it);
            std::error_code error;
            // A failure to delete the index file is ignored; the entry is gone either way.
            std::filesystem::remove(IndexPathOf(path), error);
        }
        return Status::Ok();
    });
}

Status UpdateLibrary(std::vector<TRefreshNote>* notes)
{
    return ChangeLibrary([&](std::vector<TLibraryEntry>& entries) {
        // Every entry is refreshed in list order, including missing ones, so a medium that is
        // mounted again is found and its index checked.
        for (TLibraryEntry& entry : entries) {
            TRefreshNote note = RefreshEntry(entry);
            if (notes) notes->push_back(std::move(note));
        }
        return Status::Ok();
    });
}

} // namespace dexorin
