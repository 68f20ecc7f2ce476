/*
 * Formats numbers by the message table's patterns and builds the listing summary from them.
 * FormatFloat keeps the pattern's first ';'-section, ParseNumberRun finds its number run and reads
 * the settings from it, FormatNumber renders the value with the current separators, and Literal
 * copies the text around the run without its quotes.
 */
#include "core/browse/list/ListSummary.h"

#include "core/util/Format.h"
#include "core/util/Text.h"

#include <cmath>
#include <cstdio>

namespace dexorin {
namespace {

// A '#' before the point adds nothing, but after it counts as a decimal just as a '0' does.
bool IsNumberChar(char c)
{
    return c == '0' || c == '#' || c == '.' || c == ',';
}

// The literal text of a pattern piece: quoted runs lose their quotes.
std::string Literal(std::string_view piece)
{
    // Only the same quote character closes a quoted run, so an apostrophe inside double quotes is
    // kept, and an unclosed quote makes the rest of the piece literal.
    std::string out;
    char quote = 0;
    for (char c : piece) {
        if (quote) {
            if (c == quote)
                quote = 0;
            else
                out += c;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else {
            out += c;
        }
    }
    return out;
}

struct TNumberPattern {
    std::size_t Begin = 0, End = 0; // the number run within the pattern
    int Decimals = 0;
    int MinIntegerDigits = 0;
    bool Thousands = false;
};

// Finds the first number run outside quotes.
bool ParseNumberRun(std::string_view pattern, TNumberPattern& p)
{
    // Quoted text is skipped so that digits inside quotes stay literal.
    char quote = 0;
    std::size_t i = 0;
    for (; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (IsNumberChar(c)) {
            break;
        }
    }
    if (i == pattern.size()) return false;
    p.Begin = i;
    bool afterPoint = false;
    // Example: "#,##0.00" gives Thousands true, MinIntegerDigits 1 and Decimals 2, and in "0.00
    // Mb" the run ends at the space.
    for (; i < pattern.size() && IsNumberChar(pattern[i]); ++i) {
        const char c = pattern[i];
        if (c == '.')
            afterPoint = true;
        else if (c == ',')
            p.Thousands = true;
        else if (afterPoint)
            ++p.Decimals;
        else if (c == '0')
            ++p.MinIntegerDigits;
    }
    p.End = i;
    return true;
}

std::string GroupThousands(std::string digits, char separator)
{
    std::string out;
    const std::size_t n = digits.size();
    for (std::size_t i = 0; i < n; ++i) {
        // A separator goes before each digit whose count of remaining digits is a multiple of
        // three: "1234567" (n 7) gets one before index 1 and index 4, giving "1,234,567".
        if (i > 0 && (n - i) % 3 == 0) out += separator;
        out += digits[i];
    }
    return out;
}

std::string FormatNumber(double value, const TNumberPattern& p)
{
    const auto settings = FormatSnapshot();
    const TFormatSettings& fs = *settings;
    if (!std::isfinite(value)) return "0";
    const bool negative = value < 0;
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.*f", p.Decimals, std::fabs(value));
    std::string text(buf);
    const std::size_t point = text.find('.');
    std::string whole = text.substr(0, point);
    std::string fraction = point == std::string::npos ? std::string() : text.substr(point + 1);
    // Without a '0' before the point, a zero integer part is left out, so 0.5 with "#.##" gives
    // the decimal separator followed by "50".
    if (whole == "0" && p.MinIntegerDigits == 0) whole.clear();
    while (whole.size() < static_cast<std::size_t>(p.MinIntegerDigits))
        whole.insert(whole.begin(), '0');
    if (p.Thousands) whole = GroupThousands(whole, fs.ThousandSeparator);
    // The minus sign is kept only when a written digit is nonzero, so -0.001 with "0.00" gives
    // "0.00".
    std::string out = negative && (whole.find_first_not_of("0,") != std::string::npos ||
                                   fraction.find_first_not_of('0') != std::string::npos)
                          ? "-"
                          : "";
    out += whole;
    if (p.Decimals > 0) out += fs.DecimalSeparator + fraction;
    return out;
}

} // namespace

std::string FormatFloat(std::string_view pattern, double value)
{
    pattern = pattern.substr(0, pattern.find(';'));
    TNumberPattern p;
    if (!ParseNumberRun(pattern, p)) return Literal(pattern);
    return Literal(pattern.substr(0, p.Begin)) + FormatNumber(value, p) + Literal(pattern.substr(p.End));
}

std::string ListedSizeText(double total, const TMessageTable& messages)
{
    constexpr double kKb = 1024.0, kMb = 1048576.0, kGb = 1073741824.0;
    // The thresholds are strict: 1536 bytes give 1.5 in the STR_FORMATKB pattern, while exactly
    // 1024 bytes stay in bytes.
    if (total > kGb) return FormatFloat(messages.Message("STR_FORMATGB"), total / kGb);
    if (total > kMb) return FormatFloat(messages.Message("STR_FORMATMB"), total / kMb);
    if (total > kKb) return FormatFloat(messages.Message("STR_FORMATKB"), total / kKb);
    return FormatFloat(messages.Message("STR_FORMATB"), total);
}

std::string ListedObjectsText(std::int64_t count, double total, const TMessageTable& messages)
{
    const std::string countText = FormatFloat("#,##0", static_cast<double>(count));
    const std::string sizeText = ListedSizeText(total, messages);
    return FillMessage(messages.Message("STR_LISTEDOBJECTS"), {countText, sizeText});
}

} // namespace dexorin
