#pragma once
// The executable step: the version strings of a Windows PE image (PE32 and PE32+), read from
// its version resource the way the Windows version functions present them.

#include "core/catalog/FileObject.h"
#include "core/scan/info/ByteSource.h"

#include <array>
#include <string>
#include <string_view>

namespace dexorin {

// The twelve string names asked for, in order.
inline constexpr std::array<std::string_view, 12> kVersionStringNames = {
    "CompanyName",    "FileDescription", "FileVersion",      "InternalName",
    "LegalCopyRight", "LegalTradeMarks", "OriginalFileName", "ProductName",
    "ProductVersion", "Comments",        "SpecialBuild",     "PrivateBuild"};

struct TPeVersionInfo {
    // The file is a PE image ("MZ", then "PE\0\0" at the offset stored at 0x3C).
    bool IsExecutable = false;
    // A version resource with a string table was found.
    bool HasVersion = false;
    // UTF-8 values in the order of kVersionStringNames; empty for names the table lacks.
    std::array<std::string, 12> Values;
};

// Reads the version strings: the RT_VERSION resource (ID 1 when present, else the first name;
// the first language), its first translation selects the string table; when that table is
// missing, or the resource has no translation, the first string table serves. Names are matched
// without regard to case. Bounded: the resource directory is walked three fixed levels deep and
// at most 64 KiB of version data are read.
[[nodiscard]] TPeVersionInfo ReadPeVersionInfo(TByteSource& source);

// Parses a VS_VERSIONINFO block held in memory (the resource's bytes); used by
// ReadPeVersionInfo and by tests. Gives false when no string table is found.
[[nodiscard]] bool ParseVersionResource(std::span<const std::uint8_t> resource,
                                        std::array<std::string, 12>& values);

// Stores CompanyName, FileDescription, FileVersion, ProductName, ProductVersion and Comments
// as codes 017 to 022 (empty values are not stored).
void StorePeVersionInfo(const TPeVersionInfo& info, TFileObject& object);

} // namespace dexorin
