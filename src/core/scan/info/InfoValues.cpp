/*
 * Holds the code-to-label table and the helpers the readers share: extension tests against
 * '|'-separated lists, UTF-16 to UTF-8 conversion, half-even rounding and duration text. The
 * extension tests search the list text for the upper-cased extension and then check the bytes
 * around each hit; NameHasListedExtension widens a hit to its whole entry so that entries holding
 * dots can match.
 */
#include "core/scan/info/InfoValues.h"

#include "core/util/Format.h"
#include "core/util/Unicode.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace dexorin {

// QualifiedInfoNames keeps this order, and the group of each entry comes from GroupOf's code
// ranges, not from this table.
const std::array<TInfoCodeLabel, 31> kInfoCodeLabels = {{
    {"001", "Channel Mode"},    {"002", "Sample Rate"},   {"003", "Duration"},     {"004", "Bitrate"},
    {"005", "Title"},           {"006", "Artist"},        {"007", "Album"},        {"008", "Year"},
    {"009", "Genre"},           {"010", "User Comments"}, {"011", "Duration"},     {"012", "Video Codec"},
    {"013", "Bitrate"},         {"014", "Width"},         {"015", "Height"},       {"016", "Audio Codec"},
    {"017", "Company Name"},    {"018", "Description"},   {"019", "Version"},      {"020", "Product Name"},
    {"021", "Product Version"}, {"022", "User Comments"}, {"023", "Width"},        {"024", "Height"},
    {"025", "Description"},     {"026", "Camera Maker"},  {"027", "Camera Model"}, {"028", "Date/Time"},
    {"029", "User Comments"},   {"030", "Software"},      {"031", "Author"},
}};

std::string_view InfoCodeLabel(std::string_view code)
{
    for (const auto& entry : kInfoCodeLabels)
        if (entry.Code == code) return entry.Label;
    return {};
}

std::string UpperExtension(std::string_view path)
{
    // Called for every file of a scan: look at the name's tail only, without copying the path.
    const std::size_t nameStart = path.find_last_of("/\\");
    // A dot before the last '/' or '\\' belongs to a folder: "a.d/readme" gives empty text, as
    // does "file."; ".profile" gives "PROFILE".
    const std::size_t dot = path.rfind('.');
    if (dot == std::string_view::npos || (nameStart != std::string_view::npos && dot < nameStart)) return {};
    return UpperAscii(path.substr(dot + 1));
}

namespace {

char UpperAsciiChar(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool SameAsciiIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (UpperAsciiChar(a[i]) != UpperAsciiChar(b[i])) return false;
    return true;
}

// Calls found with each whole entry of list (upper case) whose last dot-separated part is
// extension, until it returns true. The list test runs for every file of a scan and every list,
// so it searches the list text once instead of comparing entry by entry.
template <typename F>
bool AnyEntryEndingIn(std::string_view extension, std::string_view list, F&& found)
{
    // An extension holding '|' could span two entries, so it never matches; one longer than the
    // list cannot occur in it.
    if (extension.empty() || extension.size() > list.size() || extension.find('|') != std::string_view::npos)
        return false;
    char buffer[32];
    std::string upperCopy;
    std::string_view upper;
    if (extension.size() <= sizeof buffer) {
        for (std::size_t i = 0; i < extension.size(); ++i)
            buffer[i] = UpperAsciiChar(extension[i]);
        upper = std::string_view(buffer, extension.size());
    } else {
        upperCopy = UpperAscii(extension);
        upper = upperCopy;
    }
    for (std::size_t pos = list.find(upper); pos != std::string_view::npos; pos = list.find(upper, pos + 1)) {
        const std::size_t end = pos + upper.size();
        // A hit must end at a '|' or the list's end, and start at the list's start, a '|' or a
        // '.', the last case letting "GZ" reach the tail of "TAR.GZ"; "C" inside "OCX" fails the
        // start test and inside "CPL" the end test.
        if (end != list.size() && list[end] != '|') continue;
        if (pos != 0 && list[pos - 1] != '|' && list[pos - 1] != '.') continue;
        // The entry runs from just after the '|' before the hit, or from the list's start, to the
        // hit's end.
        const std::size_t bar = list.rfind('|', pos);
        const std::size_t start = bar == std::string_view::npos ? 0 : bar + 1;
        if (found(list.substr(start, end - start))) return true;
    }
    return false;
}

} // namespace

