/*
 * Turns the paths an archive reader reports into catalog objects. AddFile and AddDirectory count
 * each offer against the limits, then FolderList walks the folder part one component at a time
 * through ChildFolder, which finds or makes each folder. A file lands in the Children of the last
 * folder reached or, when there is no folder part, in the top-level list. A one-slot cache of the
 * last folder part skips the walk for consecutive files of one folder, and SetSeparators clears it
 * because the same text may split differently.
 */
#include "core/scan/archive/EntryPlacer.h"

#include <cstring>

namespace dexorin {

namespace {

bool IgnoredComponent(std::string_view component)
{
    return component.empty() || component == "." || component == "..";
}

void AppendUpper(std::string& out, std::string_view text)
{
    for (const char c : text)
        out += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

} // namespace

TEntryPlacer::TEntryPlacer(TObjectList& entries, std::string_view separators, double folderDate,
                           std::size_t maxEntries)
    : m_entries(entries), m_separators(separators), m_folderDate(folderDate), m_maxEntries(maxEntries)
{}

void TEntryPlacer::SetSeparators(std::string_view separators)
{
    m_separators = separators;
    // The cached folder part was split with the old separators, so it must not be matched again.
    m_lastList = nullptr;
}

bool TEntryPlacer::AddFile(std::string_view path, std::int64_t size, std::uint16_t attributes, double date)
{
    if (Full()) {
        ++m_dropped;
        return false;
    }
    // A directory entry is counted inside AddDirectory, so this returns before ++m_offered and
    // each entry is counted once.
    if (!path.empty() && IsSeparator(path.back())) return AddDirectory(path);
    ++m_offered;
    // An over-long path is dropped but still gives true: only a full placer tells the reader to
    // stop.
    if (path.size() > kMaxPathLength) {
        ++m_dropped;
        return true;
    }

    // Walks back to just after the last separator; with none, nameStart ends at 0 and the whole
    // path is the name. For "a/b.txt", nameStart is 2, the name is "b.txt" and the folder part is
    // "a/".
    std::size_t nameStart = path.size();
    while (nameStart > 0 && !IsSeparator(path[nameStart - 1]))
        --nameStart;
    const std::string_view name = path.substr(nameStart);
    // An empty, "." or ".." name places nothing and is not counted as dropped.
    if (IgnoredComponent(name)) return true;

    PFileObject folder = nullptr;
    TObjectList* list = FolderList(path.substr(0, nameStart), folder);
    if (!list) {
        ++m_dropped;
        return true;
    }
    PFileObject file = NewObject(name, okFile, false);
    file->Size = size < 0 ? 0 : size;
    file->Attributes = attributes;
    file->Date = date;
    file->InArchive = true;
    // folder is null when the folder part had no usable component; the file then goes straight
    // into m_entries.
    if (folder) {
        AppendChild(folder, file);
    } else {
        list->push_back(file);
    }
    return true;
}

bool TEntryPlacer::AddDirectory(std::string_view path)
{
    if (Full()) {
        ++m_dropped;
        return false;
    }
    ++m_offered;
    PFileObject folder = nullptr;
    // When the path is neither too long nor too deep, FolderList has made every folder along it.
    if (path.size() > kMaxPathLength || !FolderList(path, folder)) ++m_dropped;
    return true;
}

template <typename Visit>
void TEntryPlacer::ForEachComponent(std::string_view path, Visit&& visit) const
{
    std::size_t start = 0;
    while (start < path.size()) {
        std::size_t end = start;
        while (end < path.size() && !IsSeparator(path[end]))
            ++end;
        const std::string_view component = path.substr(start, end - start);
        if (!IgnoredComponent(component)) visit(component);
        // Steps over the separator; doubled separators yield empty components, which are skipped.
        start = end + 1;
    }
}

TObjectList* TEntryPlacer::FolderList(std::string_view folderPart, PFileObject& folder)
{
    // Cache hit: the same folder-part text as the previous call leads to the same place.
    if (m_lastList && folderPart == m_lastFolderPart) {
        folder = m_lastFolder;
        return m_lastList;
    }
    // Too deep a path makes no folder at all.
    std::size_t depth = 0;
    // Depth is counted before anything is made, so a path over kMaxDepth leaves no partial chain
    // of folders behind.
    ForEachComponent(folderPart, [&](std::string_view) { ++depth; });
    if (depth > kMaxDepth) return nullptr;
    PFileObject current = nullptr;
    TObjectList* list = &m_entries;
    ForEachComponent(folderPart, [&](std::string_view component) {
        current = ChildFolder(current, *list, component);
        list = current->Children.get();
    });
    m_lastFolderPart.assign(folderPart);
    m_lastFolder = current;
    m_lastList = list;
    folder = current;
    return list;
}

PFileObject TEntryPlacer::ChildFolder(PFileObject parent, TObjectList& list, std::string_view name)
{
    // The key is the parent pointer's raw bytes followed by the upper-cased name. "Docs" and
    // "DOCS" under one parent therefore share a folder, while the same name under different
    // parents does not; top-level folders use a null parent.
    m_key.assign(reinterpret_cast<const char*>(&parent), sizeof parent);
    AppendUpper(m_key, name);
    auto [it, inserted] = m_folders.try_emplace(m_key, nullptr);
    // The map holds only folders, so a file of the same name never stands in for one.
    if (!inserted) return it->second;

    PFileObject created = NewObject(name, okFolder, true);
    created->Date = m_folderDate;
    created->InArchive = true;
    if (parent) {
        AppendChild(parent, created);
    } else {
        list.push_back(created);
    }
    it->second = created;
    return created;
}

} // namespace dexorin
