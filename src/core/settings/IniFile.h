#pragma once
// An INI document held in memory: the settings file and the language files are read and written
// through it.
//
// Section and key names are matched without regard to ASCII case. The document keeps everything it
// read, in order: sections and keys it never touches, comments, blank lines and lines it does not
// understand are written back unchanged. Writing a key replaces the value of its first occurrence in
// place, or appends the key at the end of its section; a section that does not exist yet is
// appended to the end of the document. When a section or key occurs more than once, the first one
// is the one read and written.
//
// Values are byte strings (the document does not decode text). Whitespace around names and values
// is not significant, as on the system whose files we read: "Key = value " reads as "value".

#include "core/util/Status.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dexorin {

class TIniFile {
public:
    using TKeyValue = std::pair<std::string, std::string>;

    TIniFile() = default;

    // Parses text (lines end in "\n" or "\r\n"; a leading UTF-8 byte-order mark is dropped). Never
    // fails: a line that is neither a section header nor "key=value" is kept but ignored.
    [[nodiscard]] static TIniFile FromText(std::string_view text);
    // Reads a file. A missing file gives an empty document and success, as a missing settings file
    // means "all defaults"; a file that exists but cannot be read fails and leaves the document
    // empty. Files above 64 MiB are refused: no settings or language file comes near that.
    [[nodiscard]] Status LoadFromFile(const std::string& path);

    // The document as text, line endings as read ("\r\n" when the first line read ended so,
    // otherwise "\n"), with the byte-order mark when the text had one.
    [[nodiscard]] std::string ToText() const;
    // Writes the document to path safely: the parent folders are created, the text goes to a new
    // temporary file beside the target, is flushed to disk, and replaces the target by a rename, so
    // a crash leaves either the old or the new file, never half of one. When path is a symbolic
    // link, the file it points to is replaced and the link kept.
    [[nodiscard]] Status SaveToFile(const std::string& path) const;

    [[nodiscard]] bool SectionExists(std::string_view section) const;
    [[nodiscard]] bool ValueExists(std::string_view section, std::string_view key) const;

    // The value of the key, or nullopt when the section or the key is missing.
    [[nodiscard]] std::optional<std::string> Find(std::string_view section, std::string_view key) const;
    [[nodiscard]] std::string ReadString(std::string_view section, std::string_view key,
                                         std::string_view defaultValue) const;
    // A signed 32-bit decimal number ("-2147483643"); "0x"/"$" hexadecimal of at most eight digits
    // is accepted too and taken as the 32-bit pattern. A missing key, an empty value, any other
    // character or a number out of range gives defaultValue.
    [[nodiscard]] std::int32_t ReadInteger(std::string_view section, std::string_view key,
                                           std::int32_t defaultValue) const;
    // The number rules of ReadInteger applied to a value already at hand.
    [[nodiscard]] static std::optional<std::int32_t> ParseInteger(std::string_view value);
    // A signed 64-bit decimal number, for sizes in bytes that do not fit 32 bits; hexadecimal
    // of at most sixteen digits is taken as the 64-bit pattern. Otherwise as ReadInteger.
    [[nodiscard]] std::int64_t ReadInt64(std::string_view section, std::string_view key,
                                         std::int64_t defaultValue) const;
    [[nodiscard]] static std::optional<std::int64_t> ParseInt64(std::string_view value);
    // Any valid integer other than 0 is true; an invalid or missing value gives defaultValue.
    [[nodiscard]] bool ReadBool(std::string_view section, std::string_view key, bool defaultValue) const;

    // Sets the value of the key (see the class comment for where it goes). Returns false and
    // changes nothing when the names or the value cannot be stored as one line that reads back the
    // same: an empty or blank key, a key with "=" or starting with "[" or ";", a section with "]",
    // or a line break in any of them. Surrounding blanks of a value are not kept by a later read.
    bool WriteString(std::string_view section, std::string_view key, std::string_view value);
    bool WriteInteger(std::string_view section, std::string_view key, std::int32_t value);
    bool WriteInt64(std::string_view section, std::string_view key, std::int64_t value);
    // Written as "1" or "0".
    bool WriteBool(std::string_view section, std::string_view key, bool value);

    // Removes the first section of that name with every line in it; false when there is none.
    bool EraseSection(std::string_view section);
    // Removes the first occurrence of the key; false when there is none.
    bool DeleteKey(std::string_view section, std::string_view key);

    // Section names as written in the file, in file order (a repeated name is listed once).
    [[nodiscard]] std::vector<std::string> Sections() const;
    // Key names of the section as written, in file order (a repeated key is listed once); empty
    // when the section is missing.
    [[nodiscard]] std::vector<std::string> Keys(std::string_view section) const;
    // The section's keys with their values, in file order, first occurrence of a repeated key only.
    [[nodiscard]] std::vector<TKeyValue> Values(std::string_view section) const;

private:
    // One line of a section: a key with its value, or a line kept as it was (comment, blank, junk).
    struct TLine {
        bool IsKey = false;
        std::string Key;   // trimmed
        std::string Value; // trimmed
        std::string Raw;   // the line as read, for lines that are not keys
    };
    struct TSection {
        std::string Name; // trimmed, as written
        std::vector<TLine> Lines;
    };

    [[nodiscard]] const TSection* FindSection(std::string_view name) const;
    [[nodiscard]] TSection* FindSection(std::string_view name);
    [[nodiscard]] static const TLine* FindLine(const TSection& section, std::string_view key);
    [[nodiscard]] static TLine* FindLine(TSection& section, std::string_view key);
    void ParseLine(std::string_view line);

    std::vector<TLine> m_preamble; // lines before the first section header
    std::vector<TSection> m_sections;
    bool m_crlf = false;
    bool m_byteOrderMark = false; // written back when the text had one
};

} // namespace dexorin
