#pragma once
// Helpers shared by the scanner tests: finding objects by name and printing a tree as text so two
// scans can be compared in one assertion.

#include "core/catalog/FileObject.h"

#include <cstdio>
#include <string>
#include <string_view>

namespace dexorin::test {

// The child of parent named name, or nullptr.
inline PFileObject Child(const TFileObject* parent, std::string_view name)
{
    if (!parent || !parent->Children) return nullptr;
    for (PFileObject c : *parent->Children)
        if (c->Name() == name) return c;
    return nullptr;
}

// One line per object, depth-first in catalog order: indentation, kind, name, size, attributes,
// date and comment.
inline void DumpTree(const TFileObject& object, std::string& out, int depth = 0)
{
    char numbers[96];
    std::snprintf(numbers, sizeof numbers, " k%d s%lld a%02x d%.8f ", static_cast<int>(object.Kind),
                  static_cast<long long>(object.Size), object.Attributes, object.Date);
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
    out.append(object.Name()).append(numbers).append(object.Comment()).append("\n");
    if (object.Children)
        for (PFileObject c : *object.Children)
            DumpTree(*c, out, depth + 1);
}

inline std::string DumpTree(const TFileObject& object)
{
    std::string out;
    DumpTree(object, out);
    return out;
}

} // namespace dexorin::test
