#include "scan/info/AudioInformation.h"

#include "scan/info/ByteSource.h"
#include "scan/info/InfoValues.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <taglib/asffile.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/tbytevectorstream.h>
#include <taglib/tdebuglistener.h>
#include <taglib/tfilestream.h>
#include <taglib/vorbisfile.h>
#include <taglib/wavfile.h>
#include <taglib/xiphcomment.h>
#include <vector>

namespace dexorin {
namespace {

constexpr std::size_t kHeadBytes = 4096;

// TagLib reports damaged files on stderr; a scan of thousands of files must stay quiet.
class TQuietListener final : public TagLib::DebugListener {
public:
    void printMessage(const TagLib::String&) override {}
};

void SilenceTagLib()
{
    static TQuietListener listener;
    static const bool once = (TagLib::setDebugListener(&listener), true);
    (void)once;
}

// TagLib keeps a file "valid" even when it found no stream at all (a text file named .wav, a
// picture named .mp3 give properties of all zeros); a stream without a sample rate is none.
bool HasStream(const TagLib::File& file, const TagLib::AudioProperties* properties)
{
    return file.isValid() && properties != nullptr && properties->sampleRate() > 0;
}

std::string Utf8(const TagLib::String& text)
{
    return text.to8Bit(true);
}

std::string NumberText(unsigned value)
{
    return value == 0 ? std::string() : std::to_string(value);
}

// The properties every format shares; the channel text is the caller's.
TAudioInfo CommonProperties(const TagLib::AudioProperties& p, bool withBitrate)
{
    TAudioInfo info;
    info.SampleRate = std::to_string(p.sampleRate());
    info.Duration = DurationText(p.lengthInMilliseconds() / 1000.0);
    if (withBitrate) info.Bitrate = std::to_string(p.bitrate());
    return info;
}

std::optional<TAudioInfo> ReadWave(TagLib::IOStream* stream)
{
    TagLib::RIFF::WAV::File file(stream, true);
    if (!HasStream(file, file.audioProperties())) return std::nullopt;
    TAudioInfo info = CommonProperties(*file.audioProperties(), false);
    info.ChannelMode = ChannelCountText(file.audioProperties()->channels());
    return info;
}

std::optional<TAudioInfo> ReadWma(TagLib::IOStream* stream)
{
    TagLib::ASF::File file(stream, true);
    if (!HasStream(file, file.audioProperties())) return std::nullopt;
    TAudioInfo info = CommonProperties(*file.audioProperties(), true);
    info.ChannelMode = ChannelCountText(file.audioProperties()->channels());
    if (const TagLib::ASF::Tag* tag = file.tag()) {
        info.Title = Utf8(tag->title());
        info.Artist = Utf8(tag->artist());
        info.Album = Utf8(tag->album());
        // WM/Year is text; keep it as written rather than as TagLib's number.
        const auto& attributes = tag->attributeListMap();
        const auto year = attributes.find("WM/Year");
        info.Year = year != attributes.end() && !year->second.isEmpty()
                        ? Utf8(year->second.front().toString())
                        : NumberText(tag->year());
        info.Genre = Utf8(tag->genre());
        info.Comment = Utf8(tag->comment());
        // ffmpeg-made files keep the description as an attribute of that name instead.
        const auto description = attributes.find("Description");
        if (info.Comment.empty() && description != attributes.end() && !description->second.isEmpty())
            info.Comment = Utf8(description->second.front().toString());
    }
    return info;
}

std::string FirstField(const TagLib::Ogg::XiphComment& comment, const char* name)
{
    const auto& fields = comment.fieldListMap();
    const auto found = fields.find(name);
    return found != fields.end() && !found->second.isEmpty() ? Utf8(found->second.front()) : std::string();
}

std::optional<TAudioInfo> ReadOgg(TagLib::IOStream* stream)
{
    TagLib::Ogg::Vorbis::File file(stream, true);
    if (!HasStream(file, file.audioProperties())) return std::nullopt;
    TAudioInfo info = CommonProperties(*file.audioProperties(), true);
    info.ChannelMode = ChannelCountText(file.audioProperties()->channels());
    if (const TagLib::Ogg::XiphComment* tag = file.tag()) {
        info.Title = FirstField(*tag, "TITLE");
        info.Artist = FirstField(*tag, "ARTIST");
        info.Album = FirstField(*tag, "ALBUM");
        info.Year = FirstField(*tag, "DATE");
        info.Genre = FirstField(*tag, "GENRE");
        info.Comment = FirstField(*tag, "COMMENT");
        // ffmpeg and several taggers write the comment as DESCRIPTION.
        if (info.Comment.empty()) info.Comment = FirstField(*tag, "DESCRIPTION");
    }
    return info;
}

// The ID3v2 year as written (TagLib keeps a version 2.3 "TYER" under "TDRC").
std::string Id3v2Year(TagLib::ID3v2::Tag& tag)
{
    const auto& frames = tag.frameListMap();
    for (const char* id : {"TDRC", "TYER"}) {
        const auto found = frames.find(id);
        if (found != frames.end() && !found->second.isEmpty()) return Utf8(found->second.front()->toString());
    }
    return {};
}

std::optional<TAudioInfo> ReadMpeg(TagLib::IOStream* stream)
{
    TagLib::MPEG::File file(stream, TagLib::ID3v2::FrameFactory::instance(), true);
    if (!HasStream(file, file.audioProperties())) return std::nullopt;
    TAudioInfo info = CommonProperties(*file.audioProperties(), true);
    info.ChannelMode = MpegChannelModeText(static_cast<int>(file.audioProperties()->channelMode()));
    TagLib::ID3v2::Tag* v2 = file.hasID3v2Tag() ? file.ID3v2Tag(false) : nullptr;
    TagLib::ID3v1::Tag* v1 = file.hasID3v1Tag() ? file.ID3v1Tag(false) : nullptr;
    // Field by field: the ID3v2 text when it is not empty, else the ID3v1 one.
    auto pick = [](std::string v2Text, std::string v1Text) { return v2Text.empty() ? v1Text : v2Text; };
    info.Title = pick(v2 ? Utf8(v2->title()) : "", v1 ? Utf8(v1->title()) : "");
    info.Artist = pick(v2 ? Utf8(v2->artist()) : "", v1 ? Utf8(v1->artist()) : "");
    info.Album = pick(v2 ? Utf8(v2->album()) : "", v1 ? Utf8(v1->album()) : "");
    info.Year = pick(v2 ? Id3v2Year(*v2) : "", v1 ? NumberText(v1->year()) : "");
    info.Genre = pick(v2 ? Utf8(v2->genre()) : "", v1 ? Utf8(v1->genre()) : "");
    info.Comment = pick(v2 ? Utf8(v2->comment()) : "", v1 ? Utf8(v1->comment()) : "");
    return info;
}

std::optional<TAudioInfo> ReadStream(TagLib::IOStream* stream, TAudioFormat format)
{
    SilenceTagLib();
    try {
        switch (format) {
        case TAudioFormat::Wave:
            return ReadWave(stream);
        case TAudioFormat::Wma:
            return ReadWma(stream);
        case TAudioFormat::OggVorbis:
            return ReadOgg(stream);
        case TAudioFormat::Mpeg:
            return ReadMpeg(stream);
        case TAudioFormat::None:
            break;
        }
    } catch (...) {
        // TagLib does not throw by design, but allocation can; the file just gets no values.
    }
    return std::nullopt;
}

} // namespace

bool HasAudioSignature(TAudioFormat format, std::span<const std::uint8_t> head)
{
    static constexpr std::uint8_t kAsfHeader[16] = {0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                                                    0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
    auto startsWith = [&](std::size_t at, const void* bytes, std::size_t count) {
        return head.size() >= at + count && std::memcmp(head.data() + at, bytes, count) == 0;
    };
    switch (format) {
    case TAudioFormat::Wave:
        return startsWith(0, "RIFF", 4) && startsWith(8, "WAVE", 4);
    case TAudioFormat::Wma:
        return startsWith(0, kAsfHeader, sizeof kAsfHeader);
    case TAudioFormat::OggVorbis:
        return startsWith(0, "OggS", 4);
    case TAudioFormat::Mpeg:
        if (startsWith(0, "ID3", 3)) return true;
        for (std::size_t i = 0; i + 1 < head.size(); ++i)
            if (head[i] == 0xFF && (head[i + 1] & 0xE0) == 0xE0) return true;
        return false;
    case TAudioFormat::None:
        break;
    }
    return false;
}

TAudioFormat AudioFormatForExtension(std::string_view upperExtension)
{
    if (upperExtension == "WAV") return TAudioFormat::Wave;
    if (upperExtension == "WMA") return TAudioFormat::Wma;
    if (upperExtension == "OGG") return TAudioFormat::OggVorbis;
    if (upperExtension == "MP3") return TAudioFormat::Mpeg;
    return TAudioFormat::None;
}

std::string ChannelCountText(int channels)
{
    switch (channels) {
    case 1:
        return "Mono";
    case 2:
        return "Stereo";
    case 3:
        return "3Ch";
    case 4:
        return "4Ch";
    case 5:
        return "5Ch";
    case 6:
        return "5.1Ch";
    case 8:
        return "7.1Ch";
    default:
        return "Unknown";
    }
}

std::string MpegChannelModeText(int mode)
{
    static constexpr std::array<const char*, 4> kModes = {"Stereo", "Joint Stereo", "Dual Channel", "Mono"};
    return mode >= 0 && mode < 4 ? kModes[static_cast<std::size_t>(mode)] : "Unknown";
}

std::optional<TAudioInfo> ReadAudioInformation(const std::string& path, TAudioFormat format)
{
    TFileSource source(path);
    return ReadAudioInformation(path, format, source);
}

std::optional<TAudioInfo> ReadAudioInformation(const std::string& path, TAudioFormat format,
                                               TByteSource& opened)
{
    if (format == TAudioFormat::None) return std::nullopt;
    try {
        std::array<std::uint8_t, kHeadBytes> head;
        const std::size_t got = opened.ReadAt(0, head);
        if (!HasAudioSignature(format, std::span(head).first(got))) return std::nullopt;
        TagLib::FileStream stream(path.c_str(), true);
        if (!stream.isOpen()) return std::nullopt;
        return ReadStream(&stream, format);
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<TAudioInfo> ReadAudioInformation(std::span<const std::uint8_t> bytes, TAudioFormat format)
{
    if (format == TAudioFormat::None) return std::nullopt;
    if (!HasAudioSignature(format, bytes.first(std::min<std::size_t>(bytes.size(), kHeadBytes))))
        return std::nullopt;
    try {
        TagLib::ByteVector data(reinterpret_cast<const char*>(bytes.data()),
                                static_cast<unsigned>(bytes.size()));
        TagLib::ByteVectorStream stream(data);
        return ReadStream(&stream, format);
    } catch (...) {
        return std::nullopt;
    }
}

void StoreAudioInformation(const TAudioInfo& info, TFileObject& object)
{
    object.SetInfo(InfoCode::ChannelMode, info.ChannelMode);
    object.SetInfo(InfoCode::SampleRate, info.SampleRate);
    object.SetInfo(InfoCode::AudioDuration, info.Duration);
    object.SetInfo(InfoCode::AudioBitrate, info.Bitrate);
    object.SetInfo(InfoCode::Title, info.Title);
    object.SetInfo(InfoCode::Artist, info.Artist);
    object.SetInfo(InfoCode::Album, info.Album);
    object.SetInfo(InfoCode::Year, info.Year);
    object.SetInfo(InfoCode::Genre, info.Genre);
    object.SetInfo(InfoCode::AudioComment, info.Comment);
}

} // namespace dexorin
