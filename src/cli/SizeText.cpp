#include "cli/SizeText.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

namespace dexorin::cli {
namespace {

// Splits the relation off text; two-letter relations first.
std::optional<TRelation> TakeRelation(std::string_view& text)
{
    static constexpr std::pair<std::string_view, TRelation> kRelations[] = {
        {">=", rlMoreOrEqual}, {"<=", rlLessOrEqual}, {"!=", rlNotEqual},
        {">", rlMore},         {"<", rlLess},         {"=", rlEqual}};
    for (const auto& [op, relation] : kRelations)
        if (text.starts_with(op)) {
            text.remove_prefix(op.size());
            return relation;
        }
    return std::nullopt;
}

std::optional<double> TakeFactor(std::string_view& text)
{
    if (text.empty()) return 1.0;
    static constexpr std::string_view kUnits = "BKMGT";
    const auto unit = kUnits.find(static_cast<char>(std::toupper(static_cast<unsigned char>(text.back()))));
    if (unit == std::string_view::npos)
        return std::isdigit(static_cast<unsigned char>(text.back())) ? 1.0 : -1.0;
    text.remove_suffix(1);
    return std::ldexp(1.0, 10 * static_cast<int>(unit));
}

} // namespace

std::optional<TSizeCondition> ParseSizeCondition(std::string_view text)
{
    const std::optional<TRelation> relation = TakeRelation(text);
    if (!relation) return std::nullopt;
    const std::optional<double> factor = TakeFactor(text);
    if (!factor || *factor < 0 || text.empty()) return std::nullopt;
    double number = 0;
    const auto [end, ec] =
        std::from_chars(text.data(), text.data() + text.size(), number, std::chars_format::fixed);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(number) || number < 0)
        return std::nullopt;
    const double bytes = std::round(number * *factor);
    // 2^63 itself does not fit; every double below it does.
    if (!(bytes < 9223372036854775808.0)) return std::nullopt;
    TSizeCondition c{*relation, static_cast<std::int64_t>(bytes)};
    if (c.Relation == rlMoreOrEqual) {
        if (c.Bytes == 0) return TSizeCondition{rlMore, -1};
        c = {rlMore, c.Bytes - 1};
    } else if (c.Relation == rlLessOrEqual) {
        if (c.Bytes == std::numeric_limits<std::int64_t>::max()) return TSizeCondition{rlNotEqual, -1};
        c = {rlLess, c.Bytes + 1};
    }
    return c;
}

} // namespace dexorin::cli