bool ExtensionInList(std::string_view extension, std::string_view list)
{
    // Only an entry as long as the extension is the extension itself, so "TAR.GZ" is rejected for
    // "gz".
    return AnyEntryEndingIn(extension, list,
                            [&](std::string_view entry) { return entry.size() == extension.size(); });
}

bool NameHasListedExtension(std::string_view name, std::string_view list)
{
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return false;
    // Example: "backup.tar.gz" with entry "TAR.GZ": 13 > 6, name[6] is '.', and "tar.gz" equals
    // the entry ignoring case. For "notes.gz", name[1] is 'o', so false.
    return AnyEntryEndingIn(name.substr(dot + 1), list, [&](std::string_view entry) {
        // An entry with dots of its own ("TAR.GZ") needs the name's parts before its last dot.
        return name.size() > entry.size() && name[name.size() - entry.size() - 1] == '.' &&
               SameAsciiIgnoringCase(name.substr(name.size() - entry.size()), entry);
    });
}

namespace {} // namespace

std::string Utf16ToUtf8(std::span<const std::uint8_t> bytes, bool bigEndian)
{
    std::string out;
    const std::size_t units = bytes.size() / 2;
    auto unitAt = [&](std::size_t i) -> std::uint32_t {
        const std::uint8_t* p = bytes.data() + 2 * i;
        return bigEndian ? static_cast<std::uint32_t>((p[0] << 8) | p[1])
                         : static_cast<std::uint32_t>(p[0] | (p[1] << 8));
    };
    for (std::size_t i = 0; i < units; ++i) {
        const std::uint32_t unit = unitAt(i);
        if (unit == 0) break;
        // A high surrogate joins only with a low one right after it: D83D DE00 gives 0x10000 +
        // (0x3D << 10) + 0x200 = U+1F600. Otherwise it, like any lone low surrogate, becomes
        // U+FFFD and the next unit is read on its own.
        if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < units) {
            const std::uint32_t low = unitAt(i + 1);
            if (low >= 0xDC00 && low < 0xE000) {
                AppendUtf8(out, static_cast<char32_t>(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00)));
                ++i;
                continue;
            }
        }
        AppendUtf8(out, unit >= 0xD800 && unit < 0xE000 ? char32_t{0xFFFD} : static_cast<char32_t>(unit));
    }
    return out;
}

std::int64_t RoundHalfEven(double x)
{
    if (!std::isfinite(x)) return 0;
    // Clamping before the cast keeps the conversion inside the int64 range.
    constexpr double kLimit = 9.2e18; // inside the int64 range, far beyond any real value
    x = std::clamp(x, -kLimit, kLimit);
    double whole = std::floor(x);
    const double fraction = x - whole;
    // After floor, fraction lies in [0, 1) for negatives too: 2.5 stays 2, 3.5 becomes 4, and -2.5
    // floors to -3 with fraction 0.5 and, -3 being odd, becomes -2.
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0.0)) whole += 1.0;
    return static_cast<std::int64_t>(whole);
}

std::string DurationText(double seconds)
{
    if (!std::isfinite(seconds) || seconds <= 0) return FormatDuration(0);
    constexpr double kMax = std::numeric_limits<std::uint32_t>::max();
    // 59.5 s rounds to 60 and 0.5 s to 0; the clamp keeps the value within uint32 for the cast.
    const std::int64_t whole = RoundHalfEven(std::min(seconds, kMax));
    return FormatDuration(
        static_cast<std::uint32_t>(std::clamp<std::int64_t>(whole, 0, static_cast<std::int64_t>(kMax))));
}

} // namespace dexorin
