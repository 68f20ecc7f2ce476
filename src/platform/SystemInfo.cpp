/*
 * Pulls display strings out of system file text: the PRETTY_NAME value of os-release, and the CPU
 * model and clock from /proc/cpuinfo. Both walk the text with ForEachLine, which stops once the
 * callback reports it has what it needs. Both return nullopt when the field is absent.
 */
#include "platform/SystemInfo.h"

#include "core/util/Text.h"

#include <algorithm>

namespace dexorin {

namespace {
// Blanks around the fields of /proc and /etc files, a carriage return included.
constexpr std::string_view kBlanks = " \t\r";

// Calls line for each line of text until it returns true.
template <typename F>
void ForEachLine(std::string_view text, F line)
{
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        if (line(text.substr(0, end))) return;
        // The min keeps the last line, which has no '\n', from removing past the end.
        text.remove_prefix(std::min(end + 1, text.size()));
    }
}

// The value of "key<blanks>:<value>" lines of /proc/cpuinfo.
std::optional<std::string_view> CpuField(std::string_view line, std::string_view key)
{
    const std::size_t colon = line.find(':');
    // The key is matched after trimming, so "model name\t: X" matches "model name".
    if (colon == std::string_view::npos || Trim(line.substr(0, colon), kBlanks) != key) return std::nullopt;
    return Trim(line.substr(colon + 1), kBlanks);
}
} // namespace

std::optional<std::string> OsReleasePrettyName(std::string_view osRelease)
{
    std::optional<std::string> name;
    ForEachLine(osRelease, [&](std::string_view line) {
        line = Trim(line, kBlanks);
        if (!line.starts_with("PRETTY_NAME=")) return false;
        // 12 is the length of "PRETTY_NAME=".
        std::string_view value = line.substr(12);
        const char quote = value.empty() ? '\0' : value.front();
        // Quotes are stripped only when both ends hold the same kind, e.g. "\"My OS\"" gives My
        // OS.
        if ((quote == '"' || quote == '\'') && value.size() >= 2 && value.back() == quote)
            value = value.substr(1, value.size() - 2);
        std::string unescaped;
        for (std::size_t i = 0; i < value.size(); ++i) {
            // A backslash makes the next character literal, while a lone trailing backslash is
            // kept.
            if (value[i] == '\\' && i + 1 < value.size()) ++i;
            unescaped += value[i];
        }
        name = unescaped;
        return true;
    });
    return name;
}

std::optional<std::string> CpuDescription(std::string_view cpuinfo)
{
    std::optional<std::string> model;
    std::optional<std::string> mhz;
    ForEachLine(cpuinfo, [&](std::string_view line) {
        // Only the first occurrence of each field counts, and the walk stops once both are found.
        if (!model)
            if (auto v = CpuField(line, "model name")) model = std::string(*v);
        if (!mhz)
            if (auto v = CpuField(line, "cpu MHz")) mhz = std::string(v->substr(0, v->find('.')));
        return model && mhz;
    });
    if (!model || model->empty()) return std::nullopt;
    // A missing or empty MHz value leaves just the model name.
    return mhz && !mhz->empty() ? *model + " (" + *mhz + " MHz)" : *model;
}

} // namespace dexorin
