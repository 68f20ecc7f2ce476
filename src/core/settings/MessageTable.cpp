/*
 * Holds the program's run-time messages: a fixed table of built-in English texts by key, and
 * TMessageTable, an ordered vector of key/text pairs that starts as a copy of that table. Every
 * key comparison goes through SameKey, which folds only ASCII a..z, so "str_name" and "STR_NAME"
 * are the same key everywhere. A language file replaces the whole table through ReplaceFrom, whose
 * values pass through UnescapeMessageText. MessageOrBuiltIn then falls back to the built-in text
 * for keys that file lacks, and ColumnTitle maps the built-in column ids to their keys.
 */
#include "core/settings/MessageTable.h"

#include "core/settings/IniFile.h"

#include <algorithm>
#include <array>

#ifndef DEXORIN_HOMEPAGE_URL
// Used as the STR_HOMEPAGE text when the build does not define its own.
#define DEXORIN_HOMEPAGE_URL "https://www.hollowmere.com/dexorin/"
#endif

namespace dexorin {

namespace {

// The order is part of the table: a language file generated from it lists the keys this way.
constexpr std::array<TBuiltInMessage, 102> kBuiltIn{{
    {"STR_PLUGINPATH", "Plugins\\WDX\\"},
    {"STR_SELFOLDER", "Select Folder:"},
    {"STR_PROPERTIES", "Properties of \"%s\""},
    {"STR_REMOVABLE", "REMOVABLE"},
    {"STR_FIXED", "FIXED"},
    {"STR_CDROM", "CDROM"},
    {"STR_NETWORK", "NETWORK"},
    {"STR_DISKGB", "%s Gb (%s Bytes)"},
    {"STR_DISKGBONLY", "%s Gb"},
    {"STR_INTINFO", "Internal Info"},
    {"STR_PROPERTIESSINGLE", "Properties"},
    {"STR_SELOBJECTS", "Selected %d objects"},
    {"STR_CLEARHISTORY", "Clear History"},
    {"STR_FULLACCESS", "Enter a password for full access to this catalog:"},
    {"STR_INVALIDPASSWORD", "Invalid password!"},
    {"STR_CONFIRMDELONSYNC",
     "Object \"%s\" does not exists on media anymore.\n\rDo you want to delete this object from catalog?"},
    {"STR_CONFIRMDELETION", "Do you really want to delete selected item(s) from catalog?"},
    {"STR_DIFFERENTPATHS", "Different Paths"},
    {"STR_DELETEMARK", "Do you really want to delete bookmark \"%s\" from catalog?"},
    {"STR_NEEDSAVING", "Current catalog has been modified. Do you want to save changes?"},
    {"STR_UNABLEOPEN", "Unable to open this file!"},
    {"STR_UNABLESAVE", "Unable to save this file!"},
    {"STR_BOOKMARKEXISTS", "Link on selected path already exists in your bookmarks list.\n\rDo you want to "
                           "rename it from \"%s\" to \"%s\"?"},
    {"STR_HOMEPAGE", DEXORIN_HOMEPAGE_URL},
    {"STR_CANNOTEXEC", "Unable to continue execution! Current object no longer exists on media."},
    {"STR_CONTINUEEXEC",
     "Object \"%s\" does not exists on media anymore!\n\rContinue execution for next selected objects?"},
    {"STR_LISTEDOBJECTS", "Listed Objects: %s (%s)"},
    {"STR_FORMATGB", "0.00 Gb"},
    {"STR_FORMATMB", "0.00 Mb"},
    {"STR_FORMATKB", "0.00 Kb"},
    {"STR_FORMATB", "0.00 Bytes"},
    {"STR_FILESIZE", "File Size"},
    {"STR_RELATION", "Relation"},
    {"STR_UNITS", "Units"},
    {"STR_VALUE", "Value"},
    {"STR_FILEDATE", "File Date"},
    {"STR_DATEFROM", "Date From"},
    {"STR_DATETO", "Date To"},
    {"STR_WORDORPHRASE", "A Word Or A Phrase In Comments"},
    {"STR_TEXT", "Text"},
    {"STR_NAME", "Name"},
    {"STR_EXT", "Ext"},
    {"STR_SIZE", "Size"},
    {"STR_DATE", "Date"},
    {"STR_PATH", "Path"},
    {"STR_ATTR", "Attributes"},
    {"STR_FILEWITHNAME", "File \"%s\""},
    {"STR_FOLDER", "Folder"},
    {"STR_SEARCHINACTIVE", "Search Inactive"},
    {"STR_SEARCHABORTED", "Found %s object(s) - Search Aborted"},
    {"STR_SEARCHCOMPLETE", "Found %s object(s) - Search Complete"},
    {"STR_FILEOPENNING", "Openning the file..."},
    {"STR_EXPANDTOMEM", "Expanding file to the memory..."},
    {"STR_DECRYPTFILE", "Decrypting the file..."},
    {"STR_LOADPLUGINS_B", "Loading plugins list..."},
    {"STR_LOADPLUGINS_E", "Plugins list was loaded"},
    {"STR_BEGINLOADING", "Loading the file..."},
    {"STR_ENDLOADING", "File was loaded"},
    {"STR_SAVEPLUGINS_B", "Saving plugins list..."},
    {"STR_SAVEPLUGINS_E", "Plugins list was saved"},
    {"STR_BEGINSAVING", "Saving the file..."},
    {"STR_ENDSAVING", "File was saved"},
    {"STR_ENCRYPTFILE", "Encrypting the file..."},
    {"STR_ASSIGNTOTREE", "Building objects tree..."},
    {"RL_MORE", "More"},
    {"RL_LESS", "Less"},
    {"RL_EQUAL", "Equal"},
    {"RL_NOTEQUAL", "Not Equal"},
    {"UN_BYTES", "Bytes"},
    {"UN_KBYTES", "KBytes"},
    {"UN_MBYTES", "MBytes"},
    {"UN_GBYTES", "GBytes"},
    {"STR_RESUME", "Resume"},
    {"STR_PAUSE", "Pause"},
    {"STR_ABORT", "Abort operation?"},
    {"STR_CONFIRMATION", "Confirmation"},
    {"STR_WCXPATH", "Plugins\\WCX\\"},
    {"STR_BUILDING", "Building Tree..."},
    {"STR_INVALIDPASSWORD_2", "Invalid password or password confirmation!"},
    {"STR_SAVINGWAIT", "Saving, please wait..."},
    {"STR_LOADINGWAIT", "Loading, please wait..."},
    {"STR_COMBOEXBROWSE", "Browse..."},
    {"STR_FILENOTFOUND", "File \"%s\" was not found."},
    // Archive kinds listed besides the classic ones, and the limit of compressed TAR listings.
    {"STR_ARCH_7Z", "7-Zip Archive"},
    {"STR_ARCH_ISO", "ISO Image"},
    {"STR_ARCH_TARCOMPRESSED", "Compressed TAR Archive (tar.gz, tar.bz2, tar.xz, tar.zst)"},
    {"STR_ARCH_CPIO", "CPIO Archive"},
    {"STR_ARCH_TARLIMIT", "Read compressed TAR archives up to %s MB"},
    // A search that could not go on, and the name of a stored query.
    {"STR_SEARCHFAILED", "Found %s object(s) - Search Failed: %s"},
    {"STR_QUERYNAME", "Query name:"},
    // The search of every catalog in the library: the "Look in" entry, the results' column of the
    // catalog and a catalog it could not search.
    {"STR_LOOKINLIBRARY", "All catalogs in the library"},
    {"STR_CATALOGCOLUMN", "Catalog"},
    {"STR_LIBRARYSKIPPED", "Skipped %s: %s"},
    // The titles of the file dialogs' filters, the answers to the question before a modified
    // catalog closes, and the title's mark of a catalog opened read-only.
    {"STR_FILTERALL", "All Supported Types"},
    {"STR_FILTERPLAIN", "Dexorin Catalog"},
    {"STR_FILTERSCRAMBLED", "Dexorin Scrambled Catalog"},
    {"STR_FILTERPASSWORD", "Dexorin Encrypted Catalog"},
    {"STR_SAVE", "Save"},
    {"STR_DISCARD", "Discard"},
    {"STR_CANCEL", "Cancel"},
    {"STR_READONLYMARK", "[read-only]"},
    // A search without subfolders that found nothing where there are subfolders.
    {"STR_SEARCHSUBFOLDERS", "No objects found here; search in subfolders?"},
}};

// Only a..z change. Other bytes, including those of multibyte UTF-8, must match exactly.
char FoldAscii(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// The size check comes first, so the three-iterator std::equal never reads past the end of b.
bool SameKey(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return FoldAscii(x) == FoldAscii(y); });
}

} // namespace

