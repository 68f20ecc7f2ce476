#pragma once
// Content hashes of files: a 128-bit XXH3 (fast, for duplicates and verification) or SHA-256
// (for lists that sha256sum checks). A file is read once, sequentially, in large blocks, and the
// kernel is told to drop the pages behind the reader, so hashing a whole disk does not evict
// what the desktop keeps cached.
//
// In a catalog the hash is an information value of the file object: key "hash", value the kind's
// name, ':' and the digest in lower-case hexadecimal ("xxh128:0123...", "sha256:ab12..."), the
// digest written as xxhsum -H128 and sha256sum print it. It is stored as every other
// information line ("hash=xxh128:..."), so any reader of the catalog file loads it as it loads
// the others.

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace dexorin {

enum class THashKind : std::uint8_t {
    None = 0,
    Xxh128 = 1, // XXH3, 128 bits
    Sha256 = 2,
};

inline constexpr std::string_view kHashInfoKey = "hash";

// "xxh128", "sha256", or "" for None.
[[nodiscard]] std::string_view HashKindName(THashKind kind);
// The kind a person names: "xxh3", "xxh128", "sha256" (any letter case); nullopt otherwise.
[[nodiscard]] std::optional<THashKind> ParseHashKind(std::string_view text);

// The kind of a stored hash value ("sha256:..." -> Sha256), None when it is not one.
[[nodiscard]] THashKind KindOfHashValue(std::string_view value);
// The digest part of a stored value (after the ':'), or "" when it is not one.
[[nodiscard]] std::string_view DigestOfHashValue(std::string_view value);

enum class THashOutcome : std::uint8_t {
    Done,       // Value holds the hash
    Changed,    // the file's size or date changed while it was read: no hash
    Unreadable, // it could not be opened or read (Error says why)
    NotRegular, // not a regular file (a link, a device, a pipe): nothing read
    Stopped,    // the reader was told to stop
};

struct THashResult {
    THashOutcome Outcome = THashOutcome::Unreadable;
    std::string Value; // the stored form: "xxh128:<hex>"
    std::string Error;
};

// What a reader checks between blocks, and whom it tells what it read. All optional.
struct THashControl {
    // Blocks while the scan is paused; gives true when the reading must stop.
    std::function<bool()> CheckPoint;
    // Added to after each block, from the reading thread.
    std::atomic<std::int64_t>* BytesRead = nullptr;
    // Called after the first block of each file (tests change the file there).
    std::function<void(const std::string& path)> AfterFirstBlock;
};

// Hashes the file at path. Links are not followed (a link gives NotRegular); expectedSize, when
// not negative, is the size the scan recorded: a file of another size when it is opened counts as
// changed. The size and modification time are compared before and after the reading.
[[nodiscard]] THashResult HashFile(const std::string& path, THashKind kind, std::int64_t expectedSize = -1,
                                   const THashControl& control = {});

// The hash of bytes in memory, in the stored form.
[[nodiscard]] std::string HashBytes(std::string_view bytes, THashKind kind);

} // namespace dexorin
