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
#include <memory>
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
using TInfoList = std::vector<TInfoValue>;

// The texts and numbers that most objects never have. Allocated on first use.
struct TObjectExtra {
    std::string Path;
    std::string DisplayName;
    std::string VolumeLabel;
    std::string SerialNumber;
    std::string FileSystem;
    std::string Bookmark;
    std::string Comment;
    std::string NameOverride; // used when Name is changed after creation
    std::int64_t DiskSize = 0;
    std::int64_t DiskFree = 0;
    // nullptr: the object has no Info list; an empty list is kept as "has a list, no values"
    // only while the object is in memory (it is stored like no list).
    std::unique_ptr<TInfoList> Info;
    std::uint8_t DriveType = 0;
    bool HasNameOverride = false;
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
    [[nodiscard]] std::string_view Path() const { return Extra ? std::string_view(Extra->Path) : ""; }
    [[nodiscard]] std::string_view DisplayName() const
    {
        return Extra ? std::string_view(Extra->DisplayName) : "";
    }
    [[nodiscard]] std::string_view VolumeLabel() const
    {
        return Extra ? std::string_view(Extra->VolumeLabel) : "";
    }
    [[nodiscard]] std::string_view SerialNumber() const
    {
        return Extra ? std::string_view(Extra->SerialNumber) : "";
    }
    [[nodiscard]] std::string_view FileSystem() const
    {
        return Extra ? std::string_view(Extra->FileSystem) : "";
    }
    [[nodiscard]] std::string_view Bookmark() const { return Extra ? std::string_view(Extra->Bookmark) : ""; }
    [[nodiscard]] std::string_view Comment() const { return Extra ? std::string_view(Extra->Comment) : ""; }
    void SetPath(std::string_view v) { SetText(&TObjectExtra::Path, v); }
    void SetDisplayName(std::string_view v) { SetText(&TObjectExtra::DisplayName, v); }
    void SetVolumeLabel(std::string_view v) { SetText(&TObjectExtra::VolumeLabel, v); }
    void SetSerialNumber(std::string_view v) { SetText(&TObjectExtra::SerialNumber, v); }
    void SetFileSystem(std::string_view v) { SetText(&TObjectExtra::FileSystem, v); }
    void SetBookmark(std::string_view v) { SetText(&TObjectExtra::Bookmark, v); }
    void SetComment(std::string_view v) { SetText(&TObjectExtra::Comment, v); }

    // --- disk-only numbers ---
    [[nodiscard]] std::uint8_t DriveType() const { return Extra ? Extra->DriveType : 0; }
    [[nodiscard]] std::int64_t DiskSize() const { return Extra ? Extra->DiskSize : 0; }
    [[nodiscard]] std::int64_t DiskFree() const { return Extra ? Extra->DiskFree : 0; }
    void SetDriveType(std::uint8_t v);
    void SetDiskSize(std::int64_t v);
    void SetDiskFree(std::int64_t v);

    // --- information values ---
    // True when the object has an Info list (possibly empty).
    [[nodiscard]] bool HasInfoList() const { return Extra && Extra->Info; }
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
    void ClearInfoList();

    [[nodiscard]] bool IsContainer() const { return Children != nullptr; }
    [[nodiscard]] std::size_t ChildCount() const { return Children ? Children->size() : 0; }

private:
    // Allocation goes through NewObject and FreeObjectTree only: the name is stored behind the node.
    friend PFileObject NewObject(std::string_view name, TObjectKind kind, bool withChildren);
    TFileObject() = default;
    ~TFileObject() = default;
    friend void FreeObjectTree(PFileObject object);
    TObjectExtra& EnsureExtra();
    void SetText(std::string TObjectExtra::*field, std::string_view v);
    [[nodiscard]] const char* InlineName() const { return reinterpret_cast<const char*>(this + 1); }
};

// A new object: Name = name, Date = now (UTC), Kind = kind, everything else zero or empty,
// and an empty Children list when withChildren is true. The caller owns it.
[[nodiscard]] PFileObject NewObject(std::string_view name, TObjectKind kind, bool withChildren);

// Frees object and everything below it. Does not touch object's parent: detach it first.
// nullptr is allowed.
void FreeObjectTree(PFileObject object);
// FreeObjectTree on every object of list, then empties it.
void FreeObjects(TObjectList& list);

// Appends child to parent's Children (which must exist) and sets child's Parent.
void AppendChild(PFileObject parent, PFileObject child);
// Inserts child at index (clamped to the end).
void InsertChild(PFileObject parent, std::size_t index, PFileObject child);
// Removes the child at index from parent's Children without freeing it; gives the child,
// whose Parent becomes nullptr.
PFileObject DetachChild(PFileObject parent, std::size_t index);
// Detaches object from its parent (no-op for a root). Gives false when it was not found.
bool DetachFromParent(PFileObject object);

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

// The number of objects in the subtree of object, object included.
[[nodiscard]] std::size_t CountObjects(const TFileObject& object);

} // namespace dexorin