// The span points at a namespace-scope constexpr array, so it stays valid for the whole run.
std::span<const TBuiltInMessage> BuiltInMessages()
{
    return kBuiltIn;
}

// A linear search that returns the first matching key. An unknown key gives an empty view.
std::string_view BuiltInMessage(std::string_view key)
{
    for (const TBuiltInMessage& message : kBuiltIn)
        if (SameKey(message.Key, key)) return message.Text;
    return {};
}

// The decision rests on Contains rather than on an empty result, because Message also returns ""
// for a missing key. Both a key a language file omitted and a key removed by Set with an empty
// text fall back to the English text.
std::string MessageOrBuiltIn(const TMessageTable& messages, std::string_view key)
{
    return messages.Contains(key) ? messages.Message(key) : std::string(BuiltInMessage(key));
}

TMessageTable::TMessageTable()
{
    // A new table therefore matches BuiltInMessages in content and order.
    LoadDefaults();
}

void TMessageTable::LoadDefaults()
{
    // Clearing first drops any language-file or Set entries, so the result is exactly the built-in
    // list.
    m_entries.clear();
    m_entries.reserve(kBuiltIn.size());
    for (const TBuiltInMessage& message : kBuiltIn)
        m_entries.emplace_back(message.Key, message.Text);
}

void TMessageTable::Set(std::string_view key, std::string_view text)
{
    // One search serves all three cases below, and the stored spelling of a matched key is kept.
    const auto it = std::find_if(m_entries.begin(), m_entries.end(),
                                 [key](const TEntry& entry) { return SameKey(entry.first, key); });
    if (text.empty()) {
        // An entry with an empty text is erased instead of stored, so Contains is never true for
        // an empty text. ReplaceFrom keeps the same rule by skipping empty values.
        if (it != m_entries.end()) m_entries.erase(it);
    } else if (it != m_entries.end()) {
        it->second = std::string(text);
    } else {
        // A new key is appended with the spelling given, after all existing entries.
        m_entries.emplace_back(key, text);
    }
}

