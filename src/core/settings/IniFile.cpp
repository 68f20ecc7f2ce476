/*
 * Parses INI text into a preamble of lines plus an ordered list of sections, each an ordered list
 * of lines, and writes that structure back line by line with the line ending and byte-order mark
 * it was read with. FromText splits the text and hands each line to ParseLine, which either opens
 * a new section or appends a line to the current one; LoadFromFile reads the bytes and goes
 * through FromText. Reads go through FindSection and FindLine, which trim and ASCII-fold the
 * wanted name and stop at the first match. Writes edit the same vectors in place, so ToText emits
 * only stored Raw lines and section names.
 */
#include "core/settings/IniFile.h"

#include "core/util/AtomicFile.h"
#include "core/util/Text.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>
#include <type_traits>
#include <unordered_set>

namespace dexorin {

namespace {

constexpr std::uintmax_t kMaxFileSize = 64U * 1024U * 1024U;
// The UTF-8 byte-order mark; FromText strips it and records that it was there, and ToText puts it
// back in front.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Only A to Z are folded, so bytes of multibyte UTF-8 sequences and other non-ASCII characters
// compare exactly.
char FoldAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Sizes are compared first, so std::equal never reads past the end of b.
bool SameName(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return FoldAscii(x) == FoldAscii(y); });
}

// Key for the seen-sets in Sections and Values: any two names that SameName treats as equal fold
// to the same string.
std::string FoldedName(std::string_view name)
{
    std::string folded(name);
    std::transform(folded.begin(), folded.end(), folded.begin(), FoldAscii);
    return folded;
}

bool HasLineBreak(std::string_view text)
{
    return text.find_first_of("\r\n") != std::string_view::npos;
}

bool StorableSection(std::string_view section)
{
    // A ']' inside a section name would end the header early when read back, so such names are
    // refused.
    return !HasLineBreak(section) && section.find(']') == std::string_view::npos;
}

bool StorableKey(std::string_view key)
{
    // The key must already be trimmed because ParseLine trims keys on read; '=' would split it
    // there, and a leading '[' or ';' could read back as a header or a comment.
    const std::string_view trimmed = Trim(key);
    return !trimmed.empty() && trimmed.size() == key.size() && !HasLineBreak(key) &&
           key.find('=') == std::string_view::npos && key.front() != '[' && key.front() != ';';
}

// Hexadecimal digits after "0x" or "$": Windows settings files hold colours written this way by
// hand, and the bit pattern is what they mean (0xFFFFFFFF is -1 as a 32-bit number).
template <typename Signed>
std::optional<Signed> ParseHex(std::string_view digits)
{
    using Unsigned = std::make_unsigned_t<Signed>;
    // Two digits per byte: at most 8 for int32 and 16 for int64, so more digits, or none, are
    // refused instead of wrapping.
    if (digits.empty() || digits.size() > 2 * sizeof(Unsigned)) return std::nullopt;
    Unsigned value = 0;
    for (char c : digits) {
        Unsigned digit = 0;
        if (c >= '0' && c <= '9')
            digit = static_cast<Unsigned>(c - '0');
        else if (FoldAscii(c) >= 'a' && FoldAscii(c) <= 'f')
            digit = static_cast<Unsigned>(FoldAscii(c) - 'a' + 10);
        else
            return std::nullopt;
        // The length check keeps the shifts from losing bits; "FFFFFFFF" builds 0xFFFFFFFF, which
        // the final cast turns into -1 for int32.
        value = static_cast<Unsigned>(value << 4U | digit);
    }
    return static_cast<Signed>(value);
}

