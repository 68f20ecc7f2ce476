#pragma once
// Places the entries an archive reader reports into a tree of catalog objects: folders are made
// on demand for every component of an entry's folder part, and files are appended to the
// innermost folder reached.
//
// Paths are split at the separators the reader uses and nowhere else, so names keep their commas,
// apostrophes and non-ASCII characters. Empty, "." and ".." components add no folder ("./a" and
// "a" are the same entry; "../x" lists as "x": nothing is ever extracted, so a name that climbs
// out of the archive just loses its climb). Folders are matched by name ignoring ASCII case;
// only folders match, so a file and a folder of the same name may stand side by side.
//
// Limits for hostile archives (entries past them are dropped and counted in Dropped(), listing
// stops at the first): kMaxEntries offered entries, kMaxPathLength bytes of path and kMaxDepth
// components.

#include "core/catalog/FileObject.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace dexorin {

class TEntryPlacer {
public:
    static constexpr std::size_t kMaxEntries = 1'000'000;
    static constexpr std::size_t kMaxPathLength = 4096;
    static constexpr std::size_t kMaxDepth = 256;

    // entries receives the top-level objects; it and every object placed belong to the caller.
    // separators: the characters that separate path components ("/" or "/\\").
    // folderDate: the Date of folders made on demand (the time of the scan).
    // maxEntries: the entry limit, kMaxEntries unless a caller wants a tighter one.
    TEntryPlacer(TObjectList& entries, std::string_view separators, double folderDate,
                 std::size_t maxEntries = kMaxEntries);

    TEntryPlacer(const TEntryPlacer&) = delete;
    TEntryPlacer& operator=(const TEntryPlacer&) = delete;

    // Places a file entry. A path ending in a separator is a directory entry. Gives false when the
    // entry limit is reached and the reader should stop.
    bool AddFile(std::string_view path, std::int64_t size, std::uint16_t attributes, double date);
    // Places a directory entry: its folders exist afterwards. False as for AddFile.
    bool AddDirectory(std::string_view path);

    // Changes the separators for the entries that follow (a second reader of the same file).
    void SetSeparators(std::string_view separators);

    // Entries offered so far (placed or dropped).
    [[nodiscard]] std::size_t Offered() const { return m_offered; }
    [[nodiscard]] bool Full() const { return m_offered >= m_maxEntries; }
    // Entries a limit left out: too long a path, too deep a folder, or offered once Full().
    [[nodiscard]] std::size_t Dropped() const { return m_dropped; }

private:
    // The Children list of the folder reached by the components of folderPart, made on demand;
    // nullptr when the path is too deep.
    TObjectList* FolderList(std::string_view folderPart, PFileObject& folder);
    // Calls visit for every component of path that names a folder.
    template <typename Visit>
    void ForEachComponent(std::string_view path, Visit&& visit) const;
    PFileObject ChildFolder(PFileObject parent, TObjectList& list, std::string_view name);
    [[nodiscard]] bool IsSeparator(char c) const { return m_separators.find(c) != std::string_view::npos; }

    TObjectList& m_entries;
    std::string_view m_separators;
    double m_folderDate;
    std::size_t m_maxEntries;
    std::size_t m_offered = 0;
    std::size_t m_dropped = 0;
    // Folders by (parent, upper-cased name): keeps placing linear in the number of entries when
    // one folder holds many sub-folders.
    std::unordered_map<std::string, PFileObject> m_folders;
    std::string m_key;
    // The folder part placed last and where it led: archives list a folder's files together.
    std::string m_lastFolderPart;
    PFileObject m_lastFolder = nullptr;
    TObjectList* m_lastList = nullptr;
};

} // namespace dexorin
