#pragma once
// How two information values order. Values are texts, but many of them (widths, heights, bit
// rates, sampling rates, years) are whole numbers, which must not order as text: "72" < "1200".

#include <cstdint>
#include <optional>
#include <string_view>

namespace dexorin {

// The value of text when it is a whole number: an optional '-' and 1 to 18 decimal digits,
// nothing else (no blanks, signs, separators or units). nullopt otherwise.
[[nodiscard]] std::optional<std::int64_t> WholeNumber(std::string_view text);

// <0, 0, >0. Numerically when both texts are whole numbers, else as text ignoring ASCII case.
[[nodiscard]] int CompareInfoValues(std::string_view a, std::string_view b);

} // namespace dexorin
