/*
 * Turns a language file's texts into the message table, tab captions, combo box items and hint
 * parts, reading through the file's Ini and its per-window TWindowTexts. The functions return new
 * text and do not touch any controls.
 */
#include "core/settings/WindowLanguage.h"

#include "core/util/Text.h"

namespace dexorin {

namespace {
bool HasKey(const TLanguageFile& language, std::string_view window, std::string key)
{
    return language.Ini().ValueExists(window, key);
}
} // namespace

bool ReloadMessages(TMessageTable& messages, const TLanguageFile& language)
{
    if (!language.Ini().SectionExists("Messages")) return false;
    // The defaults are loaded first and the section is laid over them. The section check comes
    // before this, so a file without Messages leaves the table as it was.
    messages.LoadDefaults();
    for (const auto& [key, value] : language.Ini().Values("Messages"))
        messages.Set(key, UnescapeMessageText(value));
    return true;
}

std::string TabCaption(const TLanguageFile& language, std::string_view window, std::string_view control,
                       std::size_t index, std::string_view current)
{
    // Trimming the current caption's blanks keeps repeated applications from piling up padding.
    return language.Window(window).TabCaption(control, index, Trim(current, " "));
}

std::optional<std::vector<std::string>> TranslatedComboItems(const TLanguageFile& language,
                                                             std::string_view window,
                                                             std::string_view control,
                                                             const std::vector<std::string>& current)
{
    const TWindowTexts texts = language.Window(window);
    // With N_Prefix, ComboItems handles the whole list, numbering included. Otherwise only indexed
    // items with a text are replaced: items "a", "b" with only Item 1 give "a" and that text.
    if (HasKey(language, window, std::string(control) + "_Prefix")) return texts.ComboItems(control, current);
    bool any = false;
    std::vector<std::string> items = current;
    for (std::size_t i = 0; i < items.size(); ++i)
        if (auto text = texts.Item(control, i)) {
            items[i] = *text;
            any = true;
        }
    if (!any) return std::nullopt;
    return items;
}

THintParts SplitHint(std::string_view hint)
{
    const std::size_t bar = hint.find('|');
    // Only the first bar splits, so "Open|Opens|files" gives "Open" and "Opens|files".
    if (bar == std::string_view::npos) return {std::string(hint), std::string(hint)};
    return {std::string(hint.substr(0, bar)), std::string(hint.substr(bar + 1))};
}

} // namespace dexorin
