/*
 * Reads the description texts a scan attaches to files and folders: a folder's descript.ion list,
 * its Readme.txt or file_id.diz, the URL inside .URL shortcuts, and the targets of symbolic links.
 * File contents come through ReadLimited, which caps the text and closes the descriptor. Folder
 * entries are looked up in a '\0'-separated listing, built by ListingOf or passed in by the
 * caller, so only names actually present get opened. The path forms open the folder and hand its
 * descriptor to the At forms. The link steps write the target found into the file object's comment
 * and count it in the statistics.
 */
#include "core/scan/Descriptions.h"

#include "core/util/FileIo.h"
#include "core/util/Format.h"
#include "core/util/Text.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dexorin {

namespace {

// Up to kDescriptionReadLimit bytes of the open file fd, which is closed; nullopt on a read error.
std::optional<std::string> ReadLimited(int fd)
{
    // Accepting a negative fd lets callers pass an openat result straight in.
    if (fd < 0) return std::nullopt;
    std::string text;
    char buffer[16384];
    bool ok = true;
    // Example: once text holds 100 bytes less than the limit, a 16384-byte read appends only 100
    // of them and the loop ends; the rest of the file is never read.
    while (text.size() < kDescriptionReadLimit) {
        const ssize_t n = ReadSome(fd, buffer, sizeof buffer);
        // An error discards everything read so far; a return of 0 is end of file.
        if (n < 0) ok = false;
        if (n <= 0) break;
        text.append(buffer, std::min(static_cast<std::size_t>(n), kDescriptionReadLimit - text.size()));
    }
    close(fd);
    if (!ok) return std::nullopt;
    return text;
}

int OpenFileAt(int dirFd, const char* name)
{
    // O_NONBLOCK keeps a FIFO of that name from waiting for a writer, and O_NOCTTY keeps a
    // terminal from becoming the controlling one. Symbolic links are followed.
    return openat(dirFd, name, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
}

bool IsBlank(char c)
{
    // Only the space counts as a blank, so tabs stay in the description.
    return c == ' ';
}

// Splits one line into name and description as "descript.ion" lines are written.
std::pair<std::string, std::string> ParseLine(std::string_view line)
{
    // line.front() requires a non-empty line; Parse skips empty lines before calling this.
    std::string_view name;
    std::string_view rest;
    if (line.front() == '"') {
        const std::size_t close = line.find('"', 1);
        // An unclosed quote gives an empty pair, that is, an entry with no name.
        if (close == std::string_view::npos) return {};
        name = line.substr(1, close - 1);
        rest = line.substr(close + 1);
        // A quoted name alone on its line still names an entry.
        if (rest.empty()) return {std::string(name), {}};
    } else {
        // An unquoted name ends at the first space; a line without a space, such as "readme.txt",
        // gives an empty pair.
        const std::size_t blank = line.find(' ');
        if (blank == std::string_view::npos) return {};
        name = line.substr(0, blank);
        // rest keeps the space so that the single character removed below is the separator. In the
        // quoted form, that character is whatever follows the closing quote: "\"a b\"x desc" gives
        // name "a b" and description "desc".
        rest = line.substr(blank);
    }
    rest.remove_prefix(1); // the separator
    while (!rest.empty() && IsBlank(rest.front()))
        rest.remove_prefix(1);
    return {std::string(name), std::string(rest)};
}

// The line starting at pos; pos moves past its CR, LF or CR LF.
std::string_view NextLine(std::string_view text, std::size_t& pos)
{
    // find_first_of gives npos when no break follows, and min clamps that to the end of the text.
    const std::size_t end = std::min(text.find_first_of("\r\n", pos), text.size());
    const std::string_view line = text.substr(pos, end - pos);
    pos = end;
    if (pos < text.size())
        pos += (text[pos] == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n') ? 2u : 1u;
    return line;
}

// Calls visit with each name of a listing ("name\0name\0...") until it returns true.
template <typename F>
bool AnyListed(std::string_view listing, F&& visit)
{
    // A final name without a trailing '\0' is still visited because of the clamp; an empty listing
    // gives false.
    for (std::size_t pos = 0; pos < listing.size();) {
        const std::size_t end = std::min(listing.find('\0', pos), listing.size());
        if (visit(listing.substr(pos, end - pos))) return true;
        pos = end + 1;
    }
    return false;
}

// The names of the folder dirFd as the listing forms take them ("name\0name\0...", without "."
// and ".."), read through a description of its own so that dirFd's position is untouched.
std::string ListingOf(int dirFd)
{
    // Opening "." gives a new open file description with its own offset. fdopendir takes over
    // listFd, so closedir closes it; only a failed fdopendir needs the explicit close.
    const int listFd = openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listFd < 0) return {};
    DIR* dir = fdopendir(listFd);
    if (!dir) {
        close(listFd);
        return {};
    }
    std::string names;
    while (const dirent* entry = readdir(dir)) {
        const std::string_view name = entry->d_name;
        // A readdir error looks like the end of the folder, and the names read so far are
        // returned.
        if (name == "." || name == "..") continue;
        names.append(name).push_back('\0');
    }
    closedir(dir);
    return names;
}

} // namespace

// Entries keep the file's order, unnamed ones included. try_emplace keeps the first index per
// lower-cased name, so after "A.TXT x" and "a.txt y", Find("a.txt") gives "x".
TDescriptionList TDescriptionList::Parse(std::string_view text)
{
    TDescriptionList list;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::string_view line = NextLine(text, pos);
        if (line.empty()) continue;
        auto entry = ParseLine(line);
        if (!entry.first.empty()) list.m_index.try_emplace(LowerAscii(entry.first), list.m_entries.size());
        list.m_entries.push_back(std::move(entry));
    }
    return list;
}