std::string TMessageTable::Message(std::string_view key) const
{
    // O(n) over about a hundred entries, looked up when a message is shown: not worth an index.
    for (const TEntry& entry : m_entries)
        if (SameKey(entry.first, key)) return entry.second;
    // The same "" as an empty message, which is why callers that need to tell the two apart use
    // Contains.
    return {};
}

bool TMessageTable::Contains(std::string_view key) const
{
    return std::any_of(m_entries.begin(), m_entries.end(),
                       [key](const TEntry& entry) { return SameKey(entry.first, key); });
}

bool TMessageTable::ReplaceFrom(const TIniFile& ini)
{
    // The check runs before the clear, so without the section the current entries (defaults or an
    // earlier language) stay. A section that is present but empty leaves the table empty.
    if (!ini.SectionExists("Messages")) return false;
    m_entries.clear();
    // Values() already gives each key once, so appending keeps file order without a search per key.
    for (const auto& [key, value] : ini.Values("Messages"))
        if (!value.empty()) m_entries.emplace_back(key, UnescapeMessageText(value));
    return true;
}

// Scans left to right with one character of lookahead. next is '\0' past the end, so a trailing
// backslash is copied. Example: backslash, backslash, n gives a backslash and then a line feed,
// because the first backslash is followed by neither n nor r.
std::string UnescapeMessageText(std::string_view text)
{
    std::string plain;
    plain.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        if (text[i] == '\\' && (next == 'n' || next == 'r')) {
            plain += next == 'n' ? '\n' : '\r';
            // Skips the escape letter that was just consumed.
            ++i;
        } else {
            plain += text[i];
        }
    }
    return plain;
}

// Ids -1..-6 index kBuiltInColumns at -id - 1, so -1 gives index 0 (STR_NAME) and -6 gives index 5
// (STR_ATTR), and key is ignored for them. Zero, positive ids and ids below -6 look up key. Both
// paths use Message, so a language file without the key gives an empty heading, not the English
// one.
std::string ColumnTitle(int columnId, std::string_view key, const TMessageTable& messages)
{
    static constexpr std::array<std::string_view, 6> kBuiltInColumns{"STR_NAME", "STR_EXT",  "STR_PATH",
                                                                     "STR_SIZE", "STR_DATE", "STR_ATTR"};
    // The range test runs before the index, so no other id can read outside the six entries.
    if (columnId <= -1 && columnId >= -6)
        return messages.Message(kBuiltInColumns[static_cast<std::size_t>(-columnId - 1)]);
    return messages.Message(key);
}

} // namespace dexorin
