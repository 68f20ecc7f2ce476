/*
 * Finds files with equal content. It walks each root depth-first, collects qualifying files as
 * candidates, and sorts them so that equal (size, hash) pairs sit next to each other. It then cuts
 * each run of two or more into a group and orders the groups by wasted space.
 */
#include "core/browse/Duplicates.h"

#include "core/scan/ContentHash.h"

#include <algorithm>
#include <tuple>

namespace dexorin {

namespace {
struct TCandidate {
    std::int64_t Size;
    // A view into the object's stored info value; empty when the file has no hash.
    std::string_view Hash;
    std::size_t Order; // position in the walk, so groups keep the tree order
    TDuplicateFile File;
};
} // namespace

std::vector<TDuplicateGroup> FindDuplicates(const std::vector<const TFileObject*>& roots,
                                            const TDuplicateOptions& options)
{
    std::vector<TCandidate> candidates;
    std::vector<const TFileObject*> pending;
    // The explicit stack holds children in reverse order, so they pop in list order. Order
    // therefore numbers files by root index first and tree order second.
    for (std::size_t c = 0; c < roots.size(); ++c) {
        if (roots[c]) pending.push_back(roots[c]);
        while (!pending.empty()) {
            const TFileObject* o = pending.back();
            pending.pop_back();
            // Objects inside archives are skipped together with their subtrees.
            if (o->InArchive) continue;
            if (o->Kind == okFile || o->Kind == okArchive) {
                // The bound is clamped to at least 1, so a MinSize of 0 still leaves empty files
                // out.
                if (o->Size >= std::max<std::int64_t>(options.MinSize, 1)) {
                    const std::string_view hash = o->InfoValue(kHashInfoKey);
                    if (!hash.empty() || options.BySize)
                        candidates.push_back(
                            {o->Size, hash, candidates.size(), {c, const_cast<PFileObject>(o)}});
                }
            }
            // Archives: their entries are not files on the medium.
            if (o->Children && o->Kind != okArchive)
                for (auto it = o->Children->rbegin(); it != o->Children->rend(); ++it)
                    pending.push_back(*it);
        }
    }
    // Hashed files first by (size, hash); files without a hash after them, by size.
    std::sort(candidates.begin(), candidates.end(), [](const TCandidate& a, const TCandidate& b) {
        // False sorts before true, so hashed files come first. Order comes last so that each run
        // keeps the walk order.
        return std::tuple(a.Hash.empty(), a.Size, a.Hash, a.Order) <
               std::tuple(b.Hash.empty(), b.Size, b.Hash, b.Order);
    });
    std::vector<TDuplicateGroup> groups;
    for (std::size_t i = 0; i < candidates.size();) {
        std::size_t j = i + 1;
        // Hashless candidates all share an empty hash, so for them equal size alone makes a run. A
        // hashed file can never join them.
        while (j < candidates.size() && candidates[j].Size == candidates[i].Size &&
               candidates[j].Hash == candidates[i].Hash)
            ++j;
        if (j - i > 1) {
            TDuplicateGroup g;
            g.Size = candidates[i].Size;
            g.Hash = candidates[i].Hash;
            for (std::size_t k = i; k < j; ++k)
                g.Files.push_back(candidates[k].File);
            groups.push_back(std::move(g));
        }
        i = j;
    }
    std::stable_sort(groups.begin(), groups.end(), [](const TDuplicateGroup& a, const TDuplicateGroup& b) {
        // Negated keys give descending order. E.g. three 100-byte copies (200 wasted) come before
        // two 150-byte copies (150 wasted). The stable sort keeps the hash order on full ties.
        return std::tuple(a.Hash.empty(), -a.Wasted(), -a.Size) <
               std::tuple(b.Hash.empty(), -b.Wasted(), -b.Size);
    });
    return groups;
}

} // namespace dexorin