std::string_view TDescriptionList::Find(std::string_view name) const
{
    if (m_index.empty()) return {};
    const auto it = m_index.find(LowerAscii(name));
    // The view points into m_entries and stays valid while the list lives unchanged.
    return it == m_index.end() ? std::string_view() : std::string_view(m_entries[it->second].second);
}

std::optional<TDescriptionList> LoadDescriptIonAt(int dirFd)
{
    return LoadDescriptIonAt(dirFd, ListingOf(dirFd));
}

std::optional<TDescriptionList> LoadDescriptIonAt(int dirFd, std::string_view listing)
{
    // The listing is compared case-sensitively, so only these two spellings are found, the
    // lower-case one first. A failed open moves on to the other spelling, but a read error ends
    // the search with nullopt.
    for (const char* name : {"descript.ion", "DESCRIPT.ION"}) {
        if (!AnyListed(listing, [&](std::string_view listed) { return listed == name; })) continue;
        const int fd = OpenFileAt(dirFd, name);
        if (fd < 0) continue;
        const auto text = ReadLimited(fd);
        if (!text) return std::nullopt;
        return TDescriptionList::Parse(*text);
    }
    return std::nullopt;
}

std::optional<TDescriptionList> LoadDescriptIon(const std::string& directory)
{
    const int dirFd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return std::nullopt;
    auto list = LoadDescriptIonAt(dirFd);
    close(dirFd);
    return list;
}

std::string FolderDescriptionAt(int dirFd, bool readMe, bool idDiz)
{
    // Returning early spares listing the folder when neither name is wanted.
    if (!readMe && !idDiz) return {};
    return FolderDescriptionAt(dirFd, ListingOf(dirFd), readMe, idDiz);
}

