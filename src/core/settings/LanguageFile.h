#pragma once
// Language files: INI files named "DEXOR_" + a three-letter code + ".lng" in the "Languages" folder
// of the program data folder. A file holds a Header section (how a file is recognised as a language
// file), a Messages section that replaces the message table, and one section per window with the
// texts of its controls keyed by control name. The GUI applies these texts to widgets by name; this
// file gives the lookups and the rules that decide each text.

#include "core/settings/IniFile.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dexorin {

class TMessageTable;
struct TFontOptions;
struct TProgramOptions;

inline constexpr std::string_view kLanguagesFolder = "Languages/";

// The texts of one window section. Every lookup takes a control name N as the window names it.
class TWindowTexts {
public:
    TWindowTexts(const TIniFile& ini, std::string section) : m_ini(&ini), m_section(std::move(section)) {}

    // The window caption, or current when the file has no Caption key.
    [[nodiscard]] std::string Caption(std::string_view current) const;
    // Key N: the caption of a button, label, tool button, menu item, check box, radio button, group
    // box or tab sheet; current when missing.
    [[nodiscard]] std::string Text(std::string_view control, std::string_view current) const;
    // Key N_Hint; current when missing.
    [[nodiscard]] std::string Hint(std::string_view control, std::string_view current) const;
    // Key N_Item<i> of a list box, check list box or dialog tree view (i counts every node in tree
    // order); nullopt when missing, and the item keeps its text.
    [[nodiscard]] std::optional<std::string> Item(std::string_view control, std::size_t index) const;
    // Key N_Section<i> of a header control; current when missing.
    [[nodiscard]] std::string HeaderSection(std::string_view control, std::size_t index,
                                            std::string_view current) const;
    // The items of a list box or check list box: each item with an N_Item key takes its value.
    [[nodiscard]] std::vector<std::string> ListItems(std::string_view control,
                                                     const std::vector<std::string>& current) const;
    // The items of a combo box: an item with an N_Item key takes its value; every other item becomes
    // N_Prefix (default: its own current text), a blank and a running number that starts at 1 and
    // counts only those items. So a combo box without any keys numbers its items after their texts.
    [[nodiscard]] std::vector<std::string> ComboItems(std::string_view control,
                                                      const std::vector<std::string>& current) const;
    // Tab i of a tab bar: a blank, N_Tab<i> (default: current), and a blank. A tab without a key thus
    // gains a blank at each end every time a language is applied.
    [[nodiscard]] std::string TabCaption(std::string_view control, std::size_t index,
                                         std::string_view current) const;

private:
    [[nodiscard]] std::optional<std::string> Find(std::string_view key) const;

    const TIniFile* m_ini;
    std::string m_section;
};

// The Header values of a language file; each nullopt when its key is absent.
struct TLanguageHeader {
    std::optional<std::string> Language; // display name in the language chooser
    std::optional<std::string> Author;
    std::optional<std::string> Version;
};

class TLanguageFile {
public:
    // Opens a language file. path is tried first; when it has no Header section (missing, unreadable
    // or not a language file), programFolder + path is tried instead and becomes the path used,
    // whether or not it has a Header. A file found in neither place reads as an empty file. Text
    // that is not valid UTF-8 is decoded in the code page of the character set that the file name's
    // language code gives (RUS Windows-1251, TUR Windows-1254, otherwise Windows-1252).
    [[nodiscard]] static TLanguageFile Open(std::string_view path, std::string_view programFolder);
    // A language file from text, named fileName (which gives the code and character set). For tests.
    [[nodiscard]] static TLanguageFile FromText(std::string_view text, std::string_view fileName);

    // The path actually used.
    [[nodiscard]] const std::string& Path() const { return m_path; }
    [[nodiscard]] const TIniFile& Ini() const { return m_ini; }
    [[nodiscard]] bool HasHeader() const { return m_ini.SectionExists("Header"); }
    [[nodiscard]] TLanguageHeader Header() const;
    // The language code of the file name and its character set.
    [[nodiscard]] std::string Code() const;
    [[nodiscard]] std::uint8_t Charset() const;

    // The texts of the window section named window ("frmMain", "frmOptions" ...). The returned object
    // refers to this file and must not outlive it.
    [[nodiscard]] TWindowTexts Window(std::string_view window) const { return {m_ini, std::string(window)}; }

    // Replaces the message table by the Messages section when there is one (see
    // TMessageTable::ReplaceFrom); false, table unchanged, when there is none.
    bool ApplyMessages(TMessageTable& messages) const;

private:
    std::string m_path;
    TIniFile m_ini;
};

// The path of a language inside the program data folder: programFolder + "Languages/" + fileName.
[[nodiscard]] std::string LanguageFilePath(std::string_view programFolder, std::string_view fileName);

// The language chooser's list: the names of the files in programFolder's "Languages" folder that
// match "DEXOR_*.lng" (ASCII case ignored), folders excluded, sorted by name so that the list does
// not depend on the order the file system returns.
[[nodiscard]] std::vector<std::string> ListLanguageFiles(std::string_view programFolder);

// Opens path as TLanguageFile::Open does, then, when messages is given and the file has a Messages
// section, replaces the table from it, and when font is given, gives it the language's character
// set. Returns the file, whose window sections the caller applies to its widgets.
TLanguageFile ApplyLanguage(std::string_view path, std::string_view programFolder, TMessageTable* messages,
                            TFontOptions* font);

// After a language is chosen in the Options dialog: the tree font takes the character set of the
// language file's code, and the other three fonts copy it.
void SetLanguageCharsets(TProgramOptions& options, std::string_view languageFile);

// The language given on the command line (arguments without the program name): the second argument
// when the first is "/l" in any case; nullopt otherwise, or when the second is missing. That file
// is used for this run only; the Language/Path setting does not change.
[[nodiscard]] std::optional<std::string> LanguageFromCommandLine(const std::vector<std::string>& arguments);

} // namespace dexorin