template <typename Signed>
std::optional<Signed> ParseDecimal(std::string_view text)
{
    using Unsigned = std::make_unsigned_t<Signed>;
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    // Accumulate as a magnitude so that the most negative number fits and overflow is caught
    // before it happens.
    const auto max = static_cast<Unsigned>(std::numeric_limits<Signed>::max());
    // For int32, "2147483648" fails with limit 2147483647: at the last digit magnitude is
    // 214748364 and (2147483647 - 8) / 10 is 214748363. With a '-' the limit is 2147483648, the
    // quotient is 214748364, the digit is accepted, and negating 2147483648 gives INT32_MIN.
    const Unsigned limit = negative ? max + 1U : max;
    Unsigned magnitude = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        const auto digit = static_cast<Unsigned>(c - '0');
        // Checking before multiplying keeps magnitude * 10 + digit within limit; limit - digit
        // cannot underflow because digit is at most 9 and limit is far larger.
        if (magnitude > (limit - digit) / 10U) return std::nullopt;
        magnitude = static_cast<Unsigned>(magnitude * 10U + digit);
    }
    // Two's complement: the negated magnitude's pattern is the negative number.
    return static_cast<Signed>(negative ? static_cast<Unsigned>(Unsigned{0} - magnitude) : magnitude);
}

template <typename Signed>
std::optional<Signed> ParseNumber(std::string_view text)
{
    // Hex needs at least one digit after the prefix: "0x" alone, "$" alone and "-0x10" all fall
    // through to ParseDecimal and fail on the non-digit.
    if (text.size() > 2 && text[0] == '0' && FoldAscii(text[1]) == 'x')
        return ParseHex<Signed>(text.substr(2));
    if (text.size() > 1 && text[0] == '$') return ParseHex<Signed>(text.substr(1));
    return ParseDecimal<Signed>(text);
}

} // namespace

std::optional<std::int32_t> TIniFile::ParseInteger(std::string_view text)
{
    return ParseNumber<std::int32_t>(text);
}

std::optional<std::int64_t> TIniFile::ParseInt64(std::string_view text)
{
    return ParseNumber<std::int64_t>(text);
}

TIniFile TIniFile::FromText(std::string_view text)
{
    TIniFile ini;
    if (text.starts_with(kByteOrderMark)) {
        text.remove_prefix(kByteOrderMark.size());
        ini.m_byteOrderMark = true;
    }
    bool first = true;
    while (!text.empty()) {
        // A final "\n" leaves text empty, so no empty line is added after it; a last line without
        // "\n" is still parsed, and ToText will end it with a line break.
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        // Only the first line decides the line ending; later lines with the other ending are
        // written back with the first one's.
        if (first && line.ends_with('\r')) ini.m_crlf = true;
        // Every carriage return at the end goes: a line kept with one would come back from a save
        // as a line ending in "\r\n" and read differently.
        while (line.ends_with('\r'))
            line.remove_suffix(1);
        first = false;
        ini.ParseLine(line);
    }
    return ini;
}

void TIniFile::ParseLine(std::string_view line)
{
    const std::string_view trimmed = Trim(line);
    // A header needs '[' and a ']' somewhere after it; "[a" without ']' falls through to key
    // parsing, so "[a=1" becomes key "[a".
    if (trimmed.size() >= 2 && trimmed.front() == '[') {
        const std::size_t close = trimmed.find(']');
        if (close != std::string_view::npos) {
            // Text after ']' is not stored, because ToText rebuilds the header from the trimmed
            // name alone.
            m_sections.push_back({std::string(Trim(trimmed.substr(1, close - 1))), {}});
            return;
        }
    }
    // Lines before the first header go to m_preamble, which FindSection never searches, so keys
    // there are written back but cannot be read.
    TLine entry;
    entry.Raw = std::string(line);
    const std::size_t equals = trimmed.find('=');
    // A key line needs '=' after at least one character, so "=x" and ";a=b" stay raw lines; the
    // split is at the first '=', so "a=b=c" gives value "b=c".
    if (!trimmed.empty() && trimmed.front() != ';' && equals != std::string_view::npos && equals > 0) {
        entry.IsKey = true;
        entry.Key = std::string(Trim(trimmed.substr(0, equals)));
        entry.Value = std::string(Trim(trimmed.substr(equals + 1)));
    }
    (m_sections.empty() ? m_preamble : m_sections.back().Lines).push_back(std::move(entry));
}

