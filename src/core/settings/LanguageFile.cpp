/*
 * Reads language files and answers the text lookups made on them: TWindowTexts answers each query
 * with one TIniFile::Find in its window's section, falling back to the caller's current text where
 * a method takes one. TLanguageFile reads a file, decodes it with the character set its file name
 * gives and keeps the parsed INI. Open tries the given path and then the program folder, and
 * ApplyLanguage builds on Open to update a message table and a font. The remaining functions list
 * the language files of a folder, build their paths, set font character sets and read the language
 * switch from the command line.
 */
#include "core/settings/LanguageFile.h"

#include "core/settings/LegacyText.h"
#include "core/settings/MessageTable.h"
#include "core/settings/ProgramOptions.h"
#include "core/util/Format.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace dexorin {

namespace {

// No language file comes near this; a larger one is treated as missing rather than read whole.
constexpr std::uintmax_t kMaxLanguageFileSize = 16U * 1024U * 1024U;

// Builds numbered keys: control "lstA", suffix "_Item" and index 2 give "lstA_Item2".
std::string Indexed(std::string_view control, std::string_view suffix, std::size_t index)
{
    return std::string(control) + std::string(suffix) + std::to_string(index);
}

// Gives nullopt for anything that is not a regular file, whose size cannot be read, that exceeds
// the limit, or that reads short.
std::optional<std::string> ReadSmallFile(const std::string& path)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error || size > kMaxLanguageFileSize) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    std::string text(static_cast<std::size_t>(size), '\0');
    if (!in.read(text.data(), static_cast<std::streamsize>(text.size()))) return std::nullopt;
    return text;
}

TLanguageFile Load(const std::string& path)
{
    const auto text = ReadSmallFile(path);
    // A file that cannot be read becomes empty text, so the result has no Header and Open moves
    // on; path is still passed so Code and Charset come from the name.
    return TLanguageFile::FromText(text.value_or(std::string()), path);
}

} // namespace

std::optional<std::string> TWindowTexts::Find(std::string_view key) const
{
    // m_ini is a pointer into the TLanguageFile this object came from, so every lookup reads that
    // file.
    return m_ini->Find(m_section, key);
}

std::string TWindowTexts::Caption(std::string_view current) const
{
    return Find("Caption").value_or(std::string(current));
}

std::string TWindowTexts::Text(std::string_view control, std::string_view current) const
{
    return Find(control).value_or(std::string(current));
}

std::string TWindowTexts::Hint(std::string_view control, std::string_view current) const
{
    // The key is the control name followed by "_Hint", so control "btnOk" looks up "btnOk_Hint".
    return Find(std::string(control) + "_Hint").value_or(std::string(current));
}

std::optional<std::string> TWindowTexts::Item(std::string_view control, std::size_t index) const
{
    return Find(Indexed(control, "_Item", index));
}

std::string TWindowTexts::HeaderSection(std::string_view control, std::size_t index,
                                        std::string_view current) const
{
    return Find(Indexed(control, "_Section", index)).value_or(std::string(current));
}

std::vector<std::string> TWindowTexts::ListItems(std::string_view control,
                                                 const std::vector<std::string>& current) const
{
    std::vector<std::string> items;
    items.reserve(current.size());
    // One output per current item, so the count never changes; missing keys keep the current text.
    for (std::size_t i = 0; i < current.size(); ++i)
        items.push_back(Item(control, i).value_or(current[i]));
    return items;
}

std::vector<std::string> TWindowTexts::ComboItems(std::string_view control,
                                                  const std::vector<std::string>& current) const
{
    const auto prefix = Find(std::string(control) + "_Prefix");
    std::vector<std::string> items;
    items.reserve(current.size());
    // With current "Red", "Green", "Blue", only N_Item1 = "Verde" and no N_Prefix, the result is
    // "Red 1", "Verde", "Blue 2": counter advances only for items without a key.
    int counter = 1;
    for (std::size_t i = 0; i < current.size(); ++i) {
        if (auto item = Item(control, i))
            items.push_back(std::move(*item));
        else
            items.push_back(prefix.value_or(current[i]) + " " + std::to_string(counter++));
    }
    return items;
}

