#include "core/scan/info/InfoValues.h"
#include "core/scan/media/MediaReaderModule.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <memory>
#include <taglib/aifffile.h>
#include <taglib/apefile.h>
#include <taglib/asffile.h>
#include <taglib/flacfile.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2tag.h>
#include <taglib/mp4atom.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>
#include <taglib/oggflacfile.h>
#include <taglib/opusfile.h>
#include <taglib/tbytevectorstream.h>
#include <taglib/tdebuglistener.h>
#include <taglib/tfilestream.h>
#include <taglib/tpropertymap.h>
#include <taglib/vorbisfile.h>
#include <taglib/wavfile.h>
#include <taglib/wavpackfile.h>
#include <taglib/xiphcomment.h>
#include <unistd.h>
#include <vector>

namespace dexorin {
namespace {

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

// An ID3v1 field as text: the fixed-size fields are padded with blanks or zero bytes, and a field
// of nothing but padding holds no text.
std::string Id3v1Text(const TagLib::String& text)
{
    std::string out = Utf8(text);
    out.resize(std::min(out.size(), out.find('\0')));
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    const std::size_t first = out.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : out.substr(first);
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
    info.Title = pick(v2 ? Utf8(v2->title()) : "", v1 ? Id3v1Text(v1->title()) : "");
    info.Artist = pick(v2 ? Utf8(v2->artist()) : "", v1 ? Id3v1Text(v1->artist()) : "");
    info.Album = pick(v2 ? Utf8(v2->album()) : "", v1 ? Id3v1Text(v1->album()) : "");
    info.Year = pick(v2 ? Id3v2Year(*v2) : "", v1 ? NumberText(v1->year()) : "");
    info.Genre = pick(v2 ? Utf8(v2->genre()) : "", v1 ? Id3v1Text(v1->genre()) : "");
    info.Comment = pick(v2 ? Utf8(v2->comment()) : "", v1 ? Id3v1Text(v1->comment()) : "");
    return info;
}

std::string FirstProperty(const TagLib::PropertyMap& properties, const char* key)
{
    const auto found = properties.find(key);
    return found != properties.end() && !found->second.isEmpty() ? Utf8(found->second.front())
                                                                 : std::string();
}

// FLAC, MP4, Opus, Ogg FLAC, APE, WavPack and AIFF: TagLib maps each format's own tag names
// (Vorbis comments, MP4 atoms, APE items, ID3v2 frames) to one set of property names, DATE kept
// as written.
template <typename File>
std::optional<TAudioInfo> ReadTagged(File& file)
{
    if (!HasStream(file, file.audioProperties())) return std::nullopt;
    TAudioInfo info = CommonProperties(*file.audioProperties(), true);
    info.ChannelMode = ChannelCountText(file.audioProperties()->channels());
    const TagLib::PropertyMap properties = file.properties();
    info.Title = FirstProperty(properties, "TITLE");
    info.Artist = FirstProperty(properties, "ARTIST");
    info.Album = FirstProperty(properties, "ALBUM");
    info.Year = FirstProperty(properties, "DATE");
    info.Genre = FirstProperty(properties, "GENRE");
    info.Comment = FirstProperty(properties, "COMMENT");
    if (info.Comment.empty()) info.Comment = FirstProperty(properties, "DESCRIPTION");
    return info;
}

std::uint8_t ByteAt(const TagLib::ByteVector& data, unsigned at)
{
    return at < data.size() ? static_cast<std::uint8_t>(data[static_cast<int>(at)]) : 0;
}

// One MPEG-4 descriptor header (tag, then a size of up to four 7-bit groups) at data[at].
bool Descriptor(const TagLib::ByteVector& data, unsigned& at, std::uint8_t& tag, unsigned& size)
{
    if (at >= data.size()) return false;
    tag = ByteAt(data, at++);
    size = 0;
    for (int i = 0; i < 4; ++i) {
        if (at >= data.size()) return false;
        const std::uint8_t byte = ByteAt(data, at++);
        size = (size << 7) | (byte & 0x7Fu);
        if (!(byte & 0x80)) return true;
    }
    return true;
}

// The channel count an AAC stream's AudioSpecificConfig gives (inside the "esds" of its sample
// description); 0 when there is none or it leaves the count to the stream.
int AacConfigChannels(const TagLib::ByteVector& stsd)
{
    const int esds = stsd.find("esds");
    if (esds < 0) return 0;
    unsigned at = static_cast<unsigned>(esds) + 8; // name, version and flags
    std::uint8_t tag = 0;
    unsigned size = 0;
    if (!Descriptor(stsd, at, tag, size) || tag != 0x03 || at + 3 > stsd.size()) return 0;
    const std::uint8_t flags = ByteAt(stsd, at + 2);
    at += 3;
    if (flags & 0x80) at += 2;
    if ((flags & 0x40) && at < stsd.size()) at += 1u + ByteAt(stsd, at);
    if (flags & 0x20) at += 2;
    if (!Descriptor(stsd, at, tag, size) || tag != 0x04) return 0;
    at += 13;
    if (!Descriptor(stsd, at, tag, size) || tag != 0x05 || at + 2 > stsd.size()) return 0;
    // 5 bits object type, 4 bits sampling-frequency index, 4 bits channel configuration (an
    // escaped object type or an explicit frequency shift the fields).
    std::uint64_t bits = 0;
    for (unsigned i = 0; i < 8; ++i)
        bits = (bits << 8) | ByteAt(stsd, at + i);
    int used = 5;
    if ((bits >> 59) == 31) used += 6;
    const auto frequencyIndex = static_cast<unsigned>((bits >> (64 - used - 4)) & 15);
    used += 4;
    if (frequencyIndex == 15) used += 24;
    const auto configuration = static_cast<int>((bits >> (64 - used - 4)) & 15);
    if (configuration >= 1 && configuration <= 6) return configuration;
    return configuration == 7 ? 8 : 0;
}

// MP4 writers put 2 into the sample description's channel field of every AAC stream; the
// decoder configuration holds the real count.
int Mp4Channels(TagLib::MP4::File& file)
{
    const int stated = file.audioProperties()->channels();
    if (file.audioProperties()->codec() != TagLib::MP4::Properties::AAC) return stated;
    TagLib::MP4::Atoms atoms(&file);
    TagLib::MP4::Atom* moov = atoms.find("moov");
    if (!moov) return stated;
    for (TagLib::MP4::Atom* trak : moov->findall("trak")) {
        TagLib::MP4::Atom* stsd = trak->find("mdia", "minf", "stbl", "stsd");
        if (!stsd || stsd->length <= 0) continue;
        file.seek(stsd->offset);
        const TagLib::ByteVector data =
            file.readBlock(static_cast<unsigned long>(std::min(stsd->length, 4096L)));
        if (data.find("mp4a") < 0) continue;
        const int channels = AacConfigChannels(data);
        return channels > 0 ? channels : stated;
    }
    return stated;
}

std::optional<TAudioInfo> ReadMp4(TagLib::IOStream* stream)
{
    TagLib::MP4::File file(stream, true);
    auto info = ReadTagged(file);
    if (info) info->ChannelMode = ChannelCountText(Mp4Channels(file));
    return info;
}

template <typename File, typename... Extra>
std::optional<TAudioInfo> ReadTaggedStream(TagLib::IOStream* stream, Extra... extra)
{
    File file(stream, extra..., true);
    return ReadTagged(file);
}

// An Ogg stream is Vorbis, Opus or FLAC by its first packet, whatever the file is named.
TAudioFormat OggCodec(TagLib::IOStream* stream)
{
    stream->seek(28);
    const TagLib::ByteVector packet = stream->readBlock(8);
    stream->seek(0);
    if (packet.startsWith("OpusHead")) return TAudioFormat::Opus;
    if (packet.startsWith("\x7f"
                          "FLAC"))
        return TAudioFormat::OggFlac;
    return TAudioFormat::OggVorbis;
}

// What one file may cost the audio step at most: TagLib searches some files for their next frame
// up to their end (an MP3 whose tag is followed by zeros or damage), which for a large file never
// ends. It searches in small reads, so those are counted: past their budget, or past the deadline,
// the file reads as ended. A large read is a tag or a cover picture of the size the file states,
// taken whole.
class TBoundedStream final : public TagLib::IOStream {
public:
    explicit TBoundedStream(TagLib::IOStream& whole) : m_whole(whole) {}
    [[nodiscard]] TagLib::FileName name() const override { return m_whole.name(); }
    TagLib::ByteVector readBlock(unsigned long length) override
    {
        const bool small = length <= kSmallRead;
        if ((small && m_searched >= kSearchBudget) || std::chrono::steady_clock::now() >= m_deadline)
            return {};
        TagLib::ByteVector data = m_whole.readBlock(length);
        if (small) m_searched += data.size();
        return data;
    }
    // Reading only: nothing is ever written.
    void writeBlock(const TagLib::ByteVector&) override {}
    void insert(const TagLib::ByteVector&, unsigned long, unsigned long) override {}
    void removeBlock(unsigned long, unsigned long) override {}
    void truncate(long) override {}
    [[nodiscard]] bool readOnly() const override { return true; }
    [[nodiscard]] bool isOpen() const override { return m_whole.isOpen(); }
    void seek(long offset, Position p) override { m_whole.seek(offset, p); }
    void clear() override { m_whole.clear(); }
    [[nodiscard]] long tell() const override { return m_whole.tell(); }
    long length() override { return m_whole.length(); }

private:
    static constexpr unsigned long kSmallRead = 64ul << 10;
    static constexpr unsigned long kSearchBudget = 8ul << 20;
    TagLib::IOStream& m_whole;
    unsigned long m_searched = 0;
    std::chrono::steady_clock::time_point m_deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(10);
};

std::optional<TAudioInfo> ReadStream(TagLib::IOStream* whole, TAudioFormat format)
{
    TBoundedStream bounded(*whole);
    TagLib::IOStream* stream = &bounded;
    SilenceTagLib();
    try {
        switch (format) {
        case TAudioFormat::Wave:
            return ReadWave(stream);
        case TAudioFormat::Wma:
            return ReadWma(stream);
        case TAudioFormat::OggVorbis:
        case TAudioFormat::Opus:
        case TAudioFormat::OggFlac:
            switch (OggCodec(stream)) {
            case TAudioFormat::Opus:
                return ReadTaggedStream<TagLib::Ogg::Opus::File>(stream);
            case TAudioFormat::OggFlac:
                return ReadTaggedStream<TagLib::Ogg::FLAC::File>(stream);
            default:
                return ReadOgg(stream);
            }
        case TAudioFormat::Mpeg:
            return ReadMpeg(stream);
        case TAudioFormat::Flac:
            return ReadTaggedStream<TagLib::FLAC::File>(stream, TagLib::ID3v2::FrameFactory::instance());
        case TAudioFormat::Mp4:
            return ReadMp4(stream);
        case TAudioFormat::Ape:
            return ReadTaggedStream<TagLib::APE::File>(stream);
        case TAudioFormat::WavPack:
            return ReadTaggedStream<TagLib::WavPack::File>(stream);
        case TAudioFormat::Aiff:
            return ReadTaggedStream<TagLib::RIFF::AIFF::File>(stream);
        case TAudioFormat::None:
            break;
        }
    } catch (...) {
        // TagLib does not throw by design, but allocation can; the file just gets no values.
    }
    return std::nullopt;
}

} // namespace

std::optional<TAudioInfo> ReadAudioFile(int descriptor, const std::string& path, TAudioFormat format)
{
    try {
        if (descriptor >= 0) {
            TagLib::FileStream stream(descriptor, true);
            if (!stream.isOpen()) {
                ::close(descriptor);
                return std::nullopt;
            }
            return ReadStream(&stream, format);
        }
        TagLib::FileStream stream(path.c_str(), true);
        if (!stream.isOpen()) return std::nullopt;
        return ReadStream(&stream, format);
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<TAudioInfo> ReadAudioBytes(std::span<const std::uint8_t> bytes, TAudioFormat format)
{
    try {
        TagLib::ByteVector data(reinterpret_cast<const char*>(bytes.data()),
                                static_cast<unsigned>(bytes.size()));
        TagLib::ByteVectorStream stream(data);
        return ReadStream(&stream, format);
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace dexorin
