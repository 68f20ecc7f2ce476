#pragma once
// TProgramOptions: every user preference of the settings file, read with its default, and written
// back key by key so that keys the program does not know stay in the file. Also the window layout
// keys and the scan options built from the record.

#include "core/scan/ScanTypes.h"
#include "core/util/Snapshot.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dexorin {

class TIniFile;

// Colour values as the settings file stores them (32-bit, 0x00BBGGRR for an RGB colour).
inline constexpr std::int32_t clNone = 0x1FFFFFFF;    // no colour
inline constexpr std::int32_t clDefault = 0x20000000; // the control's default colour
// System colours have the top bit set and the system colour index below it; they read as negative.
inline constexpr std::int32_t SystemColor(int index)
{
    return static_cast<std::int32_t>(0x80000000U | unsigned(index));
}
inline constexpr std::int32_t clWindow = SystemColor(5); // -2147483643
[[nodiscard]] constexpr bool IsSystemColor(std::int32_t color)
{
    return color < 0;
}

// Character sets of fonts, as the language code gives them.
inline constexpr std::uint8_t ANSI_CHARSET = 0;
inline constexpr std::uint8_t DEFAULT_CHARSET = 1;
inline constexpr std::uint8_t TURKISH_CHARSET = 162;
inline constexpr std::uint8_t RUSSIAN_CHARSET = 204;

// A font described as data; the GUI turns it into a real font.
struct TFontOptions {
    std::string Name = "Tahoma";
    std::int32_t Size = 8; // points
    std::int32_t Color = clDefault;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
    std::uint8_t Charset = ANSI_CHARSET; // not stored: follows the language

    bool operator==(const TFontOptions&) const = default;
};

// Text colours of tree and list items by object kind.
struct TColorOptions {
    bool Enable = false;
    std::int32_t Catalog = clNone;
    std::int32_t Group = clNone;
    std::int32_t Disk = clNone;
    std::int32_t Folder = clNone;
    std::int32_t Archive = clNone;
    std::int32_t File = clNone;

    bool operator==(const TColorOptions&) const = default;
};

// The view group of one list (section FileList for the contents list, SearchList for the results).
struct TListViewOptions {
    bool ShowIcons = true;
    bool BoldName = false;
    bool FormatSize = false;
    std::int32_t SizeFormat = 0; // 0 kilobytes, 1 megabytes, 2 gigabytes
    bool DrawStripes = true;
    std::int32_t StripeColor = 16250871; // 0xF7F7F7
    bool BackGround = false;
    std::int32_t BackGroundColor = 16777215; // white
    bool DrawGrid = true;
    std::int32_t GridColor = 13160660; // 0xC8D0D4
    // Contents list: 0 execute, 1 open in the file manager, 2 properties. Results list: 0 locate in
    // catalog, 1 properties.
    std::int32_t DBClickAction = 0;

    bool operator==(const TListViewOptions&) const = default;
};

// An entry of the sound table (name Snd_Scan, Snd_Sync, Snd_Open or Snd_Save, and a file path) or
// of a plug-in table (plug-in file name, enabled).
using TSoundEntry = std::pair<std::string, std::string>;
using TPluginEntryState = std::pair<std::string, bool>;

// The four sound keys, in the order they are read and written.
inline constexpr std::string_view kSoundKeys[] = {"Snd_Scan", "Snd_Sync", "Snd_Open", "Snd_Save"};
inline constexpr std::string_view kDefaultLanguage = "DEXOR_ENG.lng";

