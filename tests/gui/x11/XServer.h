#pragma once
// The X server the drag tests run under.

#include <string>

namespace dexorin::gui::test {

// Why no X server runs for these tests ("" when one does).
[[nodiscard]] const std::string& NoXServerReason();

} // namespace dexorin::gui::test
