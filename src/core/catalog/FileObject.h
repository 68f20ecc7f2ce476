#pragma once
// The catalog object record and the functions on it.
//
// Every object of a catalog (catalog root, group, disk, folder, archive, file, archive entry)
// is one TFileObject. Catalogs hold millions of them, so the record is laid out for size:
// the fields every object uses sit in the node itself, the name is stored inline right behind
// the node in the same allocation, and everything rare (source path, display name, volume
// fields, bookmark, comment, information values, disk numbers) lives in one optional block
// behind a single pointer.
//
// Texts are byte strings: stored and compared as bytes, never transcoded here.
//
// Ownership: an object owns its Children and, through them, the whole subtree. Objects are
// created by NewObject (or the file reader and scanner, which use it) and released with
// FreeObjectTree. Objects detached from their parent stay valid until freed by their holder.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dexorin {

enum TObjectKind : std::uint8_t {
    okNone = 0, // an object that could not be made (a path that does not exist)
    okCatalog = 1,
    okGroup = 2,
    okDisk = 3,
    okFolder = 4,
    okArchive = 5,
    okFile = 6,
};

// File-system attribute bits as catalogs store them.
inline constexpr std::uint16_t faReadOnly = 0x01;
inline constexpr std::uint16_t faHidden = 0x02;
inline constexpr std::uint16_t faSysFile = 0x04;
inline constexpr std::uint16_t faDirectory = 0x10;
inline constexpr std::uint16_t faArchive = 0x20;

// The separator between a content plug-in's file name and its field name in an Info key.
inline constexpr char kPluginKeySeparator = '\x11';

struct TFileObject;
using PFileObject = TFileObject*;
using TObjectList = std::vector<PFileObject>;

// One information value: a key ("001".."031", or plug-in key) and its non-empty value.
struct TInfoValue {
    std::string Key;
    std::string Value;
    friend bool operator==(const TInfoValue&, const TInfoValue&) = default;
};

// The information values of one object, in the order they were set. Kept as one packed byte
// string (length-prefixed keys and values), because millions of objects carry a few values each;
// iteration decodes the entries on the fly.
class TInfoList {
public:
    TInfoList() = default;
    TInfoList(std::initializer_list<TInfoValue> values);

    class const_iterator {
    public:
        using value_type = TInfoValue;
        using difference_type = std::ptrdiff_t;
        const_iterator() = default;
        TInfoValue operator*() const;
        const_iterator& operator++();
        const_iterator operator++(int)
        {
            const_iterator old = *this;
            ++*this;
            return old;
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b)
        {
            return a.m_pos == b.m_pos;
        }

    private:
        friend class TInfoList;
        const_iterator(const std::string* data, std::size_t pos) : m_data(data), m_pos(pos) {}
        const std::string* m_data = nullptr;
        std::size_t m_pos = 0;
    };

    [[nodiscard]] const_iterator begin() const { return {&m_data, 0}; }
    [[nodiscard]] const_iterator end() const { return {&m_data, m_data.size()}; }
    [[nodiscard]] bool empty() const { return m_data.empty(); }
    [[nodiscard]] std::size_t size() const;                       // O(n)
    [[nodiscard]] TInfoValue operator[](std::size_t index) const; // O(n)

    // The value under key; nullopt when the key is absent.
    [[nodiscard]] std::optional<std::string_view> Find(std::string_view key) const;
    // Replaces an existing key's value in place, appends a new key; an empty value removes it.
    void Set(std::string_view key, std::string_view value);
    // Appends without looking for the key (the file reader keeps lines exactly as stored).
    void Append(std::string_view key, std::string_view value);
    void Clear() { m_data.clear(); }
    void ShrinkToFit() { m_data.shrink_to_fit(); }

    friend bool operator==(const TInfoList& a, const TInfoList& b) { return a.m_data == b.m_data; }

private:
    // Locates the entry of key: its start and end offsets; npos when absent.
    [[nodiscard]] std::pair<std::size_t, std::size_t> Locate(std::string_view key) const;
    std::string m_data;
};

