/*
 * Reads and writes TProgramOptions against an INI file. Most keys are described by tables that
 * pair a section and key with a member pointer, for booleans, fonts, kind colours and list-view
 * keys. One generic loop reads each key, taking its default from a default-constructed
 * TProgramOptions, and writes it back under the same names. LoadProgramOptions reads the sections
 * in a fixed order and derives the font charsets from the language file name. SaveProgramOptions
 * writes in the same order, with newer keys after older ones. BuildScanOptions copies the scan
 * flags and the plug-in states into what a scan uses.
 */
#include "core/settings/ProgramOptions.h"

#include "core/settings/IniFile.h"
#include "core/util/Format.h"

#include <algorithm>
#include <array>
#include <filesystem>

namespace dexorin {

namespace {

// Every default lives in the member initialisers of the records; the tables below only name keys.
const TProgramOptions kDefaults{};

// The member pointer lets one entry drive both ReadFlags and WriteFlags, so names cannot drift
// between reading and writing.
struct TBoolKey {
    std::string_view Section;
    std::string_view Key;
    bool TProgramOptions::*Member;
};

using O = TProgramOptions;

constexpr std::array<TBoolKey, 5> kGeneralFlags{{
    {"General", "SendToTray", &O::SendToTray},
    {"General", "OneInstance", &O::OneInstance},
    {"General", "ShowHints", &O::ShowHints},
    {"General", "SelectNameOnly", &O::SelectNameOnly},
    {"General", "Associate", &O::Associate},
}};

constexpr std::array<TBoolKey, 5> kInterfaceFlags{{
    {"Interface", "SaveLayout", &O::SaveLayout},
    {"Interface", "Toolbar", &O::Toolbar},
    {"Interface", "AddressLabel", &O::AddressLabel},
    {"Interface", "InfoPanel", &O::InfoPanel},
    {"Interface", "StatusBar", &O::StatusBar},
}};

// Scan, Archives and Descriptions: the 25 flags that open the scan options, in their order.
constexpr std::array<TBoolKey, 25> kScanFlags{{
    {"Scan", "Recurse", &O::Recurse},
    {"Scan", "OnlyFolders", &O::OnlyFolders},
    {"Scan", "ShowProperties", &O::ShowProperties},
    {"Scan", "KeepCommentsOnSync", &O::KeepCommentsOnSync},
    {"Scan", "BatchAddition", &O::BatchAddition},
    {"Scan", "EjectMedia", &O::EjectMedia},
    {"Scan", "IgnoreHiddenFiles", &O::IgnoreHiddenFiles},
    {"Scan", "IgnoreHiddenFolders", &O::IgnoreHiddenFolders},
    {"Scan", "IgnoreEmptyFolders", &O::IgnoreEmptyFolders},
    {"Scan", "IgnoreZeroFiles", &O::IgnoreZeroFiles},
    {"Archives", "BrowseInside", &O::BrowseInside},
    {"Archives", "IncludeSfx", &O::IncludeSfx},
    {"Archives", "Zip", &O::Zip},
    {"Archives", "Rar", &O::Rar},
    {"Archives", "Cab", &O::Cab},
    {"Archives", "Ace", &O::Ace},
    {"Archives", "Tar", &O::Tar},
    {"Descriptions", "Active", &O::DescActive},
    {"Descriptions", "ReadMe", &O::ReadMe},
    {"Descriptions", "Links", &O::Links},
    {"Descriptions", "Audio", &O::Audio},
    {"Descriptions", "Video", &O::Video},
    {"Descriptions", "Images", &O::Images},
    {"Descriptions", "Executables", &O::Executables},
    {"Descriptions", "IdDiz", &O::IdDiz},
}};

// Archive kinds listed besides the classic ones: written after the flags above, so files of
// older versions read them as their defaults.
constexpr std::array<TBoolKey, 4> kArchiveKindFlags{{
    {"Archives", "SevenZip", &O::SevenZip},
    {"Archives", "Iso", &O::Iso},
    {"Archives", "CompressedTar", &O::CompressedTar},
    {"Archives", "Cpio", &O::Cpio},
}};

// Thumbs/Active comes before MaxSize; the six format flags follow it.
constexpr TBoolKey kThumbsActive{"Thumbs", "Active", &O::ThumbsActive};
constexpr std::array<TBoolKey, 6> kThumbFormats{{
    {"Thumbs", "Bmp", &O::Bmp},
    {"Thumbs", "Jpeg", &O::Jpeg},
    {"Thumbs", "Ico", &O::Ico},
    {"Thumbs", "Gif", &O::Gif},
    {"Thumbs", "Png", &O::Png},
    {"Thumbs", "Tga", &O::Tga},
}};

constexpr std::array<TBoolKey, 3> kPluginFlags{{
    {"Plugins", "Active", &O::PluginsActive},
    {"Plugins", "Archive", &O::PluginsArchive},
    {"Plugins", "Description", &O::PluginsDescription},
}};

// Prefix is joined to each font key by FontKey, and Member selects which of the four fonts is read
// or written.
struct TFontKey {
    std::string_view Prefix;
    TFontOptions TProgramOptions::*Member;
};
constexpr std::array<TFontKey, 4> kFonts{{
    {"Tree", &O::TreeFont},
    {"FileList", &O::FileListFont},
    {"SearchList", &O::SearchListFont},
    {"Dialogs", &O::DialogsFont},
}};

// Keys of the Colors section, each paired with the colour member it fills.
constexpr std::array<std::pair<std::string_view, std::int32_t TColorOptions::*>, 6> kKindColors{{
    {"Catalog", &TColorOptions::Catalog},
    {"Group", &TColorOptions::Group},
    {"Disk", &TColorOptions::Disk},
    {"Folder", &TColorOptions::Folder},
    {"Archive", &TColorOptions::Archive},
    {"File", &TColorOptions::File},
}};

// The eleven keys of a list view group, booleans and integers interleaved as the file has them.
struct TListKey {
    // Each entry sets exactly one of Flag and Number. ReadListView and WriteListView test Flag and
    // otherwise use Number.
    std::string_view Key;
    bool TListViewOptions::*Flag = nullptr;
    std::int32_t TListViewOptions::*Number = nullptr;
};
using L = TListViewOptions;
constexpr std::array<TListKey, 11> kListKeys{{
    {"ShowIcons", &L::ShowIcons, nullptr},
    {"BoldName", &L::BoldName, nullptr},
    {"FormatSize", &L::FormatSize, nullptr},
    {"SizeFormat", nullptr, &L::SizeFormat},
    {"DrawStripes", &L::DrawStripes, nullptr},
    {"StripeColor", nullptr, &L::StripeColor},
    {"BackGround", &L::BackGround, nullptr},
    {"BackGroundColor", nullptr, &L::BackGroundColor},
    {"DrawGrid", &L::DrawGrid, nullptr},
    {"GridColor", nullptr, &L::GridColor},
    {"DBClickAction", nullptr, &L::DBClickAction},
}};

// Defaults come from kDefaults, not from options, so a missing or unreadable key gets the record's
// initial value rather than the previous setting.
template <std::size_t N>
void ReadFlags(const TIniFile& ini, const std::array<TBoolKey, N>& keys, TProgramOptions& options)
{
    for (const TBoolKey& key : keys)
        options.*key.Member = ini.ReadBool(key.Section, key.Key, kDefaults.*key.Member);
}

template <std::size_t N>
void WriteFlags(TIniFile& ini, const std::array<TBoolKey, N>& keys, const TProgramOptions& options)
{
    for (const TBoolKey& key : keys)
        ini.WriteBool(key.Section, key.Key, options.*key.Member);
}

// Example: "Tree" and "Size" give "Tree_Size".
std::string FontKey(std::string_view prefix, std::string_view suffix)
{
    return std::string(prefix) + "_" + std::string(suffix);
}

// Defaults come from a plain TFontOptions, the same for all four fonts. Charset is not read here,
// because LoadProgramOptions sets it from the language. The file's key is spelled "UnderLine".
void ReadFont(const TIniFile& ini, std::string_view prefix, TFontOptions& font)
{
    const TFontOptions defaults;
    font.Name = ini.ReadString("Font", FontKey(prefix, "Name"), defaults.Name);
    font.Size = ini.ReadInteger("Font", FontKey(prefix, "Size"), defaults.Size);
    font.Color = ini.ReadInteger("Font", FontKey(prefix, "Color"), defaults.Color);
    font.Bold = ini.ReadBool("Font", FontKey(prefix, "Bold"), defaults.Bold);
    font.Italic = ini.ReadBool("Font", FontKey(prefix, "Italic"), defaults.Italic);
    font.Underline = ini.ReadBool("Font", FontKey(prefix, "UnderLine"), defaults.Underline);
    font.StrikeOut = ini.ReadBool("Font", FontKey(prefix, "StrikeOut"), defaults.StrikeOut);
}

// Charset is not written, since it is never read back.
void WriteFont(TIniFile& ini, std::string_view prefix, const TFontOptions& font)
{
    ini.WriteString("Font", FontKey(prefix, "Name"), font.Name);
    ini.WriteInteger("Font", FontKey(prefix, "Size"), font.Size);
    ini.WriteInteger("Font", FontKey(prefix, "Color"), font.Color);
    ini.WriteBool("Font", FontKey(prefix, "Bold"), font.Bold);
    ini.WriteBool("Font", FontKey(prefix, "Italic"), font.Italic);
    ini.WriteBool("Font", FontKey(prefix, "UnderLine"), font.Underline);
    ini.WriteBool("Font", FontKey(prefix, "StrikeOut"), font.StrikeOut);
}

// Enable comes first, then the six kind colours in the order of kKindColors.
void ReadColors(const TIniFile& ini, TColorOptions& colors)
{
    const TColorOptions defaults;
    colors.Enable = ini.ReadBool("Colors", "Enable", defaults.Enable);
    for (const auto& [key, member] : kKindColors)
        colors.*member = ini.ReadInteger("Colors", key, defaults.*member);
}

void WriteColors(TIniFile& ini, const TColorOptions& colors)
{
    ini.WriteBool("Colors", "Enable", colors.Enable);
    for (const auto& [key, member] : kKindColors)
        ini.WriteInteger("Colors", key, colors.*member);
}

// FileList and SearchList use the same key names in their own sections.
void ReadListView(const TIniFile& ini, std::string_view section, TListViewOptions& list)
{
    const TListViewOptions defaults;
    for (const TListKey& key : kListKeys) {
        if (key.Flag)
            list.*key.Flag = ini.ReadBool(section, key.Key, defaults.*key.Flag);
        else
            list.*key.Number = ini.ReadInteger(section, key.Key, defaults.*key.Number);
    }
}

void WriteListView(TIniFile& ini, std::string_view section, const TListViewOptions& list)
{
    for (const TListKey& key : kListKeys) {
        if (key.Flag)
            ini.WriteBool(section, key.Key, list.*key.Flag);
        else
            ini.WriteInteger(section, key.Key, list.*key.Number);
    }
}

// Path is meant to be a bare file name inside the Languages folder; anything that could lead out
// of that folder is treated like a missing file.
bool IsUsableLanguage(const std::string& name, const std::string& languagesFolder)
{
    // Empty names, the dot names and any name with '/' are refused before the file system is
    // touched.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) return false;
    std::error_code error;
    // The error_code overload reports a failure as false instead of throwing.
    return std::filesystem::is_regular_file(std::filesystem::path(languagesFolder) / name, error);
}

void ReadThumbs(const TIniFile& ini, TProgramOptions& options)
{
    options.ThumbsActive = ini.ReadBool(kThumbsActive.Section, kThumbsActive.Key, kDefaults.ThumbsActive);
    // The size class is one byte holding 0..5; a value outside that is as invalid as a non-number.
    const std::int32_t size = ini.ReadInteger("Thumbs", "MaxSize", kDefaults.ThumbsMaxSize);
    // Example: MaxSize=3 gives 3, while MaxSize=7 or -1 gives the default.
    options.ThumbsMaxSize =
        size >= 0 && size <= 5 ? static_cast<std::uint8_t>(size) : kDefaults.ThumbsMaxSize;
    ReadFlags(ini, kThumbFormats, options);
}

void ReadPlugins(const TIniFile& ini, TProgramOptions& options)
{
    options.PackerPlugins.clear();
    options.ContentPlugins.clear();
    // Every key with a dot is a plug-in file name. The flag keys Active, Archive and Description
    // have none, so they are skipped here and read by ReadFlags below. Example: "a.wcx=0" is a
    // disabled packer, and "b.wdx=x" is an enabled content plug-in.
    for (const auto& [key, value] : ini.Values("Plugins")) {
        if (key.find('.') == std::string::npos) continue;
        // An entry without a usable value counts as enabled.
        const bool enabled = TIniFile::ParseInteger(value).value_or(1) != 0;
        // extension() includes the dot and is uppercased, so ".wcx" and ".WCX" both mark a packer
        // plug-in.
        const bool packer = UpperAscii(std::filesystem::path(key).extension().string()) == ".WCX";
        (packer ? options.PackerPlugins : options.ContentPlugins).emplace_back(key, enabled);
    }
    ReadFlags(ini, kPluginFlags, options);
}

void WriteGeneral(TIniFile& ini, const TProgramOptions& options, std::string_view lastCatalog,
                  const TWindowLayout& layout)
{
    WriteFlags(ini, kGeneralFlags, options);
    // The four sound keys are always written, empty for a sound without an entry: a sound the
    // user cleared must stay cleared at the next start.
    for (std::string_view name : kSoundKeys)
        ini.WriteString("General", name, options.Sound(name));
    // Sounds with other names are written after the fixed ones, in their stored order.
    for (const auto& [name, path] : options.Sounds)
        if (std::find(std::begin(kSoundKeys), std::end(kSoundKeys), name) == std::end(kSoundKeys))
            ini.WriteString("General", name, path);
    // The window layout is written from the layout argument, not from options.
    ini.WriteString("General", "ExplorerPath", options.ExplorerPath);
    ini.WriteString("General", "LastCatalog", lastCatalog);
    ini.WriteInteger("General", "TopLeftX", layout.Left);
    ini.WriteInteger("General", "TopLeftY", layout.Top);
    ini.WriteInteger("General", "Height", layout.Height);
    ini.WriteInteger("General", "Width", layout.Width);
    ini.WriteInteger("General", "State", layout.State);
    ini.WriteInteger("General", "InfoHeight", layout.InfoHeight);
}

void WriteCatalogs(TIniFile& ini, const TProgramOptions& options)
{
    ini.WriteBool("Catalogs", "AutoOpenLastCat", options.AutoOpenLastCat);
    ini.WriteBool("Catalogs", "ShowRecent", options.ShowRecent);
    ini.WriteString("Catalogs", "DefaultPath", options.DefaultPath);
    ini.WriteBool("Catalogs", "CreateBackup", options.CreateBackup);
    ini.WriteBool("Catalogs", "AddToLibrary", options.AddToLibrary);
}

void WritePlugins(TIniFile& ini, const TProgramOptions& options)
{
    WriteFlags(ini, kPluginFlags, options);
    // Packer entries are written before content entries, all in the Plugins section after the
    // three flags.
    for (const auto* table : {&options.PackerPlugins, &options.ContentPlugins})
        for (const auto& [name, enabled] : *table)
            ini.WriteBool("Plugins", name, enabled);
}

} // namespace

// Names compare exactly, with case, unlike message keys. A missing sound gives "".
std::string TProgramOptions::Sound(std::string_view name) const
{
    const auto it = std::find_if(Sounds.begin(), Sounds.end(),
                                 [name](const TSoundEntry& entry) { return entry.first == name; });
    return it == Sounds.end() ? std::string() : it->second;
}

void TProgramOptions::SetSound(std::string_view name, std::string_view path)
{
    const auto it = std::find_if(Sounds.begin(), Sounds.end(),
                                 [name](const TSoundEntry& entry) { return entry.first == name; });
    // An empty path removes the entry, so Sounds never holds an empty path.
    if (path.empty()) {
        if (it != Sounds.end()) Sounds.erase(it);
    } else if (it != Sounds.end()) {
        it->second = std::string(path);
    } else {
        Sounds.emplace_back(name, path);
    }
}

// Drops everything up to the last '/', then takes up to three characters after the first
// underscore, or from the start when there is none. Examples: "Lang_RUS.lng" gives "RUS",
// "English.lng" gives "Eng", and "Lang_" gives "".
std::string LanguageCode(std::string_view fileName)
{
    if (const std::size_t slash = fileName.find_last_of('/'); slash != std::string_view::npos)
        fileName.remove_prefix(slash + 1);
    const std::size_t underscore = fileName.find('_');
    const std::size_t start = underscore == std::string_view::npos ? 0 : underscore + 1;
    return std::string(fileName.substr(std::min(start, fileName.size()), 3));
}

// Example: "RUS" gives RUSSIAN_CHARSET, and any code not listed gives DEFAULT_CHARSET.
std::uint8_t CharsetOfCode(std::string_view code)
{
    // Case matters: "English.lng" gives the code "Eng", which is not in the table.
    if (code == "ENG" || code == "SPA") return ANSI_CHARSET;
    if (code == "RUS") return RUSSIAN_CHARSET;
    if (code == "TUR") return TURKISH_CHARSET;
    return DEFAULT_CHARSET;
}

// Each field read here is overwritten with the file's value or its default. Fields this function
// does not read keep their current value.
void LoadProgramOptions(const TIniFile& ini, const std::string& languagesFolder, TProgramOptions& options)
{
    ReadFlags(ini, kGeneralFlags, options);
    // Only the names in kSoundKeys are read back. SetSound drops empty values, so a cleared sound
    // stays absent.
    options.Sounds.clear();
    for (std::string_view name : kSoundKeys)
        options.SetSound(name, ini.ReadString("General", name, ""));
    options.ExplorerPath = ini.ReadString("General", "ExplorerPath", kDefaults.ExplorerPath);
    ReadFlags(ini, kInterfaceFlags, options);
    options.AutoOpenLastCat = ini.ReadBool("Catalogs", "AutoOpenLastCat", kDefaults.AutoOpenLastCat);
    options.ShowRecent = ini.ReadBool("Catalogs", "ShowRecent", kDefaults.ShowRecent);
    options.DefaultPath = ini.ReadString("Catalogs", "DefaultPath", kDefaults.DefaultPath);
    options.CreateBackup = ini.ReadBool("Catalogs", "CreateBackup", kDefaults.CreateBackup);
    options.AddToLibrary = ini.ReadBool("Catalogs", "AddToLibrary", kDefaults.AddToLibrary);
    for (const TFontKey& font : kFonts)
        ReadFont(ini, font.Prefix, options.*font.Member);
    ReadColors(ini, options.Colors);
    ReadListView(ini, "FileList", options.FileList);
    ReadListView(ini, "SearchList", options.SearchList);
    options.SearchRecurse = ini.ReadBool("SearchList", "Recurse", kDefaults.SearchRecurse);
    options.Language = ini.ReadString("Language", "Path", "");
    // A missing, unsafe or absent file falls back to kDefaultLanguage, which is not checked
    // itself.
    if (!IsUsableLanguage(options.Language, languagesFolder)) options.Language = kDefaultLanguage;
    const std::uint8_t charset = CharsetOfCode(LanguageCode(options.Language));
    // The charset of all four fonts follows the language and is never read from the file.
    for (const TFontKey& font : kFonts)
        (options.*font.Member).Charset = charset;
    ReadFlags(ini, kScanFlags, options);
    ReadFlags(ini, kArchiveKindFlags, options);
    {
        // Whole MiB from 1 up to the 32-bit unsigned range (read as 64 bits, so a limit above
        // 2 TiB is not taken for a negative number); anything else keeps the default.
        const std::int64_t limit = ini.ReadInt64("Archives", "CompressedTarLimit", 0);
        // Examples: a missing key or 0 gives the default, 4096 gives 4096, and 5000000000 exceeds
        // UINT32_MAX and gives the default.
        options.CompressedTarLimitMiB = limit > 0 && limit <= std::int64_t{UINT32_MAX}
                                            ? static_cast<std::uint32_t>(limit)
                                            : kDefaults.CompressedTarLimitMiB;
    }
    // Scan/ContentHashes: "xxh128", "sha256", or empty (off); anything else is off.
    options.ContentHashes =
        ParseHashKind(ini.ReadString("Scan", "ContentHashes", "")).value_or(THashKind::None);
    ReadThumbs(ini, options);
    ReadPlugins(ini, options);
}

TProgramOptions LoadProgramOptions(const TIniFile& ini, const std::string& languagesFolder)
{
    TProgramOptions options;
    LoadProgramOptions(ini, languagesFolder, options);
    return options;
}

// Every field except State falls back to current. State falls back to 0.
TWindowLayout ReadWindowLayout(const TIniFile& ini, const TWindowLayout& current)
{
    TWindowLayout layout;
    layout.Left = ini.ReadInteger("General", "TopLeftX", current.Left);
    layout.Top = ini.ReadInteger("General", "TopLeftY", current.Top);
    layout.Height = ini.ReadInteger("General", "Height", current.Height);
    layout.Width = ini.ReadInteger("General", "Width", current.Width);
    layout.State = ini.ReadInteger("General", "State", 0);
    layout.InfoHeight = ini.ReadInteger("General", "InfoHeight", current.InfoHeight);
    return layout;
}

void SaveProgramOptions(TIniFile& ini, const TProgramOptions& options, std::string_view lastCatalog,
                        const TWindowLayout& layout)
{
    WriteGeneral(ini, options, lastCatalog, layout);
    WriteFlags(ini, kInterfaceFlags, options);
    WriteCatalogs(ini, options);
    for (const TFontKey& font : kFonts)
        WriteFont(ini, font.Prefix, options.*font.Member);
    WriteColors(ini, options.Colors);
    WriteListView(ini, "FileList", options.FileList);
    WriteListView(ini, "SearchList", options.SearchList);
    ini.WriteBool("SearchList", "Recurse", options.SearchRecurse);
    ini.WriteString("Language", "Path", options.Language);
    WriteFlags(ini, kScanFlags, options);
    WriteFlags(ini, kArchiveKindFlags, options);
    // Written as 64 bits to match the ReadInt64 that reads it.
    ini.WriteInt64("Archives", "CompressedTarLimit", options.CompressedTarLimitMiB);
    ini.WriteString("Scan", "ContentHashes", HashKindName(options.ContentHashes));
    ini.WriteBool(kThumbsActive.Section, kThumbsActive.Key, options.ThumbsActive);
    // Stays within 0..5 after ReadThumbs, so it reads back unchanged.
    ini.WriteInteger("Thumbs", "MaxSize", options.ThumbsMaxSize);
    WriteFlags(ini, kThumbFormats, options);
    // Goes last, as ReadPlugins does in LoadProgramOptions.
    WritePlugins(ini, options);
}

TScanOptions BuildScanOptions(const TProgramOptions& options)
{
    TScanOptions scan;
    // Assigns only the TScanFlags part of scan from options, and the cast leaves the other members
    // of scan alone.
    static_cast<TScanFlags&>(scan) = options;
    // One vector holds packer states first and content states after. It is shared, so copies of
    // the scan options see the same states.
    auto states = std::make_shared<TPluginStates>(options.PackerPlugins);
    states->insert(states->end(), options.ContentPlugins.begin(), options.ContentPlugins.end());
    scan.PluginStates = std::move(states);
    return scan;
}

} // namespace dexorin
