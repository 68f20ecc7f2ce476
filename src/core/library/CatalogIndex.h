#pragma once
// The name index of one catalog: what a search by name masks, size and date needs, read from a
// memory-mapped file instead of the loaded catalog.
//
// The objects below the catalog's root are numbered in the search's walk order (depth first,
// children in order), so ascending numbers are the order the search engine finds them in and a
// hit's folders are found by following parent numbers. Per object the index keeps the text the
// masks are matched against (the caption for groups and disks, the name otherwise), its parent,
// size, date, kind, attributes and whether it lies in an archive; the few objects whose caption
// differs from that text keep their caption beside it. The fields are packed for the common case
// (a byte of name length, 32 bits of size, a 16-bit distance back to the parent, a byte naming
// the object's kind and attributes in a table); the rare values that do not fit are kept in
// tables of exceptions sorted by object. Comments and information values are not indexed: a
// search with such conditions loads the catalog.
//
// Candidates come from trigram posting lists: every distinct three-byte sequence of a name,
// ASCII letters upper-cased, lists the blocks of consecutive objects whose names hold it
// (ascending, delta coded as varints). A mask's literal parts give trigrams that every fitting
// name holds; the exact mask test then runs on each object of the blocks holding them all.
//
// The file starts with the identity of the catalog file it was built from (device, inode, size,
// modification time), a checksum of everything and one of the header alone: an index that does
// not match its catalog, is truncated or corrupt is never used to answer, and whether an index is
// current can be told from its header.

#include "core/search/SearchCondition.h"
#include "core/search/SearchEngine.h"
#include "core/util/FileLock.h"
#include "core/util/Status.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dexorin {

// Writes the index of the tree below root to path atomically; catalog is the stamp of the file
// the tree was read from.
Status WriteCatalogIndex(const std::string& path, const TFileObject& root, const TFileStamp& catalog);

// The index bytes of the tree below root, as WriteCatalogIndex writes them.
[[nodiscard]] std::string BuildCatalogIndex(const TFileObject& root, const TFileStamp& catalog);

// Reads only the header of the index file at path: the stamp of the catalog file it was built
// from, once its format, the header's own checksum and the file's size check out. Damage past the
// header is found by TCatalogIndex::Open, which checks everything.
Status ReadIndexStamp(const std::string& path, TFileStamp& catalog);

// A search the index answers: the whole catalog (with or without subfolders), name masks, the
// kinds to find and size or date conditions.
struct TIndexQuery {
    TSearchParams Params;
    TConditionList Conditions;
    std::string ShortDateFormat;
};

enum class TIndexAnswer {
    Answered,
    // The index cannot give the engine's answer: a condition on comments or information, a mask
    // that is not valid or a date that is not one (the engine reports those).
    NeedsCatalog,
};

class TCatalogIndex {
public:
    TCatalogIndex() = default;
    ~TCatalogIndex();
    TCatalogIndex(const TCatalogIndex&) = delete;
    TCatalogIndex& operator=(const TCatalogIndex&) = delete;

    // Maps the index file at path and checks it whole: its header, its checksum and every
    // offset. Fails with the reason when it is missing, truncated, corrupt or of another format.
    Status Open(const std::string& path);
    // The same on bytes held by the caller (tests); they must outlive the index.
    Status OpenBytes(std::string_view bytes);

    // The catalog file this index was built from.
    [[nodiscard]] const TFileStamp& Catalog() const { return m_catalog; }
    // Objects below the root.
    [[nodiscard]] std::uint32_t ObjectCount() const { return m_count > 0 ? m_count - 1 : 0; }
    [[nodiscard]] std::int64_t TotalSize() const;
    [[nodiscard]] std::size_t Bytes() const { return m_bytes.size(); }

    // The numbers of the objects the search would find, in the engine's order. hit is called for
    // each; returning false stops.
    [[nodiscard]] TIndexAnswer Search(const TIndexQuery& query,
                                      const std::function<bool(std::uint32_t)>& hit) const;

    // --- one object, by number (0 is the root) ---
    [[nodiscard]] std::string_view Caption(std::uint32_t id) const;
    // The tree path of the object's container, as the search engine reports it.
    [[nodiscard]] std::string ContainerPath(std::uint32_t id) const;
    [[nodiscard]] std::int64_t Size(std::uint32_t id) const;
    [[nodiscard]] double Date(std::uint32_t id) const;
    [[nodiscard]] TObjectKind Kind(std::uint32_t id) const;
    [[nodiscard]] std::uint16_t Attributes(std::uint32_t id) const;
    [[nodiscard]] bool InArchive(std::uint32_t id) const;
    [[nodiscard]] std::uint32_t Parent(std::uint32_t id) const;
    // True when the object has a comment or information values, which the index does not keep.
    [[nodiscard]] bool HasTexts(std::uint32_t id) const;

private:
    Status Check();
    [[nodiscard]] std::string_view MatchText(std::uint32_t id) const;
    [[nodiscard]] std::uint32_t Meta(std::uint32_t id) const;
    [[nodiscard]] std::uint32_t NameLength(std::uint32_t id) const;
    [[nodiscard]] std::vector<std::uint32_t> Postings(std::uint32_t trigram) const;
    [[nodiscard]] bool CandidatesOf(std::string_view mask, std::vector<std::uint32_t>& out) const;

    std::string_view m_bytes;
    void* m_map = nullptr;
    std::size_t m_mapSize = 0;
    TFileStamp m_catalog;
    std::uint32_t m_count = 0;
    std::uint32_t m_trigrams = 0;
    std::uint32_t m_captions = 0;
    const char* m_names = nullptr;
    std::size_t m_namesSize = 0;
    const std::uint32_t* m_blockNames = nullptr; // where each block's names start, and the end
    const std::uint8_t* m_nameLengths = nullptr; // or kLongName
    const std::uint32_t* m_longNameIds = nullptr;
    const std::uint32_t* m_longNames = nullptr;
    std::uint32_t m_longNameCount = 0;
    const std::uint16_t* m_parentGaps = nullptr; // how far back the parent is, or kFarParent
    const std::uint32_t* m_parentExceptionIds = nullptr;
    const std::uint32_t* m_parentExceptions = nullptr;
    std::uint32_t m_parentExceptionCount = 0;
    const std::uint32_t* m_sizes = nullptr; // or kLargeSize
    const std::uint32_t* m_sizeExceptionIds = nullptr;
    const std::int64_t* m_sizeExceptions = nullptr;
    std::uint32_t m_sizeExceptionCount = 0;
    const double* m_dates = nullptr;
    const std::uint8_t* m_metaCodes = nullptr;  // into m_metaTable, or kOtherMeta
    const std::uint32_t* m_metaTable = nullptr; // kind, attributes and flags
    std::uint32_t m_metaTableSize = 0;
    const std::uint32_t* m_metaExceptionIds = nullptr;
    const std::uint32_t* m_metaExceptions = nullptr;
    std::uint32_t m_metaExceptionCount = 0;
    const std::uint32_t* m_trigramKeys = nullptr;
    const std::uint64_t* m_postingOffsets = nullptr; // m_trigrams + 1
    const std::uint8_t* m_postings = nullptr;        // block numbers
    std::size_t m_postingsSize = 0;
    const std::uint32_t* m_captionIds = nullptr;     // sorted
    const std::uint32_t* m_captionOffsets = nullptr; // m_captions + 1, into m_captionText
    const char* m_captionText = nullptr;
    std::size_t m_captionTextSize = 0;
};

} // namespace dexorin
