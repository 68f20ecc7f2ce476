/*
 * Orders information values numerically when both parse as whole numbers, and otherwise as
 * case-folded text. For example, "72" sorts before "1200", while "12" against "abc" falls back to
 * text.
 */
#include "core/catalog/InfoCompare.h"

#include "core/catalog/TreeNode.h"

namespace dexorin {

std::optional<std::int64_t> WholeNumber(std::string_view text)
{
    // A lone "-" leaves no digits and is not a number, and neither is "+5".
    const bool negative = !text.empty() && text.front() == '-';
    const std::string_view digits = text.substr(negative ? 1 : 0);
    // 18 digits always fit an int64, so no overflow check is needed.
    if (digits.empty() || digits.size() > 18) return std::nullopt;
    std::int64_t value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return negative ? -value : value;
}

int CompareInfoValues(std::string_view a, std::string_view b)
{
    const std::optional<std::int64_t> x = WholeNumber(a);
    // b is parsed only when a is a number. "-0" and "0" compare equal, and so do "007" and "7".
    const std::optional<std::int64_t> y = x ? WholeNumber(b) : std::nullopt;
    if (x && y) return *x < *y ? -1 : (*x > *y ? 1 : 0);
    return CompareTextIgnoringCase(a, b);
}

} // namespace dexorin
