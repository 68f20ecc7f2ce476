#pragma once
// Content plug-ins (".wdx"): libraries that supply extra values for files (tags, page counts,
// package fields...). A scan stores each value in the file's Info under the key made of the
// plug-in's file name, the character 17 and the field name; the catalog's plug-in list names
// those fields for columns and search conditions.
//
// Every call into a plug-in holds the library's lock (PluginLibrary.h).

#include "core/catalog/Catalog.h"
#include "core/catalog/FileObject.h"
#include "core/scan/ScanHooks.h"
#include "core/scan/ScanTypes.h"
#include "core/scan/archive/PluginLibrary.h"

#include <memory>
#include <string>
#include <vector>

namespace dexorin {

// One content plug-in a scan may use.
struct TContentPluginLine {
    std::string FileName;   // "audioinfo.wdx"
    std::string Extensions; // "MP3|OGG|", or "0" for a plug-in that applies to every file
    TPluginModule* Module = nullptr;
    struct TField {
        std::string Name;
        int Type = 0;
    };
    std::vector<TField> Fields; // as ContentGetSupportedField gave them at preparation
};

class TContentPlugins {
public:
    TContentPlugins() = default;

    // Builds the table for a scan (emptied first; nothing is loaded unless PluginsActive and
    // PluginsDescription are set). For every ".wdx" of folders (ListPluginFiles order): the library
    // is loaded for the rest of the program's run (set-default-params called with iniName); one
    // without ContentGetDetectString, or whose detection string is not empty but names no
    // extension in EXT="..." terms, is left out. An empty detection string makes a plug-in apply
    // to every file. The plug-in's fields are enumerated here once.
    void Prepare(const TScanOptions& options, const std::vector<std::string>& folders,
                 const std::string& iniName = DefaultPluginIniName("wdx.ini"));

    // The content plug-in step for one file: each table line that applies to the file's extension
    // and whose plug-in is enabled in PluginStates is asked for every field; non-empty values are
    // stored in object's Info (a value the plug-in reports as empty, missing or failed stores
    // nothing). A plug-in without ContentGetSupportedField or ContentGetValue(W) gives nothing.
    void ExtractPluginValues(const std::string& path, TFileObject& object) const;

    // ExtractPluginValues as the scanner's hook. The table must outlive the hook.
    [[nodiscard]] TContentPluginHook Hook() const;

    [[nodiscard]] const std::vector<TContentPluginLine>& Table() const { return m_table; }

private:
    std::vector<TContentPluginLine> m_table;
    std::shared_ptr<TPluginStates> m_states;
};

// The extension list of a detection string: the text between the quotes of every EXT="..." term
// (letters, digits, '_', '-', '.'), each followed by "|", upper-cased. Empty when none.
[[nodiscard]] std::string ExtensionListOf(std::string_view detectString);

// The catalog's plug-in list for the ".wdx" files of folders (ListPluginFiles order): per plug-in
// that exports ContentGetSupportedField, a record (FieldType 255) whose Fields are its fields of
// types 1, 3, 4, 5, 8, 10 and 11 (UTF-16 text, listed as 8), numbered by a running Id over all
// plug-ins. Names and keys are cut to 255 bytes. The libraries are closed again but stay mapped
// (unmapping plug-ins is not safe).
[[nodiscard]] std::vector<TPluginEntry>
BuildPluginList(const std::vector<std::string>& folders,
                const std::string& iniName = DefaultPluginIniName("wdx.ini"));
[[nodiscard]] std::vector<TPluginEntry> BuildPluginList(const std::string& folder);

// The Info key of a plug-in field: file name, the character 17, field name, cut to 255 bytes.
[[nodiscard]] std::string PluginFieldKey(std::string_view fileName, std::string_view fieldName);

} // namespace dexorin
