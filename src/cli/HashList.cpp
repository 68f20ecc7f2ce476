/*
 * Builds two path strings for a catalogued object by walking its Parent chain, one on the medium
 * and one in the tree, and writes a sha256sum-style list for a subtree. ExportSha256Sum walks the
 * subtree with its own stack, reads each file's stored hash and calls MediumPathOf for its path,
 * so all three depend on Parent links and stored paths.
 */
#include "cli/HashList.h"

#include "core/scan/ContentHash.h"

#include <vector>

namespace dexorin::cli {

std::string MediumPathOf(const TFileObject& object)
{
    std::vector<std::string_view> names;
    const TFileObject* o = &object;
    // Climbs until it reaches an object with a stored path; reaching a catalog or group first
    // means there is no medium path. For example, a.txt in folder docs on a disk with path /mnt/d
    // gives /mnt/d/docs/a.txt.
    while (o && o->Path().empty()) {
        if (o->Kind == okCatalog || o->Kind == okGroup) return {};
        names.push_back(o->Name());
        o = o->Parent;
    }
    if (!o) return {};
    std::string path(o->Path());
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        if (path.empty() || path.back() != '/') path += '/';
        path += *it;
    }
    return path;
}

std::string ObjectTreePath(const TFileObject& object)
{
    std::vector<std::string_view> captions;
    for (const TFileObject* o = &object; o; o = o->Parent)
        captions.push_back(ObjectCaption(*o));
    std::string path;
    for (auto it = captions.rbegin(); it != captions.rend(); ++it) {
        if (!path.empty()) path += '\\';
        path += *it;
    }
    return path;
}

std::size_t ExportSha256Sum(std::ostream& out, const TFileObject& root)
{
    std::size_t skipped = 0;
    std::vector<const TFileObject*> pending{&root};
    while (!pending.empty()) {
        const TFileObject* o = pending.back();
        pending.pop_back();
        // An object inside an archive is neither counted nor walked further.
        if (o->InArchive) continue;
        if (o->Kind == okFile || o->Kind == okArchive) {
            const std::string_view value = o->InfoValue(kHashInfoKey);
            const std::string path = MediumPathOf(*o);
            if (KindOfHashValue(value) != THashKind::Sha256 || path.empty()) {
                ++skipped;
            } else {
                std::string escaped;
                for (const char c : path) {
                    if (c == '\\')
                        escaped += "\\\\";
                    else if (c == '\n')
                        escaped += "\\n";
                    else if (c == '\r')
                        escaped += "\\r";
                    else
                        escaped += c;
                }
                if (escaped.size() != path.size()) out << '\\';
                out << DigestOfHashValue(value) << "  " << escaped << '\n';
            }
        }
        // An archive is listed itself, but its members are not walked.
        if (o->Children && o->Kind != okArchive)
            for (auto it = o->Children->rbegin(); it != o->Children->rend(); ++it)
                pending.push_back(*it);
    }
    return skipped;
}

} // namespace dexorin::cli
