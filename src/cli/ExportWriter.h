#pragma once
// The buffered writer of the exports: texts, numbers and dates are formatted straight into one
// buffer (JSON strings and CSV cells escaped in place) and handed to the stream in large
// blocks, so writing an object costs no allocation and no stream call per value.

#include <charconv>
#include <concepts>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

namespace dexorin::cli {

class TExportWriter {
public:
    // Writes to out; without a stream everything stays in the buffer for Take().
    explicit TExportWriter(std::ostream* out = nullptr);
    ~TExportWriter();
    TExportWriter(const TExportWriter&) = delete;
    TExportWriter& operator=(const TExportWriter&) = delete;

    TExportWriter& operator<<(std::string_view text)
    {
        m_buffer.append(text);
        return Spill();
    }
    TExportWriter& operator<<(const char* text) { return *this << std::string_view(text); }
    TExportWriter& operator<<(char c)
    {
        m_buffer.push_back(c);
        return Spill();
    }
    template <std::integral T>
    requires(!std::same_as<T, char> && !std::same_as<T, bool>) TExportWriter& operator<<(T value)
    {
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        return *this << std::string_view(digits, static_cast<std::size_t>(end - digits));
    }

    // A JSON string of UTF-8 text: quotes, backslash and control characters escaped ("\n",
    // "\u001f" ...), everything else as it is.
    void JsonString(std::string_view utf8);
    // A JSON number that reads back as the same double, in its shortest form ("45000.5",
    // "45000.0", "1e+20"); null for NaN and infinities.
    void JsonNumber(double value);
    // A stored date as "yyyy-mm-ddThh:mm:ss[.zzz]Z" (UTC).
    void IsoDate(double date);
    // A date's stored double as printf's "%.17g" gives it.
    void FullPrecision(double value);
    // An RFC 4180 cell: quoted, with quotes doubled, when it holds a comma, quote, CR or LF;
    // prefixed with "'" inside the quotes when prefixQuote is set.
    void CsvCell(std::string_view text, bool prefixQuote = false);

    // Hands the buffer to the stream.
    void Flush();
    // The buffer's text (for a writer without stream), leaving it empty.
    [[nodiscard]] std::string Take();

private:
    static constexpr std::size_t kBlock = 64 * 1024;
    TExportWriter& Spill()
    {
        if (m_out && m_buffer.size() >= kBlock) Flush();
        return *this;
    }
    std::ostream* m_out;
    std::string m_buffer;
};

} // namespace dexorin::cli
