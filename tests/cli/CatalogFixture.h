#pragma once
// A small catalog written with the core, for the end-to-end tests:
//
//   My Catalog
//   ├── Backup                       group
//   │   └── DATA (/media/data)       disk: label DATA, serial 1234ABCD, ext4, removable
//   │       ├── Music                folder, comment "tunes", bookmark "fav"
//   │       │   ├── song.mp3         info 001=Stereo, 003=128; comment with a line break
//   │       │   ├── bad\xFFname.txt  name that is not UTF-8
//   │       │   └── a,b "c".txt      name that needs CSV quoting
//   │       └── pack.tar             archive
//   │           └── inner.txt        in archive
//   └── Empty                        group

#include <string>

namespace dexorin::test {

inline constexpr char kBadName[] = "bad\xFFname.txt";
inline constexpr char kQuotedName[] = "a,b \"c\".txt";
inline constexpr int kFixtureObjects = 10;

// Writes the catalog to path (".zke" enciphers it); fails the test when it cannot.
void WriteFixtureCatalog(const std::string& path);

// The whole file, or "" when it cannot be read.
[[nodiscard]] std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);

} // namespace dexorin::test
