/*
 * Builds the names people may type for the information codes from the label table, and maps text
 * back to codes and keys to display or command-line names. The qualified list is built once, and
 * every lookup walks it in code order, so a bare title such as "width" yields each code that
 * carries it.
 */
#include "core/scan/info/InfoNames.h"

#include "core/catalog/FileObject.h"
#include "core/scan/info/InfoValues.h"
#include "core/util/Format.h"

namespace dexorin {
namespace {

std::string_view GroupOf(std::string_view code)
{
    // Three-digit codes compare as text in numeric order, so "014" is at most "016" and counts as
    // video; anything above "022" is image.
    if (code <= "010") return "audio";
    if (code <= "016") return "video";
    if (code <= "022") return "exe";
    return "image";
}

// "Date/Time" -> "date-time"; blanks, '_' and '/' become '-', letters lower case.
std::string Normalised(std::string_view text)
{
    std::string out = LowerAscii(text);
    for (char& c : out)
        if (c == ' ' || c == '_' || c == '/') c = '-';
    return out;
}

} // namespace

const std::vector<TInfoName>& QualifiedInfoNames()
{
    // Built on first use; each Code view points into the static label table, so it stays valid for
    // the whole run.
    static const std::vector<TInfoName> names = [] {
        std::vector<TInfoName> out;
        for (const TInfoCodeLabel& l : kInfoCodeLabels)
            out.push_back({std::string(GroupOf(l.Code)) + '.' + Normalised(l.Label), l.Code});
        return out;
    }();
    return names;
}

std::vector<std::string_view> InfoCodesOfName(std::string_view text)
{
    const std::string wanted = Normalised(text);
    std::vector<std::string_view> codes;
    for (const TInfoName& n : QualifiedInfoNames()) {
        const std::string_view bare = std::string_view(n.Name).substr(n.Name.find('.') + 1);
        if (wanted == n.Code || wanted == n.Name || wanted == bare) codes.push_back(n.Code);
    }
    return codes;
}

std::string QualifiedInfoName(std::string_view code)
{
    for (const TInfoName& n : QualifiedInfoNames())
        if (n.Code == code) return n.Name;
    return {};
}

std::string InfoKeyLabel(std::string_view key)
{
    // Only the first separator splits the key; anything after it stays in the field part.
    if (const std::size_t cut = key.find(kPluginKeySeparator); cut != std::string_view::npos)
        return std::string(key.substr(0, cut)) + ':' + std::string(key.substr(cut + 1));
    const std::string_view label = InfoCodeLabel(key);
    return std::string(label.empty() ? key : label);
}

std::string InfoKeyName(std::string_view key)
{
    if (key.find(kPluginKeySeparator) != std::string_view::npos) return InfoKeyLabel(key);
    const std::string name = QualifiedInfoName(key);
    return name.empty() ? std::string(key) : name;
}

} // namespace dexorin
