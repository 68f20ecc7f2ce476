#include "core/scan/info/AviInformation.h"

#include "core/scan/info/InfoValues.h"

#include <array>
#include <cstring>

namespace dexorin {
namespace {

constexpr std::size_t kMaxHeaderList = 1u << 20;
constexpr std::size_t kMainHeaderSize = 40;  // the fields up to dwHeight
constexpr std::size_t kStreamHeaderSize = 8; // fccType and fccHandler
constexpr std::size_t kWaveFormatSize = 12;  // up to nAvgBytesPerSec

bool IdAt(const TByteView& view, std::uint64_t offset, const char* id)
{
    return view.Has(offset, 4) && std::memcmp(view.Bytes().data() + offset, id, 4) == 0;
}

// Offset of the chunk after the chunk at offset (chunks are padded to even sizes); 0 when the
// chunk's size runs past the view, as 0 never starts a later chunk.
std::uint64_t NextChunk(const TByteView& view, std::uint64_t offset)
{
    const std::uint64_t size = view.U32(offset + 4);
    const std::uint64_t next = offset + 8 + size + (size & 1);
    return view.Has(offset, 8) && next <= view.Bytes().size() + 1 ? next : 0;
}

struct TStream {
    bool Present = false;
    std::string Type;
    std::string Handler;
    std::uint64_t FormatOffset = 0; // of the format chunk's data
    std::uint32_t FormatSize = 0;
};

// The stream list at offset: "LIST" size "strl", then "strh", then "strf".
TStream StreamAt(const TByteView& view, std::uint64_t offset)
{
    TStream stream;
    if (offset == 0 || !IdAt(view, offset, "LIST") || !IdAt(view, offset + 8, "strl")) return stream;
    const std::uint64_t header = offset + 12;
    if (!IdAt(view, header, "strh") || view.U32(header + 4) < kStreamHeaderSize || !view.Has(header + 8, 8))
        return stream;
    const auto* bytes = reinterpret_cast<const char*>(view.Bytes().data());
    stream.Present = true;
    stream.Type.assign(bytes + header + 8, 4);
    stream.Handler.assign(bytes + header + 12, 4);
    const std::uint64_t format = NextChunk(view, header);
    if (format != 0 && IdAt(view, format, "strf") && view.Has(format + 8, view.U32(format + 4))) {
        stream.FormatOffset = format + 8;
        stream.FormatSize = view.U32(format + 4);
    }
    return stream;
}

} // namespace

std::string AviCodecName(std::string_view handler)
{
    struct TName {
        std::string_view Code, Name;
    };
    static constexpr std::array<TName, 10> kNames = {{
        {"div2", "MS MPEG4 v2"},
        {"DIV2", "MS MPEG4 v2"},
        {"div3", "DivX;-) MPEG4 v3"},
        {"DIV3", "DivX;-) MPEG4 v3"},
        {"div4", "DivX;-) MPEG4 v4"},
        {"DIV4", "DivX;-) MPEG4 v4"},
        {"div5", "DivX;-) MPEG4 v5"},
        {"DIV5", "DivX;-) MPEG4 v5"},
        {"divx", "DivX 4"},
        {"mp43", "Microcrap MPEG4 v3"},
    }};
    for (const auto& entry : kNames)
        if (entry.Code == handler) return std::string(entry.Name);
    // Raw video and some writers leave the code zero or blank-padded: keep only what is there.
    std::string text(handler);
    while (!text.empty() && (text.back() == '\0' || text.back() == ' '))
        text.pop_back();
    return text;
}

std::string AviAudioFormatName(std::uint16_t formatTag)
{
    switch (formatTag) {
    case 0:
    case 1:
        return "PCM";
    case 85:
        return "MPEG Layer 3";
    case 353:
        return "DivX;-) Audio";
    case 8192:
        return "AC3-Digital";
    default:
        return "Unknown (" + std::to_string(formatTag) + ")";
    }
}

std::optional<TAviInfo> ReadAviInformation(TByteSource& source)
{
    std::vector<std::uint8_t> head;
    if (!source.ReadExact(0, 24, head)) return std::nullopt;
    if (std::memcmp(head.data() + 8, "AVI ", 4) != 0 || std::memcmp(head.data() + 12, "LIST", 4) != 0 ||
        std::memcmp(head.data() + 20, "hdrl", 4) != 0)
        return std::nullopt;
    const std::uint32_t riffSize = Le32(head.data() + 4);
    // The header list as far as the file has it: a truncated list still holds the main header.
    const std::uint64_t listSize = std::min<std::uint64_t>(Le32(head.data() + 16), kMaxHeaderList);
    std::vector<std::uint8_t> list(
        static_cast<std::size_t>(std::min<std::uint64_t>(listSize, source.Size() - 20)));
    list.resize(source.ReadAt(20, list));
    const TByteView view(list, false);
    // view offset 0 is "hdrl"; the main header chunk follows it.
    constexpr std::uint64_t kMain = 4;
    if (!IdAt(view, kMain, "avih") || view.U32(kMain + 4) < kMainHeaderSize ||
        !view.Has(kMain + 8, kMainHeaderSize))
        return std::nullopt;
    const std::uint32_t microSeconds = view.U32(kMain + 8);
    const std::uint32_t frames = view.U32(kMain + 8 + 16);

    const std::uint64_t firstList = NextChunk(view, kMain);
    const TStream first = StreamAt(view, firstList);
    const TStream second = first.Present ? StreamAt(view, NextChunk(view, firstList)) : TStream{};
    const bool secondIsAudio = second.Type == "auds" && second.FormatSize >= kWaveFormatSize;

    TAviInfo info;
    // A zero frame time would make the rate infinite; such a file has no meaningful length.
    const double seconds = microSeconds == 0 ? 0.0 : frames / (1000000.0 / microSeconds);
    info.Duration = DurationText(seconds);
    if (first.Present) info.VideoCodec = AviCodecName(first.Handler);
    const double audioBytesPerSecond = secondIsAudio ? view.U32(second.FormatOffset + 8) : 0.0;
    if (seconds > 0) {
        const std::int64_t kbps = RoundHalfEven((riffSize / seconds - audioBytesPerSecond) / 1024.0 * 8.0);
        if (kbps >= 0) info.Bitrate = std::to_string(kbps);
    }
    info.Width = std::to_string(view.U32(kMain + 8 + 32));
    info.Height = std::to_string(view.U32(kMain + 8 + 36));
    if (secondIsAudio) info.AudioCodec = AviAudioFormatName(view.U16(second.FormatOffset));
    return info;
}

void StoreAviInformation(const TAviInfo& info, TFileObject& object)
{
    object.SetInfo(InfoCode::VideoDuration, info.Duration);
    object.SetInfo(InfoCode::VideoCodec, info.VideoCodec);
    object.SetInfo(InfoCode::VideoBitrate, info.Bitrate);
    object.SetInfo(InfoCode::VideoWidth, info.Width);
    object.SetInfo(InfoCode::VideoHeight, info.Height);
    object.SetInfo(InfoCode::AudioCodec, info.AudioCodec);
}

} // namespace dexorin
