/*
 * Compares a catalogued object with a fresh scan of its path and reports, for each path, a kind of
 * difference, walking both trees together without recursion. A stack of pairs holds the objects
 * matched by name on the medium, and one side is nullptr when an object exists on only one side.
 * Files and archives are compared by size, date and content hash and are never descended.
 * HashKindBelow walks one tree the same way to find which hash kind its records carry.
 */
#include "core/browse/Verify.h"

#include <algorithm>
#include <unordered_map>

namespace dexorin {

namespace {

// Archives count as files here, so their entries are never matched against the medium.
bool FileLike(const TFileObject& o)
{
    return o.Kind == okFile || o.Kind == okArchive;
}

// The entries of a container that lie on the medium: an archive's children are its entries.
const TObjectList* MediumChildren(const TFileObject& o)
{
    return o.Kind == okArchive ? nullptr : o.Children.get();
}

// Path is the parent's path, then '/', then the child's Name; the root starts from its caption.
struct TPair {
    const TFileObject* Old;
    const TFileObject* Fresh;
    std::string Path;
};

} // namespace

std::string_view VerifyKindName(TVerifyKind kind)
{
    switch (kind) {
    case TVerifyKind::Missing:
        return "missing";
    case TVerifyKind::New:
        return "new";
    case TVerifyKind::Changed:
        return "changed";
    case TVerifyKind::Corrupted:
        return "corrupted";
    case TVerifyKind::Unreadable:
        return "unreadable";
    }
    // Reached only by a value outside the enumerators; it gives an empty name.
    return {};
}

std::vector<TVerifyFinding> CompareWithMedium(const TFileObject& catalogued, const TFileObject& fresh)
{
    std::vector<TVerifyFinding> out;
    std::vector<TPair> pending{{&catalogued, &fresh, std::string(ObjectCaption(catalogued))}};
    while (!pending.empty()) {
        TPair p = std::move(pending.back());
        pending.pop_back();
        const TFileObject& o = *p.Old;
        const TFileObject& f = *p.Fresh;
        // A FileChanged problem on a file still falls through, so the size or date change is
        // reported as well. Any other problem stops the pair, so the children of an unreadable
        // folder are not reported as missing.
        if (f.ReadProblem() != TReadProblem::None) {
            out.push_back({TVerifyKind::Unreadable, p.Path});
            if (f.ReadProblem() != TReadProblem::FileChanged || !FileLike(f)) continue;
        }
        // When a file became a folder, or the reverse, both findings are reported under one path,
        // Missing first.
        if (FileLike(o) != FileLike(f)) {
            out.push_back({TVerifyKind::Missing, p.Path});
            out.push_back({TVerifyKind::New, p.Path});
            continue;
        }
        if (FileLike(o)) {
            if (o.Size != f.Size || o.Date != f.Date) {
                out.push_back({TVerifyKind::Changed, p.Path});
            } else {
                const std::string_view a = o.InfoValue(kHashInfoKey);
                const std::string_view b = f.InfoValue(kHashInfoKey);
                // An empty value means that side was never hashed, and hashes of different kinds
                // cannot be compared.
                if (!a.empty() && !b.empty() && KindOfHashValue(a) == KindOfHashValue(b) && a != b)
                    out.push_back({TVerifyKind::Corrupted, p.Path});
            }
            continue;
        }
        const TObjectList* oc = MediumChildren(o);
        const TObjectList* fc = MediumChildren(f);
        // The keys view names owned by fresh's children. Matched entries are erased, so the
        // entries left over are the new ones.
        std::unordered_map<std::string_view, const TFileObject*> freshByName;
        if (fc)
            for (PFileObject c : *fc)
                if (!c->InArchive) freshByName.emplace(c->Name(), c);
        // Pushed in reverse so that the findings come out in tree order.
        std::vector<TPair> next;
        if (oc)
            for (PFileObject c : *oc) {
                if (c->InArchive) continue;
                const std::string path = p.Path + '/' + std::string(c->Name());
                const auto it = freshByName.find(c->Name());
                if (it == freshByName.end()) {
                    next.push_back({c, nullptr, path});
                } else {
                    next.push_back({c, it->second, path});
                    freshByName.erase(it);
                }
            }
        if (fc)
            for (PFileObject c : *fc)
                if (freshByName.count(c->Name()))
                    next.push_back({nullptr, c, p.Path + '/' + std::string(c->Name())});
        for (auto it = next.rbegin(); it != next.rend(); ++it) {
            if (!it->Fresh)
                out.push_back({TVerifyKind::Missing, it->Path});
            else if (!it->Old)
                out.push_back({TVerifyKind::New, it->Path});
            else
                pending.push_back(std::move(*it));
        }
    }
    // Stable, so the findings for one path keep the order in which they were pushed, such as
    // Unreadable before Changed.
    std::stable_sort(out.begin(), out.end(),
                     [](const TVerifyFinding& a, const TVerifyFinding& b) { return a.Path < b.Path; });
    return out;
}

THashKind HashKindBelow(const TFileObject& object)
{
    // Stops at the first hash popped. The stack visits a container's later children first, and
    // archive entries are skipped.
    std::vector<const TFileObject*> pending{&object};
    while (!pending.empty()) {
        const TFileObject* o = pending.back();
        pending.pop_back();
        if (const THashKind kind = KindOfHashValue(o->InfoValue(kHashInfoKey)); kind != THashKind::None)
            return kind;
        if (const TObjectList* c = MediumChildren(*o))
            for (PFileObject child : *c)
                pending.push_back(child);
    }
    return THashKind::None;
}

} // namespace dexorin
