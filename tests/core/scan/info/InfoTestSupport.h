/*
 * Fixtures are read from DEXORIN_TEST_DATA_DIR/info. File objects are held in a unique_ptr whose
 * deleter frees the whole object tree. TempFolder makes a unique folder with mkdtemp and removes
 * it, with everything inside, when it goes out of scope.
 */
#pragma once
// Fixture access and small helpers shared by the information-step tests.

#include "core/catalog/FileObject.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace dexorin::test {

inline std::string InfoFixture(const std::string& name)
{
    return std::string(DEXORIN_TEST_DATA_DIR) + "/info/" + name;
}

inline std::vector<std::uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty vector, since the stream yields no bytes.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::vector<std::uint8_t> FixtureBytes(const std::string& name)
{
    return ReadBytes(InfoFixture(name));
}

inline void WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

struct ObjectDeleter {
    void operator()(TFileObject* object) const { FreeObjectTree(object); }
};
using ObjectPtr = std::unique_ptr<TFileObject, ObjectDeleter>;

inline ObjectPtr NewFile(const std::string& name = "file")
{
    // Created as a plain file object (okFile) and owned through ObjectPtr, so tests never free it
    // by hand.
    return ObjectPtr(NewObject(name, okFile, false));
}

// The object's Info as a map, for whole-list comparisons.
inline std::map<std::string, std::string> InfoMap(const TFileObject& object)
{
    std::map<std::string, std::string> values;
    // When a key repeats, the later entry overwrites the earlier one, so the map keeps the last
    // value.
    for (const auto& v : object.Info())
        values[v.Key] = v.Value;
    return values;
}

// A folder under the system's temporary folder, removed with everything in it.
class TempFolder {
public:
    TempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "dexorin-info-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place, hence pattern.data(). If it fails, the path stays
        // empty.
        m_path = ::mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~TempFolder()
    {
        std::error_code ec;
        // The error_code overload keeps the destructor from throwing; a failed removal is ignored.
        std::filesystem::remove_all(m_path, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    [[nodiscard]] const std::filesystem::path& Path() const { return m_path; }
    // Copies a fixture under a new name and gives the copy's path.
    std::string CopyAs(const std::string& fixture, const std::string& name) const
    {
        // overwrite_existing lets a fixture be copied again under a name already used.
        std::filesystem::copy_file(InfoFixture(fixture), m_path / name,
                                   std::filesystem::copy_options::overwrite_existing);
        return (m_path / name).string();
    }

private:
    std::filesystem::path m_path;
};

} // namespace dexorin::test