std::string TWindowTexts::TabCaption(std::string_view control, std::size_t index,
                                     std::string_view current) const
{
    // The blanks are added even when the key is missing, so current text gains them too.
    return " " + Find(Indexed(control, "_Tab", index)).value_or(std::string(current)) + " ";
}

TLanguageFile TLanguageFile::Open(std::string_view path, std::string_view programFolder)
{
    // When the first load has no Header it is dropped; the second load's path is a plain
    // concatenation, so programFolder must end with a separator.
    TLanguageFile file = Load(std::string(path));
    if (file.HasHeader()) return file;
    return Load(std::string(programFolder) + std::string(path));
}

TLanguageFile TLanguageFile::FromText(std::string_view text, std::string_view fileName)
{
    TLanguageFile file;
    // m_path must be set before decoding, because Charset derives the code page from it.
    file.m_path = std::string(fileName);
    file.m_ini = TIniFile::FromText(DecodeLegacyText(text, file.Charset()));
    return file;
}

TLanguageHeader TLanguageFile::Header() const
{
    return {m_ini.Find("Header", "Language"), m_ini.Find("Header", "Author"),
            m_ini.Find("Header", "Version")};
}

std::string TLanguageFile::Code() const
{
    return LanguageCode(m_path);
}

std::uint8_t TLanguageFile::Charset() const
{
    return CharsetOfCode(Code());
}

bool TLanguageFile::ApplyMessages(TMessageTable& messages) const
{
    return messages.ReplaceFrom(m_ini);
}

std::string LanguageFilePath(std::string_view programFolder, std::string_view fileName)
{
    // Plain concatenation: programFolder must end with a separator, and kLanguagesFolder supplies
    // the one before fileName.
    return std::string(programFolder) + std::string(kLanguagesFolder) + std::string(fileName);
}

std::vector<std::string> ListLanguageFiles(std::string_view programFolder)
{
    std::vector<std::string> names;
    std::error_code error;
    const std::string folder = std::string(programFolder) + std::string(kLanguagesFolder);
    // Stepping with an error code: the range-for form would throw on a folder that vanishes.
    std::filesystem::directory_iterator it(folder, error), end;
    // Stepping with increment(error) ends the loop on the first error, so a failing folder gives
    // the names collected so far.
    for (; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        std::error_code typeError;
        // typeError is not checked: an entry whose type cannot be read counts as not a directory
        // and is kept when its name matches.
        if (!it->is_directory(typeError) && MatchesMask(name, "DEXOR_*.lng")) names.push_back(name);
    }
    // std::string comparison orders by bytes, so upper-case names sort before lower-case ones.
    std::sort(names.begin(), names.end());
    return names;
}

TLanguageFile ApplyLanguage(std::string_view path, std::string_view programFolder, TMessageTable* messages,
                            TFontOptions* font)
{
    TLanguageFile file = TLanguageFile::Open(path, programFolder);
    // The result of ApplyMessages is not used: without a Messages section the table just stays as
    // it was.
    if (messages) file.ApplyMessages(*messages);
    // The font takes the charset even when neither path held a file, since Charset comes from the
    // name alone.
    if (font) font->Charset = file.Charset();
    return file;
}

void SetLanguageCharsets(TProgramOptions& options, std::string_view languageFile)
{
    // Decided once from the tree font and copied to the other three, so all four always agree.
    options.TreeFont.Charset = CharsetOfCode(LanguageCode(languageFile));
    for (TFontOptions* font : {&options.FileListFont, &options.SearchListFont, &options.DialogsFont})
        font->Charset = options.TreeFont.Charset;
}

std::optional<std::string> LanguageFromCommandLine(const std::vector<std::string>& arguments)
{
    // The size check comes first so both indexes exist; upper-casing makes "/l" and "/L" both
    // match.
    if (arguments.size() < 2 || UpperAscii(arguments[0]) != "/L") return std::nullopt;
    return arguments[1];
}

} // namespace dexorin