Status TIniFile::LoadFromFile(const std::string& path)
{
    *this = TIniFile();
    // Resetting first is what leaves the document empty on every failure path below.
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    if (!std::filesystem::exists(status)) return Status::Ok();
    if (!std::filesystem::is_regular_file(status)) return Status::Fail("Not a file: \"" + path + "\"");
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error || size > kMaxFileSize)
        return Status::Fail("Cannot read \"" + path + "\": " + (error ? error.message() : "file too large"));
    std::ifstream in(path, std::ios::binary);
    // The buffer is sized from file_size, so a stream that failed to open, or a file that shrank
    // before the read, makes read fail and no partial text is parsed.
    std::string text(static_cast<std::size_t>(size), '\0');
    if (!in.read(text.data(), static_cast<std::streamsize>(text.size())))
        return Status::Fail("Cannot read \"" + path + "\"");
    *this = FromText(text);
    return Status::Ok();
}

std::string TIniFile::ToText() const
{
    const std::string_view eol = m_crlf ? "\r\n" : "\n";
    std::string text(m_byteOrderMark ? kByteOrderMark : std::string_view{});
    for (const TLine& line : m_preamble)
        text.append(line.Raw).append(eol);
    for (const TSection& section : m_sections) {
        // Headers are rebuilt from Name, so a section added by WriteString is written the same way
        // as one that was read.
        text.append("[").append(section.Name).append("]").append(eol);
        for (const TLine& line : section.Lines)
            text.append(line.Raw).append(eol);
    }
    return text;
}

Status TIniFile::SaveToFile(const std::string& path) const
{
    std::error_code error;
    std::filesystem::path target(path);
    // Replace the file a link points to, not the link: users keep settings files in version
    // control and link them into place.
    if (std::filesystem::is_symlink(target, error)) {
        // weakly_canonical resolves every link on the path; when it fails, target stays the link
        // path itself.
        const auto resolved = std::filesystem::weakly_canonical(target, error);
        if (!error) target = resolved;
    }
    const auto folder = target.parent_path();
    if (!folder.empty()) std::filesystem::create_directories(folder, error);
    return WriteFileAtomically(target.string(), ToText());
}

const TIniFile::TSection* TIniFile::FindSection(std::string_view name) const
{
    // Trimming matches the trimmed names ParseLine stores, so " Sect " finds [Sect].
    const std::string_view wanted = Trim(name);
    for (const TSection& section : m_sections)
        if (SameName(section.Name, wanted)) return &section;
    return nullptr;
}

TIniFile::TSection* TIniFile::FindSection(std::string_view name)
{
    // Reuses the const search; the cast only removes the const that std::as_const added, since
    // *this is non-const here.
    return const_cast<TSection*>(std::as_const(*this).FindSection(name));
}

const TIniFile::TLine* TIniFile::FindLine(const TSection& section, std::string_view key)
{
    const std::string_view wanted = Trim(key);
    for (const TLine& line : section.Lines)
        if (line.IsKey && SameName(line.Key, wanted)) return &line;
    return nullptr;
}

TIniFile::TLine* TIniFile::FindLine(TSection& section, std::string_view key)
{
    return const_cast<TLine*>(FindLine(std::as_const(section), key));
}

bool TIniFile::SectionExists(std::string_view section) const
{
    return FindSection(section) != nullptr;
}

bool TIniFile::ValueExists(std::string_view section, std::string_view key) const
{
    return Find(section, key).has_value();
}

std::optional<std::string> TIniFile::Find(std::string_view section, std::string_view key) const
{
    const TSection* found = FindSection(section);
    const TLine* line = found ? FindLine(*found, key) : nullptr;
    if (!line) return std::nullopt;
    return line->Value;
}

std::string TIniFile::ReadString(std::string_view section, std::string_view key,
                                 std::string_view defaultValue) const
{
    auto value = Find(section, key);
    // The found string is moved out of the optional rather than copied.
    return value ? std::move(*value) : std::string(defaultValue);
}

std::int32_t TIniFile::ReadInteger(std::string_view section, std::string_view key,
                                   std::int32_t defaultValue) const
{
    const auto value = Find(section, key);
    if (!value) return defaultValue;
    // A present but unparsable value also gives defaultValue, as "12px" or "3000000000" do.
    return ParseInteger(*value).value_or(defaultValue);
}

std::int64_t TIniFile::ReadInt64(std::string_view section, std::string_view key,
                                 std::int64_t defaultValue) const
{
    const auto value = Find(section, key);
    if (!value) return defaultValue;
    return ParseInt64(*value).value_or(defaultValue);
}

