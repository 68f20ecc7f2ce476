#pragma once
// The information codes of the file-information step, the extension lists that decide which
// steps look at a file, and the small value helpers the readers share.

#include "core/util/Format.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace dexorin {

// The Info keys. Every value is text; an empty value is never stored.
namespace InfoCode {
inline constexpr std::string_view ChannelMode = "001";
inline constexpr std::string_view SampleRate = "002";
inline constexpr std::string_view AudioDuration = "003";
inline constexpr std::string_view AudioBitrate = "004";
inline constexpr std::string_view Title = "005";
inline constexpr std::string_view Artist = "006";
inline constexpr std::string_view Album = "007";
inline constexpr std::string_view Year = "008";
inline constexpr std::string_view Genre = "009";
inline constexpr std::string_view AudioComment = "010";
inline constexpr std::string_view VideoDuration = "011";
inline constexpr std::string_view VideoCodec = "012";
inline constexpr std::string_view VideoBitrate = "013";
inline constexpr std::string_view VideoWidth = "014";
inline constexpr std::string_view VideoHeight = "015";
inline constexpr std::string_view AudioCodec = "016";
inline constexpr std::string_view CompanyName = "017";
inline constexpr std::string_view FileDescription = "018";
inline constexpr std::string_view FileVersion = "019";
inline constexpr std::string_view ProductName = "020";
inline constexpr std::string_view ProductVersion = "021";
inline constexpr std::string_view ExeComment = "022";
inline constexpr std::string_view ImageWidth = "023";
inline constexpr std::string_view ImageHeight = "024";
inline constexpr std::string_view ImageDescription = "025";
inline constexpr std::string_view CameraMaker = "026";
inline constexpr std::string_view CameraModel = "027";
inline constexpr std::string_view DateTime = "028";
inline constexpr std::string_view ImageComment = "029";
inline constexpr std::string_view Software = "030";
inline constexpr std::string_view Author = "031";
} // namespace InfoCode

struct TInfoCodeLabel {
    std::string_view Code;
    std::string_view Label;
};
// The 31 codes in order with the names the program shows for them (English defaults).
extern const std::array<TInfoCodeLabel, 31> kInfoCodeLabels;
// The label of code, or empty text for a code that is not one of the 31.
[[nodiscard]] std::string_view InfoCodeLabel(std::string_view code);

// Extension lists: upper-case entries separated by '|'. A file belongs to a list when its
// extension is one whole entry, ignoring ASCII case (so "C" does not belong to the executable
// list for the "C" in "OCX"); a name without extension belongs to none.
inline constexpr std::string_view kAudioExtensions = "WAV|WMA|OGG|MP3|FLAC|M4A|OPUS|OGA|APE|WV|AIFF|AIF";
inline constexpr std::string_view kVideoExtensions =
    "AVI|MPG|MPEG|MP4|M4V|MOV|MKV|WEBM|TS|M2TS|MTS|WMV|ASF|FLV";
inline constexpr std::string_view kExecutableExtensions = "EXE|DLL|OCX|BPL|CPL|VXD|SYS|DRV";
inline constexpr std::string_view kImageExtensions =
    "BMP|ICO|EMF|WMF|TGA|GIF|PCX|JPG|JPE|JPEG|JFIF|PNG|SGI|RAS|TIF|TIFF|WEBP|HEIC|HEIF|AVIF";

// The extension of the last component of path without its dot, upper-cased; empty when none.
[[nodiscard]] std::string UpperExtension(std::string_view path);
// True when extension (without its dot) equals one entry of list, ignoring ASCII case.
[[nodiscard]] bool ExtensionInList(std::string_view extension, std::string_view list);
// True when the file name ends in a dot and one entry of list, ignoring ASCII case; an entry may
// hold dots itself ("TAR.GZ" takes "backup.tar.gz", not "notes.gz").
[[nodiscard]] bool NameHasListedExtension(std::string_view name, std::string_view list);

// UTF-16 text (little- or big-endian code units) as UTF-8, up to the first zero code unit or the
// end of bytes (an odd last byte is ignored). Unpaired surrogates become U+FFFD.
[[nodiscard]] std::string Utf16ToUtf8(std::span<const std::uint8_t> bytes, bool bigEndian);

// x rounded to the nearest integer, halves to the even one; non-finite values give 0 and the
// result is held within the 64-bit range.
[[nodiscard]] std::int64_t RoundHalfEven(double x);

// Seconds rounded to the nearest whole second (halves to the even one) as "hh:mm:ss", hours
// unbounded in digits. Negative and non-finite values count as 0; values beyond 2^32-1 seconds
// are held there.
[[nodiscard]] std::string DurationText(double seconds);

} // namespace dexorin
