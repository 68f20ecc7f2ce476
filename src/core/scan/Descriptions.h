#pragma once
// Descriptions found on scanned media: the per-directory list "descript.ion", a folder's own
// "Readme.txt" or "file_id.diz", the targets of internet shortcuts (".URL" files) and the texts
// symbolic links hold.
//
// Texts stay the bytes read, line breaks included. Description files are read up to
// kDescriptionReadLimit bytes; a file that cannot be opened or read gives no text and never ends
// a scan. The "At" forms work on an open directory descriptor so that folders whose path is
// longer than PATH_MAX still get their descriptions.

#include "core/catalog/FileObject.h"
#include "core/scan/ScanTypes.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace dexorin {

inline constexpr std::size_t kDescriptionReadLimit = std::size_t{1} << 20;
// The longest shortcut target kept, in bytes.
inline constexpr std::size_t kLinkTargetLimit = 2047;

// One directory's "descript.ion" as name/description pairs, looked up ignoring ASCII case; when a
// name occurs twice the first line wins.
class TDescriptionList {
public:
    // Every non-empty line (split at CR, LF or CR LF) becomes one entry: a name in double quotes
    // or the text before the first blank, then the text after the separating blank with leading
    // blanks removed. A line with no blank after its name, or an unclosed quote, gives an entry
    // with an empty name, which no lookup finds.
    [[nodiscard]] static TDescriptionList Parse(std::string_view text);

    // The description of name; empty when the list has none.
    [[nodiscard]] std::string_view Find(std::string_view name) const;
    [[nodiscard]] const std::vector<std::pair<std::string, std::string>>& Entries() const
    {
        return m_entries;
    }

private:
    std::vector<std::pair<std::string, std::string>> m_entries;
    std::unordered_map<std::string, std::size_t> m_index; // lower-cased name -> first entry
};

// The directory's "descript.ion" (also "DESCRIPT.ION" on media written by DOS tools); nullopt
// when it does not exist or cannot be read.
[[nodiscard]] std::optional<TDescriptionList> LoadDescriptIon(const std::string& directory);
[[nodiscard]] std::optional<TDescriptionList> LoadDescriptIonAt(int dirFd);
// The same for a folder whose listing is already in memory: listing holds its entry names, each
// followed by a '\0', in the order the folder lists them. Only a name the listing holds is opened.
[[nodiscard]] std::optional<TDescriptionList> LoadDescriptIonAt(int dirFd, std::string_view listing);

// The contents of the folder's first entry, in listing order, that is not a directory and whose
// name is "Readme.txt" (when readMe) or "file_id.diz" (when idDiz), compared ignoring case.
// Empty when there is none, when it cannot be read, or when it is empty.
[[nodiscard]] std::string FolderDescription(const std::string& folder, bool readMe, bool idDiz);
[[nodiscard]] std::string FolderDescriptionAt(int dirFd, bool readMe, bool idDiz);
// The same from a listing already in memory (as for LoadDescriptIonAt): the folder is not listed
// again, and only the file chosen is opened.
[[nodiscard]] std::string FolderDescriptionAt(int dirFd, std::string_view listing, bool readMe, bool idDiz);

// The "URL" value of the "[InternetShortcut]" section of an INI text (names compared ignoring
// case, surrounding blanks removed, at most kLinkTargetLimit bytes); empty when there is none.
[[nodiscard]] std::string ParseLinkTarget(std::string_view iniText);
// ParseLinkTarget of the file at path; empty when it cannot be read.
[[nodiscard]] std::string LinkTarget(const std::string& path);
// ParseLinkTarget of the file name in the folder dirFd (AT_FDCWD: name is a path).
[[nodiscard]] std::string LinkTargetAt(int dirFd, const char* name);
// True when name ends in ".URL", ignoring case.
[[nodiscard]] bool IsInternetShortcut(std::string_view name);

// The link step of a file's extraction: when DescActive and Links are set and the file's name
// ends in ".URL", the file's Comment becomes its target (replacing any "descript.ion" text, also
// with an empty target) and a non-empty target counts in stats.LinkCount.
void RunLinkStep(const TScanOptions& options, const std::string& fullPath, TFileObject& file,
                 TSearchStat& stats);
// The same, reading the file name of the folder dirFd (AT_FDCWD: name is a path).
void RunLinkStepAt(const TScanOptions& options, int dirFd, const char* name, TFileObject& file,
                   TSearchStat& stats);

// The text the symbolic link name in the folder dirFd holds (at most kLinkTargetLimit bytes);
// empty when it cannot be read.
[[nodiscard]] std::string SymlinkTargetAt(int dirFd, const char* name);

// The link step of a symbolic link: when DescActive and Links are set, the link's Comment
// becomes the text it holds (replacing any "descript.ion" text), and a non-empty text counts in
// stats.LinkCount, as for an internet shortcut.
void RunSymlinkStep(const TScanOptions& options, int dirFd, const char* name, TFileObject& file,
                    TSearchStat& stats);

} // namespace dexorin
