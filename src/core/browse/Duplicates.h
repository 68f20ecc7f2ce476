#pragma once
// Files with the same content, across one catalog or many: two files are copies when their sizes
// and stored content hashes are equal. Files without a hash only form "unverified" groups of equal
// size, and only when asked for.

#include "core/catalog/FileObject.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace dexorin {

struct TDuplicateFile {
    std::size_t Catalog = 0; // index into the roots given
    PFileObject Object = nullptr;
};

struct TDuplicateGroup {
    std::int64_t Size = 0;
    std::string_view Hash; // the stored value; empty for an unverified group
    std::vector<TDuplicateFile> Files;
    // The bytes the copies beyond the first take.
    [[nodiscard]] std::int64_t Wasted() const { return Size * static_cast<std::int64_t>(Files.size() - 1); }
};

struct TDuplicateOptions {
    std::int64_t MinSize = 1; // empty files are all alike and never grouped
    bool BySize = false;      // also group files without hashes by size alone
};

// The groups of two or more files below roots (files inside archives are left out), largest
// wasted space first (then by size, then by hash); unverified groups after all verified ones.
// Within a group files keep the order of the roots and of the trees. The hashes view into the
// objects, which must outlive the groups.
[[nodiscard]] std::vector<TDuplicateGroup> FindDuplicates(const std::vector<const TFileObject*>& roots,
                                                          const TDuplicateOptions& options);

} // namespace dexorin
