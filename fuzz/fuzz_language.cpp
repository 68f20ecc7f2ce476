// Feeds arbitrary bytes to the language-file reader: decoding of legacy 8-bit text, the Header and
// Messages sections and the window-text rules. The first byte picks the file name, and with it
// the code page used when the text is not UTF-8.
#include "core/settings/LanguageFile.h"
#include "core/settings/LegacyText.h"
#include "core/settings/MessageTable.h"
#include "core/util/Unicode.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

using namespace dexorin;

namespace {

void Check(bool condition)
{
    if (!condition) std::abort();
}

constexpr const char* kNames[] = {"DEXOR_ENG.lng", "DEXOR_RUS.lng", "DEXOR_TUR.lng", "DEXOR_GER.lng", "x"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    const char* name = kNames[data[0] % std::size(kNames)];
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

    // Whatever comes in, the reader works on UTF-8.
    Check(IsValidUtf8(DecodeLegacyText(text, data[0])));

    const TLanguageFile file = TLanguageFile::FromText(text, name);
    (void)file.Header();
    (void)file.Charset();
    TMessageTable messages;
    if (file.ApplyMessages(messages))
        Check(messages.Entries().size() <= file.Ini().Values("Messages").size());
    (void)ColumnTitle(-1, "", messages);

    const std::vector<std::string> items{"Unlimited Depth", "Current Level Only", "Levels Depth", "x"};
    const auto sections = file.Ini().Sections();
    for (std::size_t s = 0; s < sections.size() && s < 16; ++s) {
        const std::string& section = sections[s];
        const TWindowTexts window = file.Window(section);
        (void)window.Caption("c");
        // Every key as a control name, but not all of a huge section: the GUI looks up a fixed set of
        // controls, and a quadratic harness would only slow the fuzzer down.
        const auto keys = file.Ini().Keys(section);
        for (std::size_t i = 0; i < keys.size() && i < 64; ++i) {
            const std::string& key = keys[i];
            Check(window.ComboItems(key, items).size() == items.size());
            Check(window.ListItems(key, items).size() == items.size());
            (void)window.Hint(key, "");
            (void)window.TabCaption(key, 0, "t");
            (void)window.HeaderSection(key, 1, "s");
        }
    }
    return 0;
}
