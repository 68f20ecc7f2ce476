#pragma once
// A small catalog for the browse tests, and a fake medium that the synchronisation scans.
//
//   My Catalog
//   ├── Music                      group
//   │   └── USB (/media/usb)        disk, Path "/media/usb/", removable, serial 1234ABCD
//   │       ├── Rock                folder
//   │       │   ├── a.mp3           100 bytes
//   │       │   └── b.mp3           200 bytes
//   │       ├── Live.zip            archive, 70 bytes
//   │       │   └── live.mp3        in the archive, 500 bytes
//   │       └── notes.txt           50 bytes
//   └── Win (D:)                    disk, Path "D:\", fixed, serial CAFE0001 (made on Windows)
//       └── Photos                  folder
//           └── p.jpg               10 bytes

#include "core/browse/BrowseModel.h"
#include "core/browse/CatalogTree.h"
#include "core/scan/ScanTypes.h"
#include "platform/Volumes.h"

#include <map>
#include <string>
#include <string_view>

namespace dexorin::test {

inline PFileObject Make(PFileObject parent, std::string_view name, TObjectKind kind, std::int64_t size = 0)
{
    PFileObject o = NewObject(name, kind, kind != okFile);
    o->Size = size;
    if (parent) AppendChild(parent, o);
    return o;
}

inline PFileObject MakeDisk(PFileObject parent, std::string_view path, std::string_view caption,
                            std::uint8_t driveType, std::string_view serial)
{
    PFileObject d = Make(parent, path, okDisk);
    d->SetPath(path);
    d->SetDisplayName(caption);
    d->SetDriveType(driveType);
    d->SetSerialNumber(serial);
    d->SetVolumeLabel("LABEL");
    d->SetFileSystem("vfat");
    d->SetDiskSize(1000);
    d->SetDiskFree(400);
    return d;
}

inline TCatalogStats StatsOf(const TFileObject& root)
{
    TCatalogStats s;
    AccumulateStats(s, root, +1);
    return s;
}

struct TBrowseFixture {
    TCatalog Catalog;
    TBrowseModel Model{Catalog};
    PFileObject Root, Music, Usb, Rock, A, B, Zip, Live, Notes, Win, Photos, P;

    TBrowseFixture()
    {
        Root = Make(nullptr, "My Catalog", okCatalog);
        Music = Make(Root, "Music", okGroup);
        Usb = MakeDisk(Music, "/media/usb/", "USB (/media/usb)", dtRemovable, "1234ABCD");
        Rock = Make(Usb, "Rock", okFolder, 300);
        A = Make(Rock, "a.mp3", okFile, 100);
        B = Make(Rock, "b.mp3", okFile, 200);
        Zip = Make(Usb, "Live.zip", okArchive, 70);
        Live = Make(Zip, "live.mp3", okFile, 500);
        Live->InArchive = true;
        Notes = Make(Usb, "notes.txt", okFile, 50);
        Win = MakeDisk(Root, "D", "Win (D:)", dtFixed, "CAFE0001");
        Win->SetPath("D:\\");
        Photos = Make(Win, "Photos", okFolder, 10);
        P = Make(Photos, "p.jpg", okFile, 10);
        Catalog.Objects.push_back(Root);
        AttachLoadedCatalog(Model);
        Catalog.RecomputeStats();
        Catalog.Modified = false;
    }

    TTreeNode* Node(const TFileObject* o) const { return FindNodeOfObject(Model.Tree, o); }
    // Stats must always be what loading the catalog as it now stands would count.
    [[nodiscard]] bool StatsConsistent() const { return Catalog.Stats == StatsOf(*Root); }
};

// A fake set of media: paths that exist (directories and files with sizes) and a scan that
// builds objects from them the way the scanner does for a directly scanned path.
class TFakeMedia {
public:
    void Dir(const std::string& path) { m_entries[path] = -1; }
    void File(const std::string& path, std::int64_t size) { m_entries[path] = size; }
    void Remove(const std::string& path) { m_entries.erase(path); }
    // A mount point scanned whole becomes a disk with this identity.
    void Volume(const TVolume& v)
    {
        m_volumes[v.MountPoint] = v;
        Dir(v.MountPoint);
    }

    [[nodiscard]] bool Exists(const std::string& path, bool asDirectory) const
    {
        const auto it = m_entries.find(path);
        return it != m_entries.end() && (it->second < 0) == asDirectory;
    }

    PFileObject Scan(const std::string& path)
    {
        ++Scans;
        ScannedPaths.push_back(path);
        const auto it = m_entries.find(path);
        if (it == m_entries.end()) return nullptr;
        PFileObject o = Build(path, it->second);
        o->SetPath(it->second < 0 && m_volumes.count(path) ? path + "/" : path);
        if (const TVolume* v = VolumeOf(path)) {
            o->SetDriveType(v->DriveType);
            o->SetSerialNumber(v->SerialNumber);
            if (m_volumes.count(path)) {
                o->SetDisplayName(v->Label + " (" + path + ")");
                o->Kind = okDisk;
            }
        }
        return o;
    }

    int Scans = 0;
    std::vector<std::string> ScannedPaths;

private:
    PFileObject Build(const std::string& path, std::int64_t size)
    {
        const std::string name = path.substr(path.rfind('/') + 1);
        if (size >= 0) return Make(nullptr, name, okFile, size);
        PFileObject folder = Make(nullptr, name, okFolder);
        const std::string prefix = path + "/";
        for (const auto& [p, s] : m_entries)
            if (p.compare(0, prefix.size(), prefix) == 0 && p.find('/', prefix.size()) == std::string::npos)
                AppendChild(folder, Build(p, s));
        return folder;
    }

    const TVolume* VolumeOf(const std::string& path) const
    {
        const TVolume* best = nullptr;
        for (const auto& [mount, v] : m_volumes)
            if (path.compare(0, mount.size(), mount) == 0 &&
                (!best || mount.size() > best->MountPoint.size()))
                best = &v;
        return best;
    }

    std::map<std::string, std::int64_t> m_entries;
    std::map<std::string, TVolume> m_volumes;
};

inline TVolume MakeVolume(std::string mount, std::uint8_t type, std::string serial, std::string label = "USB")
{
    TVolume v;
    v.MountPoint = std::move(mount);
    v.DriveType = type;
    v.SerialNumber = std::move(serial);
    v.Label = std::move(label);
    return v;
}

} // namespace dexorin::test
