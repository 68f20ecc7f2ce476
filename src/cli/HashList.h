#pragma once
// Content hashes on the command line: where a catalogued file lies on its medium and in the
// tree, and the list of SHA-256 hashes that sha256sum -c checks.

#include "core/catalog/FileObject.h"

#include <cstddef>
#include <ostream>
#include <string>

namespace dexorin::cli {

// The file's full path on its medium: the stored path of the nearest object above it that has one
// (a disk's mount point, a folder or file scanned directly), then the names below it joined by
// '/'. Empty when no object above has a path.
[[nodiscard]] std::string MediumPathOf(const TFileObject& object);

// The object's tree path: the captions from the root down, joined by '\'.
[[nodiscard]] std::string ObjectTreePath(const TFileObject& object);

// Writes "HASH  PATH" for every file below root with a SHA-256 hash, PATH its full path on the
// medium; a path holding '\' or a line break is written as sha256sum writes it (the line starts
// with '\', and '\', LF and CR are escaped). Gives the number of files left out because they have
// no SHA-256 hash or no path.
std::size_t ExportSha256Sum(std::ostream& out, const TFileObject& root);

} // namespace dexorin::cli
