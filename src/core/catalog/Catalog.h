#pragma once
// TCatalog: one catalog as a document — its header fields, bookmarks, statistics, content
// plug-in list — and the catalog file: New, LoadFromFile and SaveToFile.
//
// File layout (all integers little-endian):
//   header (653 bytes, never enciphered): signature "zkc!"/"zke!" as a short string,
//     author (short string), created (OLE date), protected byte, enciphered password
//     (short string), 127 reserved bytes;
//   body: plug-in entries of 517 bytes, "zkcnt!", then one record per object in pre-order.
// A ".zke" body is enciphered as a whole (see crypto/CatalogCipher.h). A ".zkp" file holds all of
// a plain file, header and body, sealed under a key made from a password (see
// EncryptedCatalogFile.h).

#include "core/catalog/FileObject.h"
#include "core/catalog/crypto/PasswordCipher.h"
#include "core/util/Status.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace dexorin {

// A content plug-in, or one of its fields, as the catalog stores it (517 bytes on disk).
struct TPluginEntry {
    std::string Name;                 // plug-in file name with extension, or field name (<= 255 bytes)
    std::string Key;                  // field: plug-in file name, '\x11', field name (<= 255 bytes)
    std::uint8_t FieldType = 255;     // 255 for a plug-in record; the field type code for a field
    std::int32_t Id = 0;              // field: running number over all fields of all plug-ins
    std::vector<TPluginEntry> Fields; // plug-in record: its fields
    friend bool operator==(const TPluginEntry&, const TPluginEntry&) = default;
};
inline constexpr std::uint8_t kPluginRecordType = 255;

struct TCatalogStats {
    std::int64_t TotalSize = 0;
    std::uint32_t FileCount = 0;
    std::uint32_t FolderCount = 0;
    std::uint32_t DiskCount = 0;
    friend bool operator==(const TCatalogStats&, const TCatalogStats&) = default;
};

// Adds (sign +1) or subtracts (sign -1) what loading would count for object and its subtree:
// disks, folders, and files and archives with their sizes.
void AccumulateStats(TCatalogStats& stats, const TFileObject& object, int sign);
// The same for object alone.
void CountObject(TCatalogStats& stats, const TFileObject& object, int sign);

enum TProgressStage : int {
    psFileOpenning = 0,
    psExpandToMem = 1,
    psDecryptFile = 2,
    psLoadPluginsListBegin = 3,
    psLoadPluginsListEnd = 4,
    psBeginLoading = 5,
    psEndLoading = 6,
    psSavePluginsListBegin = 7,
    psSavePluginsListEnd = 8,
    psBeginSaving = 9,
    psEndSaving = 10,
    psEncryptFile = 11,
};

inline constexpr std::size_t kHeaderSize = 653;
inline constexpr std::size_t kPluginEntrySize = 517;
inline constexpr std::size_t kObjectFixedBlockSize = 41;
inline constexpr char kPlainSignature[] = "zkc!";
inline constexpr char kEncryptedSignature[] = "zke!";
inline constexpr char kPasswordSignature[] = "zkp!";
inline constexpr char kPluginListEnd[] = "zkcnt!";
// The built-in passphrase from which the body and password keys are made. A setting: users may
// choose another, but only files written with the same passphrase can be read.
inline constexpr char kDefaultPassphrase[] = "KP-58-R2VWT-6E-9LM-44FX-UJ3";
// Longest password the header can hold whole (189 bytes give 252 Base64 characters).
inline constexpr std::size_t kMaxPasswordLength = 189;

// The kinds of catalog file. Loading tells them by their signature; saving chooses by the
// extension, in exact case: ".zke" scrambled, ".zkp" encrypted with a password, else plain.
enum class TCatalogKind { Plain, Scrambled, PasswordEncrypted };
[[nodiscard]] TCatalogKind CatalogKindForFileName(std::string_view fileName);

// The reason given when a ".zkp" file is loaded or saved without a password (StatusCode
// NeedsPassword), and when its password does not open it (StatusCode WrongPassword): a wrong
// password and a damaged file cannot be told apart.
inline constexpr char kNeedsPasswordMessage[] = "this catalog is encrypted: it needs a password";
inline constexpr char kWrongPasswordMessage[] = "wrong password, or the file is damaged";

struct TSealedSource;

class TCatalog {
public:
    TCatalog();
    ~TCatalog();
    TCatalog(const TCatalog&) = delete;
    TCatalog& operator=(const TCatalog&) = delete;

    // --- document fields ---
    TObjectList Objects; // root objects read from a file; owned (see FreeRoots)
    std::string FileName;
    std::string Author;
    double Created = 0.0;
    bool Protected = false;
    std::string Password;
    bool Encrypted = false; // the file's signature at the last load, or the decision of the last save
    // The same for every kind of file (Encrypted is Kind == Scrambled).
    TCatalogKind Kind = TCatalogKind::Plain;
    std::vector<std::string> Bookmarks; // "name=tree path" lines
    TCatalogStats Stats;
    std::vector<TPluginEntry> PluginList;
    bool Modified = false;
    std::string Passphrase = kDefaultPassphrase;

    // --- password-encrypted catalogs (".zkp") ---
    // The costs of the key made for a new password on save; the costs a file asks for are its own.
    TKeyCosts NewKeyCosts = DefaultKeyCosts();
    // The most a file may ask for: loading one that asks more fails as damaged.
    TKeyCosts MaxKeyCosts = MostKeyCosts();