bool TIniFile::ReadBool(std::string_view section, std::string_view key, bool defaultValue) const
{
    // The default is passed as 1 or 0 so an invalid value returns it; "2", "-1" and "0x10" read
    // true, while "0" and "$0" read false.
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

bool TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value)
{
    // Everything is checked before anything changes, so a refused write adds no empty section.
    if (!StorableSection(section) || !StorableKey(key) || HasLineBreak(value)) return false;
    TSection* target = FindSection(section);
    if (!target) {
        m_sections.push_back({std::string(Trim(section)), {}});
        target = &m_sections.back();
    }
    TLine line;
    line.IsKey = true;
    line.Key = std::string(key);
    // Value is stored trimmed to match what reading Raw back would give, while Raw keeps value
    // exactly as passed.
    line.Value = std::string(Trim(value));
    line.Raw = line.Key + "=" + std::string(value);
    if (TLine* existing = FindLine(*target, key)) {
        // The match ignores case, so writing "width" over an existing "Width" line writes
        // "Width=...".
        line.Key = existing->Key; // keep the spelling the file already uses
        line.Raw = line.Key + "=" + std::string(value);
        *existing = std::move(line);
        return true;
    }
    // Append after the last non-blank line, so the blank line that separates this section from the
    // next one stays where it is.
    auto& lines = target->Lines;
    // With lines "a=1", ";note", "" the last non-blank line is ";note", so the key goes between it
    // and the blank line; with no lines, or only blank ones, base() is begin() and the key goes
    // first.
    auto position =
        std::find_if(lines.rbegin(), lines.rend(), [](const TLine& l) { return !Trim(l.Raw).empty(); });
    lines.insert(position.base(), std::move(line));
    return true;
}

bool TIniFile::WriteInteger(std::string_view section, std::string_view key, std::int32_t value)
{
    // std::to_string gives plain decimal, which ParseInteger reads back to the same number.
    return WriteString(section, key, std::to_string(value));
}

bool TIniFile::WriteInt64(std::string_view section, std::string_view key, std::int64_t value)
{
    return WriteString(section, key, std::to_string(value));
}

bool TIniFile::WriteBool(std::string_view section, std::string_view key, bool value)
{
    return WriteString(section, key, value ? "1" : "0");
}

bool TIniFile::EraseSection(std::string_view section)
{
    const TSection* found = FindSection(section);
    if (!found) return false;
    // The pointer's distance from data() is the index, because the vector is contiguous; only the
    // first matching section goes.
    m_sections.erase(m_sections.begin() + (found - m_sections.data()));
    return true;
}

bool TIniFile::DeleteKey(std::string_view section, std::string_view key)
{
    TSection* found = FindSection(section);
    TLine* line = found ? FindLine(*found, key) : nullptr;
    if (!line) return false;
    // Same index arithmetic as EraseSection; a later duplicate of the key becomes the one read.
    found->Lines.erase(found->Lines.begin() + (line - found->Lines.data()));
    return true;
}

std::vector<std::string> TIniFile::Sections() const
{
    std::vector<std::string> names;
    std::unordered_set<std::string> seen;
    for (const TSection& section : m_sections)
        if (seen.insert(FoldedName(section.Name)).second) names.push_back(section.Name);
    return names;
}

std::vector<std::string> TIniFile::Keys(std::string_view section) const
{
    std::vector<std::string> keys;
    // Built on Values, so keys follow the same first-occurrence rule.
    for (auto& [key, value] : Values(section))
        keys.push_back(key);
    return keys;
}

std::vector<TIniFile::TKeyValue> TIniFile::Values(std::string_view section) const
{
    std::vector<TKeyValue> values;
    const TSection* found = FindSection(section);
    if (!found) return values;
    // A set, not FindLine per key: a hostile file with many keys must not cost quadratic time.
    std::unordered_set<std::string> seen;
    for (const TLine& line : found->Lines)
        if (line.IsKey && seen.insert(FoldedName(line.Key)).second) values.emplace_back(line.Key, line.Value);
    return values;
}

} // namespace dexorin
