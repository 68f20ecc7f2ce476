#pragma once
// Texts cross between the core (UTF-8 byte strings) and Qt (QString) only through these two.

#include <QString>
#include <string>
#include <string_view>

namespace dexorin::gui {

// Catalog names are bytes; invalid UTF-8 shows as replacement characters, the bytes stay untouched.
[[nodiscard]] inline QString toQ(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

[[nodiscard]] inline std::string toStd(const QString& text)
{
    return text.toStdString();
}

} // namespace dexorin::gui