    // Gives the password for the next LoadFromFile of a ".zkp" file, or the new password for the
    // next SaveToFile to one (which then makes a new salt and key: this is how the password is
    // changed). The password is kept, in locked memory, only until that load or save; after it
    // only the key made from it is kept (locked too), so that the catalog can be saved again, or
    // loaded again from the same file, without asking. Any load, and any save to ".zkp", wipes
    // the password whether it succeeds or not; a load that fails, or that reads another kind,
    // forgets the key too.
    void SetFilePassword(TSecret password);
    // Wipes the password and the key (New does too).
    void ForgetFilePassword();
    // True when saving to ".zkp" needs no new password: a key is at hand.
    [[nodiscard]] bool HasFileKey() const { return !m_secrets.Key.empty(); }

    // --- progress ---
    // Called at every stage of load and save.
    std::function<void(TProgressStage)> OnProgress;
    // Called with a percentage 0..100 while records are read or written (at most once per
    // percent change on load, per container record on save).
    std::function<void(int)> OnProgressPercent;

    // Describes an empty catalog: empties Objects (freeing them), FileName, Bookmarks and
    // PluginList, Author = the logged-on user, Created = now, no protection, Stats zero,
    // Modified = true.
    void New();

    // Frees the root objects (and their trees) and empties Objects.
    void FreeRoots();

    // Reads a catalog file, first freeing the roots still in Objects. A ".zkp" file without a
    // password or key at hand fails with StatusCode NeedsPassword, one that its password does not
    // open with StatusCode WrongPassword (see SetFilePassword). On failure the reason is
    // given; objects read before the error stay in Objects and FileName keeps its previous value. A hostile
    // file never makes this crash, hang or allocate more than the file's size plus its objects:
    // a body is read as enciphered unless the header has the plain signature, and it is deciphered
    // and parsed as it is read, so a file that is no catalog fails at the first record that does
    // not parse, with "damaged catalog" and the byte where that record starts (so do an unknown
    // kind and a level that does not continue the branch of the record before); one that is not
    // a regular file (a FIFO) is refused without waiting. Dates that are not finite or outside
    // the years 100 to 9999 are read as 0.
    Status LoadFromFile(const std::string& fileName);

    // Loads from bytes already in memory (the whole file), as LoadFromFile does.
    Status LoadFromMemory(std::string_view fileBytes, const std::string& fileName);

    // Writes the tree below root with the header fields and PluginList. nodeCount scales
    // progress only. Writes a temporary file beside the target, flushes it and renames it over
    // the target last, so a failed save leaves an existing file byte-identical. ".zke" (exact
    // case) enciphers the body; ".zkp" encrypts the whole file with the password (see
    // SetFilePassword), failing with StatusCode NeedsPassword when neither a password nor a key
    // is at hand. Sets FileName on success.
    Status SaveToFile(const std::string& fileName, const TFileObject& root, std::size_t nodeCount);

    // Switches "open in read-only mode" on (with its password) or off. Refuses an empty password
    // and one longer than kMaxPasswordLength bytes, which the header could not hold whole, and
    // one holding a line break, which no password prompt could give again.
    Status SetProtection(bool protect, std::string_view password);

    // True when typed equals Password exactly (the full-access check of a protected catalog).
    [[nodiscard]] bool PasswordMatches(std::string_view typed) const { return typed == Password; }

    // Recomputes Stats from the objects in Objects, as loading does.
    void RecomputeStats();

    // The root object (first of Objects) or nullptr.
    [[nodiscard]] PFileObject Root() const { return Objects.empty() ? nullptr : Objects.front(); }

private:
    // The password given and the key kept (see SetFilePassword).
    struct TFileSecrets {
        TSecret Password;
        TPasswordKey Key;
    };

    // Reads up to size bytes of the body to the given place; got is less only at its end.
    using TBodySource = std::function<Status(char* to, std::size_t size, std::size_t& got)>;
    // A body held in memory: each read takes the next bytes of rest.
    static TBodySource BodyInMemory(std::string_view& rest);
    static Status ShortHeader();
    Status Parse(std::string_view header, std::uint64_t bodySize, const TBodySource& source,
                 const std::string& fileName);
    // Password-encrypted files (EncryptedCatalogFile.cpp). A load takes the secrets over: what it
    // does not keep is wiped when it returns.
    Status LoadPasswordEncrypted(std::string_view header, const TSealedSource& rest,
                                 const std::string& fileName, TFileSecrets secrets);
    // The key a save to ".zkp" seals with: fresh (made from a new password) or the one at hand.
    Status KeyForSaving(TPasswordKey& fresh, const TPasswordKey*& key);
    void Raise(TProgressStage stage) const
    {
        if (OnProgress) OnProgress(stage);
    }
    TFileSecrets m_secrets;
};

// Information values are stored one per line, so a value with line breaks is stored escaped:
// it is written as the byte 0x01 followed by the value with "\\" for a backslash, "\r" for CR
// and "\n" for LF. Values without breaks are written as they are (as every older file has
// them); a value that itself starts with 0x01 is escaped too, so reading is always exact.
[[nodiscard]] std::string EscapeInfoValue(std::string_view value);
[[nodiscard]] std::string UnescapeInfoValue(std::string_view stored);

} // namespace dexorin
