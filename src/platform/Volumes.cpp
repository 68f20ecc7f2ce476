/*
 * Implements the parts of the volume layer that need no access to the machine: matching paths
 * against mount points, the defaults of IVolumeTable, the geometry taken from the volume that
 * holds a path, and the fixed table for tests and tools. Paths and mount points are compared as
 * plain strings after trailing slashes are dropped; nothing here resolves links.
 */
#include "platform/Volumes.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace dexorin {

namespace {
// "/mnt/a//" becomes "/mnt/a", while "/" stays "/".
std::string WithoutTrailingSlash(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

bool IsUnder(const std::string& path, const std::string& mountPoint)
{
    // The root mount holds every absolute path.
    if (mountPoint == "/") return !path.empty() && path.front() == '/';
    // The '/' check keeps "/mnt/ab" out of "/mnt/a".
    return path.starts_with(mountPoint) &&
           (path.size() == mountPoint.size() || path[mountPoint.size()] == '/');
}
} // namespace

std::vector<std::string> IVolumeTable::MountPoints()
{
    std::vector<std::string> points;
    for (const TVolume& v : List())
        points.push_back(v.MountPoint);
    return points;
}

std::string IVolumeTable::ResolvePath(const std::string& path)
{
    char resolved[PATH_MAX];
    // When realpath fails (a missing file, no permission, ...), the path comes back unchanged.
    return realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

bool IsDriveRoot(IVolumeTable& volumes, const std::string& path)
{
    const std::string p = WithoutTrailingSlash(path);
    for (const TVolume& v : volumes.List())
        if (v.MountPoint == p) return true;
    return false;
}

TDRIVE_GEOMETRY DriveGeometry(IVolumeTable& volumes, const std::string& path)
{
    TDRIVE_GEOMETRY g;
    const auto v = volumes.VolumeOf(path);
    // A known volume that is not Ready also gives Valid false, since its sizes were not read.
    if (!v || !v->Ready) return g;
    g.TotalBytes = v->TotalBytes;
    g.FreeBytes = v->FreeBytes;
    g.FileSystem = v->FileSystem;
    g.SerialNumber = v->SerialNumber;
    g.VolumeLabel = v->Label;
    g.Valid = true;
    return g;
}

TFixedVolumeTable::TFixedVolumeTable(std::vector<TVolume> volumes) : m_volumes(std::move(volumes))
{
    // Sorting here gives List() its mount-point order.
    std::sort(m_volumes.begin(), m_volumes.end(),
              [](const TVolume& a, const TVolume& b) { return a.MountPoint < b.MountPoint; });
}

std::optional<TVolume> TFixedVolumeTable::VolumeOf(const std::string& path)
{
    const std::string p = WithoutTrailingSlash(path);
    const TVolume* best = nullptr;
    for (const TVolume& v : m_volumes)
        if (IsUnder(p, v.MountPoint) && (!best || v.MountPoint.size() > best->MountPoint.size())) best = &v;
    if (!best) return std::nullopt;
    return *best;
}

} // namespace dexorin
