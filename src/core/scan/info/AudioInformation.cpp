/*
 * Maps an upper-case file extension to an audio format and checks a file's leading bytes against
 * that format's signature. It also turns channel counts and MPEG channel modes into display text.
 * Finally, it copies a parsed TAudioInfo into a file object's info values.
 */
#include "core/scan/info/AudioInformation.h"

#include "core/scan/info/InfoValues.h"

#include <array>
#include <cstring>

namespace dexorin {

bool HasAudioSignature(TAudioFormat format, std::span<const std::uint8_t> head)
{
    static constexpr std::uint8_t kAsfHeader[16] = {0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                                                    0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
    // True only when head holds all count bytes at that offset, so a head shorter than the
    // signature fails rather than being read past its end.
    auto startsWith = [&](std::size_t at, const void* bytes, std::size_t count) {
        return head.size() >= at + count && std::memcmp(head.data() + at, bytes, count) == 0;
    };
    switch (format) {
    case TAudioFormat::Wave:
        return startsWith(0, "RIFF", 4) && startsWith(8, "WAVE", 4);
    case TAudioFormat::Wma:
        return startsWith(0, kAsfHeader, sizeof kAsfHeader);
    case TAudioFormat::OggVorbis:
    case TAudioFormat::Opus:
    case TAudioFormat::OggFlac:
        return startsWith(0, "OggS", 4);
    case TAudioFormat::Flac:
        // An ID3 tag at the start is accepted in place of the format's own marker.
        return startsWith(0, "fLaC", 4) || startsWith(0, "ID3", 3);
    case TAudioFormat::Mp4:
        // The first four bytes hold the box size, so only bytes 4 to 7 are compared.
        return startsWith(4, "ftyp", 4);
    case TAudioFormat::Ape:
        return startsWith(0, "MAC ", 4) || startsWith(0, "ID3", 3) || startsWith(0, "APETAGEX", 8);
    case TAudioFormat::WavPack:
        return startsWith(0, "wvpk", 4);
    case TAudioFormat::Aiff:
        return startsWith(0, "FORM", 4) && (startsWith(8, "AIFF", 4) || startsWith(8, "AIFC", 4));
    case TAudioFormat::Mpeg:
        if (startsWith(0, "ID3", 3)) return true;
        // Without an ID3 tag, any 0xFF byte followed by a byte with its top three bits set counts
        // as a frame sync anywhere in head; {0x00, 0xFF, 0xFB} passes at index 1.
        for (std::size_t i = 0; i + 1 < head.size(); ++i)
            if (head[i] == 0xFF && (head[i + 1] & 0xE0) == 0xE0) return true;
        return false;
    case TAudioFormat::None:
        break;
    }
    return false;
}

// Matches exact upper-case text only, so "mp3" gives None; both "AIFF" and "AIF" map to Aiff.
TAudioFormat AudioFormatForExtension(std::string_view upperExtension)
{
    if (upperExtension == "WAV") return TAudioFormat::Wave;
    if (upperExtension == "WMA") return TAudioFormat::Wma;
    if (upperExtension == "OGG") return TAudioFormat::OggVorbis;
    if (upperExtension == "MP3") return TAudioFormat::Mpeg;
    if (upperExtension == "FLAC") return TAudioFormat::Flac;
    if (upperExtension == "M4A") return TAudioFormat::Mp4;
    if (upperExtension == "OPUS") return TAudioFormat::Opus;
    if (upperExtension == "OGA") return TAudioFormat::OggFlac;
    if (upperExtension == "APE") return TAudioFormat::Ape;
    if (upperExtension == "WV") return TAudioFormat::WavPack;
    if (upperExtension == "AIFF" || upperExtension == "AIF") return TAudioFormat::Aiff;
    return TAudioFormat::None;
}

std::string ChannelCountText(int channels)
{
    // A count of 7, 0, a negative count or one above 8 gives "Unknown".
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
    // Modes 0 to 3 index the table; any other value gives "Unknown".
    return mode >= 0 && mode < 4 ? kModes[static_cast<std::size_t>(mode)] : "Unknown";
}

void StoreAudioInformation(const TAudioInfo& info, TFileObject& object)
{
    // All ten values are stored unconditionally, whether or not the parser filled them in.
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
