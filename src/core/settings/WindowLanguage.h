#pragma once
// How a language file's texts reach a window beyond the plain lookups of TWindowTexts: the message
// table reloaded without losing texts a file lacks, tab captions that stay the same however often
// a language is applied, and combo box numbering only where a file asks for it.

#include "core/settings/LanguageFile.h"
#include "core/settings/MessageTable.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dexorin {

// When the file has a Messages section: the table is refilled with the built-in English texts and
// every key of the section replaces its entry (or is added), so a key the file lacks keeps its
// English text instead of reading as empty. False, table unchanged, when there is no such section.
bool ReloadMessages(TMessageTable& messages, const TLanguageFile& language);

// The caption of tab index of tab bar control: a blank, N_Tab<i> (default: current without its
// surrounding blanks) and a blank. Applying a language again gives the same caption.
[[nodiscard]] std::string TabCaption(const TLanguageFile& language, std::string_view window,
                                     std::string_view control, std::size_t index, std::string_view current);

// The items of a combo box filled at design time. When the file has N_Prefix, items with an N_Item
// key take it and the others are numbered after the prefix (TWindowTexts::ComboItems); without
// N_Prefix only the items with a key change. nullopt when the file has neither for this control,
// so a combo box the file does not mention keeps its items unnumbered.
[[nodiscard]] std::optional<std::vector<std::string>>
TranslatedComboItems(const TLanguageFile& language, std::string_view window, std::string_view control,
                     const std::vector<std::string>& current);

// A hint "short|long": the tool tip is the part before the first "|", the status text the part
// after it; a hint without "|" is both.
struct THintParts {
    std::string Short;
    std::string Long;
};
[[nodiscard]] THintParts SplitHint(std::string_view hint);

} // namespace dexorin
