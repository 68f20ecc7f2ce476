#pragma once
// Names for the information codes that a person can type instead of "023": the column titles in
// lower case with blanks as '-' ("sample-rate", "camera-model"), each also qualified by its group
// ("audio.", "video.", "exe.", "image."). A title that several groups share ("width",
// "duration", "bitrate", "description", "user-comments") names all of their codes.

#include <string>
#include <string_view>
#include <vector>

namespace dexorin {

struct TInfoName {
    std::string Name; // "image.width"
    std::string_view Code;
};

// Every qualified name, in code order.
[[nodiscard]] const std::vector<TInfoName>& QualifiedInfoNames();

// The codes that text names, in code order: a code itself ("023"), a qualified name or a bare
// title. Letter case, blanks and '_' for '-' do not matter ("Sample Rate", "IMAGE.WIDTH").
// Empty when text names no code.
[[nodiscard]] std::vector<std::string_view> InfoCodesOfName(std::string_view text);

// The qualified name of code ("image.width"), or empty text for a code that is not one of the 31.
[[nodiscard]] std::string QualifiedInfoName(std::string_view code);

// What a reader is shown for an Info key: the column title of a code ("Sample Rate"), a content
// plug-in's field as "plugin.wdx:Field" (without the control character that joins the two in the
// key), or the key itself.
[[nodiscard]] std::string InfoKeyLabel(std::string_view key);

// The name the command line accepts for an Info key: the qualified name of a code, a plug-in's
// field as "plugin.wdx:Field", or the key itself.
[[nodiscard]] std::string InfoKeyName(std::string_view key);

} // namespace dexorin
