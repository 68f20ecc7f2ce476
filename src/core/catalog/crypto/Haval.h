#pragma once
// HAVAL (version 1, 5 passes, 256-bit fingerprint) with a selectable first padding byte.
// The published algorithm pads with 0x01; catalog keys are made with a variant that pads with
// 0x80, which is otherwise identical.

#include <array>
#include <cstdint>
#include <string_view>

namespace dexorin {

inline constexpr std::uint8_t kHavalStandardPad = 0x01;
inline constexpr std::uint8_t kHavalCatalogPad = 0x80;

[[nodiscard]] std::array<std::uint8_t, 32> Haval256Pass5(std::string_view message,
                                                         std::uint8_t firstPadByte = kHavalStandardPad);

} // namespace dexorin
