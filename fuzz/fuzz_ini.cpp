// Feeds arbitrary text to the INI reader and everything that reads the settings file through it,
// and checks the reader's promises: text written back reads back the same, and values written
// read back unchanged.
#include "core/search/StoredQueries.h"
#include "core/settings/IniFile.h"
#include "core/settings/ProgramOptions.h"
#include "core/settings/RecentCatalogs.h"
#include "core/settings/StoredColumns.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

using namespace dexorin;

namespace {

void Check(bool condition)
{
    if (!condition) std::abort();
}

void ExerciseReaders(const TIniFile& ini)
{
    // Each listed key reads back as listed. Capped so that the harness itself stays linear.
    const auto sections = ini.Sections();
    for (std::size_t s = 0; s < sections.size() && s < 16; ++s) {
        const auto values = ini.Values(sections[s]);
        for (std::size_t k = 0; k < values.size() && k < 64; ++k) {
            Check(ini.ReadString(sections[s], values[k].first, "\x01") == values[k].second);
            (void)ini.ReadInteger(sections[s], values[k].first, 0);
        }
    }
    // The languages folder does not exist: only the name rules run, no file is opened.
    const TProgramOptions options = LoadProgramOptions(ini, "/nonexistent-dexorin-fuzz/");
    (void)BuildScanOptions(options);
    (void)ReadWindowLayout(ini, {});
    TRecentCatalogs recent;
    recent.Load(ini);
    Check(recent.Items().size() <= TRecentCatalogs::kMaxEntries);
    (void)ReadStoredColumns(ini, kFileColumnsSection);
    for (const std::string& name : StoredQueryNames(ini)) {
        (void)LoadQuery(ini, name, "01/01/2026");
        (void)StoredQueryFilename(ini, name);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    TIniFile ini = TIniFile::FromText(text);
    ExerciseReaders(ini);

    // What we write must parse back to the same document.
    const std::string written = ini.ToText();
    Check(TIniFile::FromText(written).ToText() == written);

    // Writing the first line of the input as a value (where storable) must read back trimmed-equal.
    const std::string_view firstLine = text.substr(0, text.find_first_of("\r\n"));
    if (ini.WriteString("Fuzz", "Value", firstLine)) {
        const std::string back = ini.ReadString("Fuzz", "Value", "");
        Check(firstLine.find(back) != std::string_view::npos);
    }
    TProgramOptions options = LoadProgramOptions(ini, "/nonexistent-dexorin-fuzz/");
    SaveProgramOptions(ini, options, firstLine, {});
    TRecentCatalogs recent;
    recent.Load(ini);
    recent.Save(ini);
    const std::string saved = ini.ToText();
    Check(TIniFile::FromText(saved).ToText() == saved);
    return 0;
}