struct TProgramOptions : TScanFlags {
    // General
    bool SendToTray = false;
    bool OneInstance = false;
    bool ShowHints = true;
    bool SelectNameOnly = false;
    bool Associate = true;
    // Only sounds whose path is not empty have an entry.
    std::vector<TSoundEntry> Sounds;
    std::string ExplorerPath;
    // Interface
    bool SaveLayout = true;
    bool Toolbar = true;
    bool AddressLabel = true;
    bool InfoPanel = true;
    bool StatusBar = true;
    // Catalogs
    bool AutoOpenLastCat = true;
    bool ShowRecent = true;
    std::string DefaultPath;
    bool CreateBackup = false;
    // Catalogs that are opened, saved or scanned into join the library of catalogs.
    bool AddToLibrary = true;
    // Font
    TFontOptions TreeFont;
    TFontOptions FileListFont;
    TFontOptions SearchListFont;
    TFontOptions DialogsFont;
    // Colors
    TColorOptions Colors;
    TListViewOptions FileList;
    TListViewOptions SearchList;
    // The search page's "Search in subfolders" box as it was last left (SearchList/Recurse): a
    // first search from the root then finds the files below it.
    bool SearchRecurse = true;
    // Language: a file name inside the "Languages" folder.
    std::string Language{kDefaultLanguage};
    // Scan, Archives, Descriptions, Thumbs and the Plugins switches are the members of TScanFlags.
    // Plugins: the plug-in files and whether each is enabled.
    std::vector<TPluginEntryState> PackerPlugins;  // keys whose extension is ".WCX" in any case
    std::vector<TPluginEntryState> ContentPlugins; // every other dotted key

    // The path of a sound, "" when the table has no entry for it.
    [[nodiscard]] std::string Sound(std::string_view name) const;
    // Sets a sound's path; an empty path removes the entry.
    void SetSound(std::string_view name, std::string_view path);
};

// The main window's position, size and state, and the information panel's height.
struct TWindowLayout {
    std::int32_t Left = 0;
    std::int32_t Top = 0;
    std::int32_t Height = 0;
    std::int32_t Width = 0;
    std::int32_t State = 0; // 0 normal, 1 minimised, 2 maximised
    std::int32_t InfoHeight = 0;

    bool operator==(const TWindowLayout&) const = default;
};

// The language code of a language file name: the three characters after the first "_" of its file
// name ("DEXOR_RUS.lng" gives "RUS"); a name without "_" gives its first three characters. Fewer
// characters are given when the name is shorter. Any folder part of the path is ignored.
[[nodiscard]] std::string LanguageCode(std::string_view fileName);
// ENG and SPA 0, RUS 204, TUR 162, anything else 1 (upper case only: "Eng" gives 1).
[[nodiscard]] std::uint8_t CharsetOfCode(std::string_view code);

// Fills options from ini, every missing or invalid key taking its default, in the documented order
// of sections. languagesFolder is the "Languages" folder beside the program: a `Language`/`Path`
// that is empty, is not a plain file name, or names no file there becomes "DEXOR_ENG.lng". The
// four fonts take the character set of the language's code.
void LoadProgramOptions(const TIniFile& ini, const std::string& languagesFolder, TProgramOptions& options);
[[nodiscard]] TProgramOptions LoadProgramOptions(const TIniFile& ini, const std::string& languagesFolder);

// Reads the layout keys of section General, each missing or invalid key keeping the value of
// current (the window's present bounds); a missing State reads as 0 (normal). The caller applies
// the result only when SaveLayout is set, and ignores a State outside 0..2.
[[nodiscard]] TWindowLayout ReadWindowLayout(const TIniFile& ini, const TWindowLayout& current);

// Writes every key of options in the documented order, plus General/LastCatalog and the layout
// keys (always, whatever SaveLayout says). The four sound keys are written empty for sounds
// without an entry, so a cleared sound stays cleared. Keys that cannot be stored (a plug-in name holding "="
// or a line break) are skipped. The column sections are written by WriteStoredColumns.
void SaveProgramOptions(TIniFile& ini, const TProgramOptions& options, std::string_view lastCatalog,
                        const TWindowLayout& layout);

// The program options that windows and worker threads share: an immutable snapshot that Replace
// swaps whole and atomically. A reader keeps the snapshot it took for as long as it needs it (a
// scan takes its options once, when it starts), so an Options dialog may replace the options
// while a scan or a search runs. Safe from any thread.
class TOptionsStore {
public:
    TOptionsStore() = default;
    explicit TOptionsStore(TProgramOptions options) : m_current(std::move(options)) {}

    [[nodiscard]] std::shared_ptr<const TProgramOptions> Current() const { return m_current.Load(); }
    void Replace(TProgramOptions options) { m_current.Store(std::move(options)); }

private:
    TSnapshot<TProgramOptions> m_current;
};

// The scan options handed to the scanner: the TScanFlags part of options, and a new list with the
// packer plug-in entries followed by the content plug-in entries.
[[nodiscard]] TScanOptions BuildScanOptions(const TProgramOptions& options);

} // namespace dexorin