// The texts and numbers that most objects never have. Allocated on first use; media files carry
// one for their Info values, so it is kept small.
struct TObjectExtra {
    // Rare texts and the disk numbers, packed: a field number, a length and the bytes, for each
    // field that is set (numbers as 8 little-endian bytes).
    std::string Texts;
    TInfoList Info;
    bool HasInfoList = false;
    bool HasNameOverride = false;
    std::uint8_t ReadProblem = 0; // a TReadProblem
};

// What a scan could not read of an object it recorded. Kept in memory only, for the windows and
// the command-line tool to report; the catalog file has no place for it.
enum class TReadProblem : std::uint8_t {
    None = 0,
    FolderNotOpened = 1, // the folder could not be opened: none of its entries were recorded
    FolderNotListed = 2, // listing the folder failed part way: some entries may be missing
    FileNotRead = 3,     // the file's contents could not be read (its size and date were)
    FileChanged = 4,     // the file changed while its contents were hashed: it has no hash
};

// Field numbers of the rare texts.
enum TObjectText : std::uint8_t {
    otPath,
    otDisplayName,
    otVolumeLabel,
    otSerialNumber,
    otFileSystem,
    otBookmark,
    otComment,
    otNameOverride,
    otDiskSize,
    otDiskFree,
    otDriveType,
};

struct TFileObject {
    // --- the common fields ---
    std::int64_t Size = 0;
    double Date = 0.0;                     // OLE Automation date
    PFileObject Parent = nullptr;          // the object whose Children hold this one; nullptr for roots
    std::unique_ptr<TObjectList> Children; // nullptr exactly for files (and objects of no kind)
    std::unique_ptr<TObjectExtra> Extra;
    std::uint32_t NameLength = 0;
    std::uint16_t Attributes = 0;
    TObjectKind Kind = okNone;
    bool InArchive = false;

    TFileObject(const TFileObject&) = delete;
    TFileObject& operator=(const TFileObject&) = delete;

    // --- texts; an absent extra block reads as empty texts ---
    [[nodiscard]] std::string_view Name() const;
    void SetName(std::string_view name);
    // The views stay valid until the object's texts change.
    [[nodiscard]] std::string_view Path() const { return Text(otPath); }
    [[nodiscard]] std::string_view DisplayName() const { return Text(otDisplayName); }
    [[nodiscard]] std::string_view VolumeLabel() const { return Text(otVolumeLabel); }
    [[nodiscard]] std::string_view SerialNumber() const { return Text(otSerialNumber); }
    [[nodiscard]] std::string_view FileSystem() const { return Text(otFileSystem); }
    [[nodiscard]] std::string_view Bookmark() const { return Text(otBookmark); }
    [[nodiscard]] std::string_view Comment() const { return Text(otComment); }
    void SetPath(std::string_view v) { SetText(otPath, v); }
    void SetDisplayName(std::string_view v) { SetText(otDisplayName, v); }
    void SetVolumeLabel(std::string_view v) { SetText(otVolumeLabel, v); }
    void SetSerialNumber(std::string_view v) { SetText(otSerialNumber, v); }
    void SetFileSystem(std::string_view v) { SetText(otFileSystem, v); }
    void SetBookmark(std::string_view v) { SetText(otBookmark, v); }
    void SetComment(std::string_view v) { SetText(otComment, v); }

    // --- disk-only numbers ---
    [[nodiscard]] std::uint8_t DriveType() const { return static_cast<std::uint8_t>(Number(otDriveType)); }
    [[nodiscard]] std::int64_t DiskSize() const { return Number(otDiskSize); }
    [[nodiscard]] std::int64_t DiskFree() const { return Number(otDiskFree); }
    void SetDriveType(std::uint8_t v);
    void SetDiskSize(std::int64_t v);
    void SetDiskFree(std::int64_t v);

    // --- information values ---
    // True when the object has an Info list (possibly empty).
    [[nodiscard]] bool HasInfoList() const { return Extra && Extra->HasInfoList; }
    // The values in the order they were set; empty when there is no list.
    [[nodiscard]] const TInfoList& Info() const;
    // The value stored under key, or empty text.
    [[nodiscard]] std::string_view InfoValue(std::string_view key) const;
    // Sets key to value: an existing key is replaced in place, a new one appended, and an empty
    // value removes the key. Creates the Info list when needed (only for a non-empty value).
    void SetInfo(std::string_view key, std::string_view value);
    // Gives the object an empty Info list when it has none (what a scan does for files).
    void EnsureInfoList();
    // The Info list for direct editing (created when missing). Keep values non-empty.
    TInfoList& EditInfo();

