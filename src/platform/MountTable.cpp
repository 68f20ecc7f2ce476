/*
 * Parses /proc/self/mountinfo text into TMountEntry records and sorts out which mounts are not
 * user volumes. ParseMountInfo cuts the text into lines, and ParseLine splits each line on spaces
 * and picks the fields on both sides of the lone "-" separator. DecodeMountEscapes undoes the
 * kernel's octal escapes in paths. The Is* predicates then work on decoded entries, and malformed
 * lines are dropped rather than failing the whole parse.
 */
#include "platform/MountTable.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace dexorin {

namespace {

std::vector<std::string_view> SplitFields(std::string_view line)
{
    std::vector<std::string_view> fields;
    std::size_t pos = 0;
    while (pos < line.size()) {
        // Runs of spaces give no empty fields, and a trailing space ends the loop once pos passes
        // the size.
        const std::size_t end = std::min(line.find(' ', pos), line.size());
        if (end > pos) fields.push_back(line.substr(pos, end - pos));
        pos = end + 1;
    }
    return fields;
}

bool ParseDeviceNumber(std::string_view field, TMountEntry& entry)
{
    // e.g. "8:17" gives Major 8 and Minor 17; a field without ':' rejects the line.
    const std::size_t colon = field.find(':');
    if (colon == std::string_view::npos) return false;
    const char* begin = field.data();
    const auto major = std::from_chars(begin, begin + colon, entry.Major);
    const auto minor = std::from_chars(begin + colon + 1, begin + field.size(), entry.Minor);
    return major.ec == std::errc() && minor.ec == std::errc();
}

// Fields: id parent major:minor root mount-point options [optional...] - type source super-options
bool ParseLine(std::string_view line, TMountEntry& entry)
{
    const std::vector<std::string_view> f = SplitFields(line);
    if (f.size() < 7 || !ParseDeviceNumber(f[2], entry)) return false;
    // The search starts at field 6, where the optional fields begin, and at least the type and the
    // source must follow the dash. For example, "36 35 98:0 /mnt1 /mnt2 rw,noatime master:1 - ext3
    // /dev/root rw" gives ext3 and /dev/root.
    const auto dash = std::find(f.begin() + 6, f.end(), std::string_view("-"));
    if (dash == f.end() || f.end() - dash < 3) return false;
    entry.Root = DecodeMountEscapes(f[3]);
    entry.MountPoint = DecodeMountEscapes(f[4]);
    entry.FileSystem = DecodeMountEscapes(dash[1]);
    entry.Source = DecodeMountEscapes(dash[2]);
    return true;
}

bool IsOctal(char c)
{
    return c >= '0' && c <= '7';
}
int HexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

std::vector<TMountEntry> ParseMountInfo(std::string_view text)
{
    std::vector<TMountEntry> entries;
    std::size_t pos = 0;
    while (pos < text.size()) {
        // A last line without '\n' is still parsed, and empty lines fail ParseLine and are
        // skipped.
        const std::size_t end = std::min(text.find('\n', pos), text.size());
        TMountEntry entry;
        if (ParseLine(text.substr(pos, end - pos), entry)) entries.push_back(std::move(entry));
        pos = end + 1;
    }
    return entries;
}

std::string DecodeMountEscapes(std::string_view field)
{
    std::string out;
    out.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        // Only a backslash followed by three octal digits is decoded, e.g. "/mnt/my\040disk"
        // becomes "/mnt/my disk". A lone or short escape is copied as it stands.
        if (field[i] == '\\' && i + 3 < field.size() && IsOctal(field[i + 1]) && IsOctal(field[i + 2]) &&
            IsOctal(field[i + 3])) {
            out.push_back(static_cast<char>(((field[i + 1] - '0') << 6) | ((field[i + 2] - '0') << 3) |
                                            (field[i + 3] - '0')));
            i += 3;
        } else {
            out.push_back(field[i]);
        }
    }
    return out;
}

std::string DecodeUdevEscapes(std::string_view value)
{
    std::string out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        // e.g. "\x2f" gives '/', while a backslash that is not followed by 'x' and two hex digits
        // is copied.
        if (value[i] == '\\' && i + 3 < value.size() && value[i + 1] == 'x' && HexValue(value[i + 2]) >= 0 &&
            HexValue(value[i + 3]) >= 0) {
            out.push_back(static_cast<char>(HexValue(value[i + 2]) * 16 + HexValue(value[i + 3])));
            i += 3;
        } else {
            out.push_back(value[i]);
        }
    }
    return out;
}

bool IsPathUnder(std::string_view path, std::string_view mountPoint)
{
    // Without this case, "/" would match only "/" itself or paths beginning with "//".
    if (mountPoint == "/") return !path.empty() && path.front() == '/';
    // The boundary check keeps "/mnt/data2" from counting as under "/mnt/data".
    return path.substr(0, mountPoint.size()) == mountPoint &&
           (path.size() == mountPoint.size() || path[mountPoint.size()] == '/');
}

bool IsKernelInterfaceMount(const TMountEntry& entry)
{
    static constexpr std::array<std::string_view, 22> kInterfaces = {
        "proc",       "sysfs",  "cgroup", "cgroup2",   "devpts",  "mqueue",    "debugfs",     "tracefs",
        "securityfs", "pstore", "bpf",    "configfs",  "fusectl", "hugetlbfs", "binfmt_misc", "efivarfs",
        "rpc_pipefs", "nsfs",   "autofs", "selinuxfs", "nfsd",    "devtmpfs"};
    // The file-system name must match exactly, case included.
    return std::find(kInterfaces.begin(), kInterfaces.end(), std::string_view(entry.FileSystem)) !=
           kInterfaces.end();
}

bool IsPseudoMount(const TMountEntry& entry)
{
    static constexpr std::array<std::string_view, 27> kVirtual = {
        "proc",      "sysfs",       "cgroup",     "cgroup2",         "devpts",      "devtmpfs",  "mqueue",
        "debugfs",   "tracefs",     "securityfs", "pstore",          "bpf",         "configfs",  "fusectl",
        "hugetlbfs", "binfmt_misc", "efivarfs",   "rpc_pipefs",      "nsfs",        "autofs",    "overlay",
        "selinuxfs", "nfsd",        "ramfs",      "fuse.gvfsd-fuse", "fuse.portal", "fuse.lxcfs"};
    const std::string_view type = entry.FileSystem;
    const std::string_view mp = entry.MountPoint;
    // An overlay at the root is the system itself (a container, a live system); elsewhere
    // overlays are other systems' roots (container images).
    if (type == "overlay") return mp != "/";
    if (std::find(kVirtual.begin(), kVirtual.end(), type) != kVirtual.end()) return true;
    // A tmpfs anywhere else, such as /tmp, counts as a volume.
    if (type == "tmpfs" && (IsPathUnder(mp, "/run") || IsPathUnder(mp, "/dev"))) return true;
    if (type == "squashfs" && IsPathUnder(mp, "/snap")) return true;
    // Any other type is pseudo only by where it is mounted, e.g. an ext4 mounted below /sys.
    return IsPathUnder(mp, "/proc") || IsPathUnder(mp, "/sys") || IsPathUnder(mp, "/dev");
}

} // namespace dexorin
