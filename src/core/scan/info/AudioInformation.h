#pragma once
// The audio step: channel mode, sample rate, play length, bit rate and tag texts of RIFF WAVE,
// WMA (ASF), Ogg Vorbis, MPEG audio, FLAC, MP4 audio (AAC, ALAC), Opus, Ogg FLAC, APE, WavPack
// and AIFF files, read through TagLib.

#include "core/catalog/FileObject.h"
#include "core/scan/info/ByteSource.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace dexorin {

// OggVorbis, Opus and OggFlac name what the extension promises; the Ogg stream's first packet
// decides which reader runs.
enum class TAudioFormat { None, Wave, Wma, OggVorbis, Mpeg, Flac, Mp4, Opus, OggFlac, Ape, WavPack, Aiff };

// The values of one audio file as stored (codes 001 to 010); empty texts are not stored.
struct TAudioInfo {
    std::string ChannelMode; // 001
    std::string SampleRate;  // 002, Hz (Opus: 48000, the rate it always decodes at)
    std::string Duration;    // 003
    std::string Bitrate;     // 004, kbit/s; never for RIFF WAVE
    std::string Title;       // 005..010: tag texts in UTF-8, never for RIFF WAVE
    std::string Artist;
    std::string Album;
    std::string Year;
    std::string Genre;
    std::string Comment;
};

// The format by the exact upper-cased extension: WAV, WMA, OGG, MP3, FLAC, M4A, OPUS, OGA, APE,
// WV, AIFF, AIF; None for any other.
[[nodiscard]] TAudioFormat AudioFormatForExtension(std::string_view upperExtension);

// The channel-mode text of a channel count (RIFF WAVE, WMA, Ogg Vorbis): "Mono", "Stereo",
// "3Ch", "4Ch", "5Ch", "5.1Ch" (six channels), "7.1Ch" (eight), otherwise "Unknown".
[[nodiscard]] std::string ChannelCountText(int channels);
// The text of an MPEG frame header's channel-mode field: 0 "Stereo", 1 "Joint Stereo",
// 2 "Dual Channel", 3 "Mono", otherwise "Unknown".
[[nodiscard]] std::string MpegChannelModeText(int mode);

// A quick look at the first bytes of a file (up to 4 KiB) before TagLib reads it: "RIFF"+"WAVE",
// the ASF header object, "OggS", or for MPEG audio an "ID3" tag or a frame sync within those
// bytes. TagLib would otherwise search a whole large non-audio file for a frame.
[[nodiscard]] bool HasAudioSignature(TAudioFormat format, std::span<const std::uint8_t> head);

// Reads the file at path as format. Nothing when the reader does not take the file as valid
// (missing, unreadable, not that format, no audio properties) or its module is not there
// (MediaReaders.h). Searches at most 8 MiB of the
// file (tags and pictures of a stated size are read whole) and gives up after 10 seconds,
// whatever the file holds. Never throws.
[[nodiscard]] std::optional<TAudioInfo> ReadAudioInformation(const std::string& path, TAudioFormat format);
// The same when the file is open already as opened (its first bytes are checked from there;
// TagLib then opens path itself).
[[nodiscard]] std::optional<TAudioInfo> ReadAudioInformation(const std::string& path, TAudioFormat format,
                                                             TByteSource& opened);
// The same over bytes in memory (tests and fuzzing).
[[nodiscard]] std::optional<TAudioInfo> ReadAudioInformation(std::span<const std::uint8_t> bytes,
                                                             TAudioFormat format);

void StoreAudioInformation(const TAudioInfo& info, TFileObject& object);

} // namespace dexorin