    [[nodiscard]] TReadProblem ReadProblem() const
    {
        return Extra ? static_cast<TReadProblem>(Extra->ReadProblem) : TReadProblem::None;
    }
    void SetReadProblem(TReadProblem problem);

    [[nodiscard]] bool IsContainer() const { return Children != nullptr; }
    [[nodiscard]] std::size_t ChildCount() const { return Children ? Children->size() : 0; }

private:
    // Allocation goes through NewObject and FreeObjectTree only: the name is stored behind the node.
    friend PFileObject NewObject(std::string_view name, TObjectKind kind, bool withChildren, double date);
    TFileObject() = default;
    ~TFileObject() = default;
    friend void FreeObjectTree(PFileObject object);
    TObjectExtra& EnsureExtra();
    [[nodiscard]] std::string_view Text(TObjectText field) const;
    void SetText(TObjectText field, std::string_view v);
    [[nodiscard]] std::int64_t Number(TObjectText field) const;
    void SetNumber(TObjectText field, std::int64_t v);
    [[nodiscard]] const char* InlineName() const { return reinterpret_cast<const char*>(this + 1); }
};

// A new object: Name = name, Date = now (UTC), Kind = kind, everything else zero or empty,
// and an empty Children list when withChildren is true. The caller owns it.
[[nodiscard]] PFileObject NewObject(std::string_view name, TObjectKind kind, bool withChildren);
// The same with Date = date, without reading the clock (for readers that have the date at hand).
[[nodiscard]] PFileObject NewObject(std::string_view name, TObjectKind kind, bool withChildren, double date);

// Frees object and everything below it. Does not touch object's parent: detach it first.
// nullptr is allowed.
void FreeObjectTree(PFileObject object);
// FreeObjectTree on every object of list, then empties it.
void FreeObjects(TObjectList& list);

// An object tree handed from one owner to the next (a finished scan to the catalog): freed with
// FreeObjectTree unless released into a catalog.
struct TObjectTreeDeleter {
    void operator()(PFileObject object) const { FreeObjectTree(object); }
};
using TOwnedObject = std::unique_ptr<TFileObject, TObjectTreeDeleter>;
using TOwnedObjects = std::vector<TOwnedObject>;

// Appends child to parent's Children (which must exist) and sets child's Parent.
void AppendChild(PFileObject parent, PFileObject child);
// Removes the child at index from parent's Children without freeing it; gives the child,
// whose Parent becomes nullptr.
PFileObject DetachChild(PFileObject parent, std::size_t index);
// Detaches object from its parent (no-op for a root). Gives false when it was not found.
bool DetachFromParent(PFileObject object);

// Adds delta (saturating) to the Size of container, when it is a folder, and of every folder
// above it, up to the first object that is not one. A folder's size is the sum of what it holds,
// as a scan computes it; an archive keeps the size of its file and a disk its capacity, so the
// walk stops there. Editing calls this whenever objects leave or join a folder.
void AddToFolderSizes(PFileObject container, std::int64_t delta);

// DisplayName when it is not empty, else Name.
[[nodiscard]] std::string_view ObjectCaption(const TFileObject& object);

// Byte-wise case-insensitive comparison of ASCII letters (bytes >= 0x80 compare as themselves).
[[nodiscard]] bool SameTextIgnoringCase(std::string_view a, std::string_view b);

// A caption that no object of siblings (other than the one at skipIndex; -1 skips none) has,
// ignoring case: name itself, else "name (1)", "name (2)", ...
[[nodiscard]] std::string UniqueCaption(std::string_view name, const TObjectList* siblings, long skipIndex);

// Index of the first object of list whose caption equals object's caption ignoring case;
// -1 when none or when list is nullptr.
[[nodiscard]] long IndexOfCaption(const TFileObject& object, const TObjectList* list);

// Releases the spare capacity of every Children list and packed text below root, once a tree is
// complete (after loading or scanning).
void CompactTree(TFileObject& root);

// The number of objects in the subtree of object, object included.
[[nodiscard]] std::size_t CountObjects(const TFileObject& object);

} // namespace dexorin
