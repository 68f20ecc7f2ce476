/*
 * Implements TExportWriter, which appends every piece to one string buffer. With a stream, Spill
 * hands the buffer over once it reaches 64 KiB and the destructor writes the rest; a stream-less
 * writer keeps everything for Take.
 */
#include "cli/ExportWriter.h"

#include "cli/Text.h"
#include "core/util/Dates.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace dexorin::cli {

TExportWriter::TExportWriter(std::ostream* out) : m_out(out)
{
    // The slack past kBlock holds what an append adds before Spill flushes; a stream-less writer
    // starts small.
    m_buffer.reserve(m_out ? kBlock + 1024 : 64);
}

TExportWriter::~TExportWriter()
{
    // The exports never call Flush, so their last partial block is written here.
    Flush();
}

void TExportWriter::Flush()
{
    if (!m_out || m_buffer.empty()) return;
    m_out->write(m_buffer.data(), static_cast<std::streamsize>(m_buffer.size()));
    m_buffer.clear();
}

std::string TExportWriter::Take()
{
    std::string text = std::move(m_buffer);
    // A moved-from string is only valid, not surely empty, so it is cleared.
    m_buffer.clear();
    return text;
}

void TExportWriter::JsonString(std::string_view utf8)
{
    static constexpr char kHex[] = "0123456789abcdef";
    m_buffer.push_back('"');
    // Runs of plain bytes are copied in one append. Bytes from 0x80 up pass unchanged, so the text
    // must already be valid UTF-8.
    std::size_t plain = 0; // start of the run of bytes copied as they are
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        m_buffer.append(utf8.substr(plain, i - plain));
        plain = i + 1;
        switch (c) {
        case '"':
            m_buffer += "\\\"";
            break;
        case '\\':
            m_buffer += "\\\\";
            break;
        case '\b':
            m_buffer += "\\b";
            break;
        case '\t':
            m_buffer += "\\t";
            break;
        case '\n':
            m_buffer += "\\n";
            break;
        case '\f':
            m_buffer += "\\f";
            break;
        case '\r':
            m_buffer += "\\r";
            break;
        default: {
            const char escaped[] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 15]};
            m_buffer.append(escaped, sizeof escaped);
        }
        }
    }
    m_buffer.append(utf8.substr(plain));
    m_buffer.push_back('"');
    // Spill runs once per string, so a long string can carry the buffer well past kBlock.
    Spill();
}

void TExportWriter::JsonNumber(double value)
{
    if (!std::isfinite(value)) {
        *this << "null";
        return;
    }
    // The JSON library's own shortest form, so the numbers stay what its writer gave.
    char digits[64];
    const char* end = nlohmann::detail::to_chars(digits, digits + sizeof digits, value);
    *this << std::string_view(digits, static_cast<std::size_t>(end - digits));
}

void TExportWriter::IsoDate(double date)
{
    const TDateParts p = DecodeDate(date);
    // Anything outside these ranges, such as a year past 9999, is left to IsoDateText.
    const bool plain = p.Year >= 0 && p.Year <= 9999 && p.Month >= 1 && p.Month <= 12 && p.Day >= 1 &&
                       p.Day <= 31 && p.Hour >= 0 && p.Hour <= 23 && p.Minute >= 0 && p.Minute <= 59 &&
                       p.Second >= 0 && p.Second <= 59 && p.Millisecond >= 0 && p.Millisecond <= 999;
    if (!plain) {
        *this << IsoDateText(date);
        return;
    }
    char text[24];
    const auto put = [&text](std::size_t at, int value, int width) {
        // Writes width digits right to left, zero-padded: put(5, 3, 2) puts "03" at offsets 5 and
        // 6.
        for (int k = width - 1; k >= 0; --k, value /= 10)
            text[at + static_cast<std::size_t>(k)] = static_cast<char>('0' + value % 10);
    };
    put(0, p.Year, 4);
    text[4] = '-';
    put(5, p.Month, 2);
    text[7] = '-';
    put(8, p.Day, 2);
    text[10] = 'T';
    put(11, p.Hour, 2);
    text[13] = ':';
    put(14, p.Minute, 2);
    text[16] = ':';
    put(17, p.Second, 2);
    std::size_t size = 19;
    // Milliseconds appear only when nonzero, 5 ms as ".005"; the result is at most 24 characters,
    // the size of text.
    if (p.Millisecond != 0) {
        text[size++] = '.';
        put(size, p.Millisecond, 3);
        size += 3;
    }
    text[size++] = 'Z';
    *this << std::string_view(text, size);
}

void TExportWriter::FullPrecision(double value)
{
    char digits[40];
    // Seventeen significant digits read back as the same double, and the general format drops
    // trailing zeros, so 45000.5 prints as "45000.5".
    const auto end = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::general, 17).ptr;
    *this << std::string_view(digits, static_cast<std::size_t>(end - digits));
}

void TExportWriter::CsvCell(std::string_view text, bool prefixQuote)
{
    // Only a comma, quote, CR or LF forces quotes; a cell that needs just the prefix gets "'"
    // without them.
    const bool quoted = text.find_first_of(",\"\r\n") != std::string_view::npos;
    if (quoted) m_buffer.push_back('"');
    if (prefixQuote) m_buffer.push_back('\'');
    if (!quoted) {
        *this << text;
        return;
    }
    for (std::size_t at = 0;;) {
        const std::size_t quote = text.find('"', at);
        if (quote == std::string_view::npos) {
            m_buffer.append(text.substr(at));
            break;
        }
        // Each quote is copied, then doubled: a"b becomes "a""b".
        m_buffer.append(text.substr(at, quote + 1 - at));
        m_buffer.push_back('"');
        at = quote + 1;
    }
    *this << '"';
}

} // namespace dexorin::cli