std::string FolderDescriptionAt(int dirFd, std::string_view listing, bool readMe, bool idDiz)
{
    if (!readMe && !idDiz) return {};
    std::string text;
    (void)AnyListed(listing, [&](std::string_view name) {
        const bool wanted = (readMe && SameTextIgnoringCase(name, "Readme.txt")) ||
                            (idDiz && SameTextIgnoringCase(name, "file_id.diz"));
        if (!wanted) return false;
        // Only the few names that qualify cost a stat: the listing keeps no entry types.
        const std::string entry(name);
        struct stat st {};
        // A directory with a wanted name is skipped and the search continues. If fstatat fails,
        // the entry is still opened.
        if (fstatat(dirFd, entry.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode)) return false;
        // A chosen file that cannot be read gives empty text and still ends the search; later
        // matching names are not tried.
        text = ReadLimited(OpenFileAt(dirFd, entry.c_str())).value_or(std::string());
        return true;
    });
    return text;
}

std::string FolderDescription(const std::string& folder, bool readMe, bool idDiz)
{
    const int dirFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return {};
    std::string text = FolderDescriptionAt(dirFd, readMe, idDiz);
    close(dirFd);
    return text;
}

std::string ParseLinkTarget(std::string_view iniText)
{
    bool inSection = false;
    std::size_t pos = 0;
    while (pos < iniText.size()) {
        // A header line switches inSection; a header without ']' turns it off.
        const std::string_view line = Trim(NextLine(iniText, pos));
        if (!line.empty() && line.front() == '[') {
            const std::size_t close = line.find(']');
            inSection = close != std::string_view::npos &&
                        SameTextIgnoringCase(Trim(line.substr(1, close - 1)), "InternetShortcut");
            continue;
        }
        // The key is the text before the first '=', so the value may itself contain '='.
        const std::size_t eq = line.find('=');
        if (!inSection || eq == std::string_view::npos ||
            !SameTextIgnoringCase(Trim(line.substr(0, eq)), "URL"))
            continue;
        const std::string_view value = Trim(line.substr(eq + 1));
        // The first URL line in a matching section wins, cut to kLinkTargetLimit bytes.
        return std::string(value.substr(0, kLinkTargetLimit));
    }
    return {};
}

std::string LinkTarget(const std::string& path)
{
    return LinkTargetAt(AT_FDCWD, path.c_str());
}

std::string LinkTargetAt(int dirFd, const char* name)
{
    const auto text = ReadLimited(OpenFileAt(dirFd, name));
    return text ? ParseLinkTarget(*text) : std::string();
}

bool IsInternetShortcut(std::string_view name)
{
    // The size test guards the substr; ".url" alone qualifies.
    return name.size() >= 4 && SameTextIgnoringCase(name.substr(name.size() - 4), ".URL");
}

void RunLinkStep(const TScanOptions& options, const std::string& fullPath, TFileObject& file,
                 TSearchStat& stats)
{
    RunLinkStepAt(options, AT_FDCWD, fullPath.c_str(), file, stats);
}

void RunLinkStepAt(const TScanOptions& options, int dirFd, const char* name, TFileObject& file,
                   TSearchStat& stats)
{
    // SetComment runs even when the target is empty, replacing any descript.ion text already set.
    if (!options.DescActive || !options.Links || !IsInternetShortcut(file.Name())) return;
    const std::string target = LinkTargetAt(dirFd, name);
    file.SetComment(target);
    if (!target.empty()) ++stats.LinkCount;
}

std::string SymlinkTargetAt(int dirFd, const char* name)
{
    // The buffer is one byte larger than the limit, and readlinkat writes no terminating NUL. A
    // longer target fills all 2048 bytes, and min keeps 2047 of them.
    char target[kLinkTargetLimit + 1];
    const ssize_t n = readlinkat(dirFd, name, target, sizeof target);
    // Both a failure and an empty result give an empty text.
    if (n <= 0) return {};
    return std::string(target, std::min(static_cast<std::size_t>(n), kLinkTargetLimit));
}

void RunSymlinkStep(const TScanOptions& options, int dirFd, const char* name, TFileObject& file,
                    TSearchStat& stats)
{
    // Unlike RunLinkStepAt, no file name test is made here.
    if (!options.DescActive || !options.Links) return;
    const std::string target = SymlinkTargetAt(dirFd, name);
    file.SetComment(target);
    if (!target.empty()) ++stats.LinkCount;
}

} // namespace dexorin
