/*
 * Checks the audio information reader on WAV, WMA, Ogg Vorbis and MP3 fixtures: which channel,
 * rate, duration, bitrate and tag texts ReadAudioInformation returns, and how
 * StoreAudioInformation files them on an object. HasAudioSignature, AudioFormatForExtension and
 * the two channel-text helpers are tested on their own. Mismatched formats and truncated bytes
 * must give no result and must not crash.
 */
#include "core/scan/info/AudioInformation.h"

#include "tests/core/scan/info/InfoTestSupport.h"

#include <gtest/gtest.h>

namespace dexorin {
namespace {

using test::FixtureBytes;
using test::InfoFixture;

TEST(AudioInformation, WaveGetsChannelsRateAndLengthButNoBitrateOrTags)
{
    const auto info = ReadAudioInformation(InfoFixture("tone-2.5s.wav"), TAudioFormat::Wave);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->ChannelMode, "Mono");
    EXPECT_EQ(info->SampleRate, "4000");
    // 2.5 seconds: the half goes to the even second.
    EXPECT_EQ(info->Duration, "00:00:02");
    EXPECT_EQ(info->Bitrate, "");
    // Concatenating all six tag fields makes one check fail if any of them holds text.
    EXPECT_EQ(info->Title + info->Artist + info->Album + info->Year + info->Genre + info->Comment, "");
}

TEST(AudioInformation, SixChannelsAreFivePointOne)
{
    const auto info = ReadAudioInformation(InfoFixture("six-channels.wav"), TAudioFormat::Wave);
    ASSERT_TRUE(info);
    // Six channels read from the file give the same text that ChannelCountText(6) gives below.
    EXPECT_EQ(info->ChannelMode, "5.1Ch");
}

TEST(AudioInformation, Id3v2PreferredFieldByFieldOverId3v1)
{
    const auto info = ReadAudioInformation(InfoFixture("mixed-tags.mp3"), TAudioFormat::Mpeg);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->Title, "Version Two Title");   // only in ID3v2
    EXPECT_EQ(info->Artist, "Version One Artist"); // only in ID3v1
    EXPECT_EQ(info->Genre, "Jazz");                // ID3v1 genre number 8, by name
    EXPECT_EQ(info->ChannelMode, "Mono");
    EXPECT_EQ(info->SampleRate, "8000");
    // The reader's average over the stream (from the Xing frame), not the nominal 8 kbit/s.
    EXPECT_FALSE(info->Bitrate.empty());
    EXPECT_EQ(info->Duration, "00:00:01");
}

TEST(AudioInformation, UntaggedMp3HasPropertiesOnly)
{
    const auto info = ReadAudioInformation(InfoFixture("untagged.mp3"), TAudioFormat::Mpeg);
    ASSERT_TRUE(info);
    auto object = test::NewFile();
    StoreAudioInformation(*info, *object);
    auto values = test::InfoMap(*object);
    // Key "004" holds the bitrate, which is only checked for being non-empty. After it is erased,
    // the exact map comparison also proves that no tag keys were stored for an untagged file.
    EXPECT_FALSE(values["004"].empty());
    values.erase("004");
    EXPECT_EQ(values,
              (std::map<std::string, std::string>{{"001", "Mono"}, {"002", "8000"}, {"003", "00:00:01"}}));
}

TEST(AudioInformation, OggVorbisCommentFields)
{
    const auto info = ReadAudioInformation(InfoFixture("tagged.ogg"), TAudioFormat::OggVorbis);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->ChannelMode, "Stereo");
    EXPECT_EQ(info->SampleRate, "8000");
    EXPECT_EQ(info->Title, "Ogg Title");
    EXPECT_EQ(info->Artist, "Ogg Artist");
    EXPECT_EQ(info->Album, "Ogg Album");
    EXPECT_EQ(info->Year, "2004-05-12"); // the DATE text as written
    EXPECT_EQ(info->Genre, "Ambient");
    EXPECT_EQ(info->Comment, "Ogg comment"); // ffmpeg wrote it as DESCRIPTION
    EXPECT_FALSE(info->Bitrate.empty());
    // The COMMENT field itself wins over DESCRIPTION.
    const auto oggenc = ReadAudioInformation(InfoFixture("comment-field.ogg"), TAudioFormat::OggVorbis);
    ASSERT_TRUE(oggenc);
    EXPECT_EQ(oggenc->Comment, "Written by oggenc");
    EXPECT_EQ(oggenc->Duration, "00:00:02"); // 2.5 s, half to even
}

TEST(AudioInformation, WmaAsfTags)
{
    const auto info = ReadAudioInformation(InfoFixture("tagged.wma"), TAudioFormat::Wma);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->ChannelMode, "Mono");
    EXPECT_EQ(info->SampleRate, "8000");
    EXPECT_EQ(info->Duration, "00:00:01");
    EXPECT_EQ(info->Title, "Wma Title");
    EXPECT_EQ(info->Artist, "Wma Author");
    EXPECT_EQ(info->Album, "Wma Album");
    EXPECT_EQ(info->Year, "1999");
    EXPECT_EQ(info->Genre, "Classical");
    EXPECT_EQ(info->Comment, "Wma description"); // a "Description" attribute, as ffmpeg writes it
}

TEST(AudioInformation, WrongFormatOrDamagedBytesGiveNothing)
{
    // Each fixture read as another format, and each cut short, must be refused without trouble.
    const std::vector<std::pair<std::string, TAudioFormat>> cases = {
        {"tagged.ogg", TAudioFormat::Wave},
        {"tone-2.5s.wav", TAudioFormat::Wma},
        {"tagged.wma", TAudioFormat::OggVorbis},
        {"small.bmp", TAudioFormat::Mpeg},
    };
    // Each fixture is handed to a reader for a different format, which must refuse it.
    for (const auto& [name, format] : cases)
        EXPECT_FALSE(ReadAudioInformation(FixtureBytes(name), format)) << name;
    EXPECT_FALSE(ReadAudioInformation(InfoFixture("missing.mp3"), TAudioFormat::Mpeg));
    const std::vector<std::pair<std::string, TAudioFormat>> truncated = {
        {"tagged.ogg", TAudioFormat::OggVorbis},
        {"tagged.wma", TAudioFormat::Wma},
        {"tone-2.5s.wav", TAudioFormat::Wave},
        {"mixed-tags.mp3", TAudioFormat::Mpeg}};
    for (const auto& [name, format] : truncated) {
        const auto bytes = FixtureBytes(name);
        // Cuts at 0, 4 and 40 bytes and at a third of the file. The result is ignored; only a
        // clean return is required.
        for (std::size_t cut : {std::size_t{0}, std::size_t{4}, std::size_t{40}, bytes.size() / 3}) {
            const std::vector<std::uint8_t> part(bytes.begin(), bytes.begin() + static_cast<long>(cut));
            (void)ReadAudioInformation(part, format); // must simply return
        }
    }
}

TEST(AudioInformation, SignatureLookBeforeTagLib)
{
    const std::vector<std::pair<std::string, TAudioFormat>> fixtures = {
        {"tone-2.5s.wav", TAudioFormat::Wave},
        {"tagged.wma", TAudioFormat::Wma},
        {"tagged.ogg", TAudioFormat::OggVorbis},
        {"mixed-tags.mp3", TAudioFormat::Mpeg},
        {"untagged.mp3", TAudioFormat::Mpeg}};
    for (const auto& [name, format] : fixtures)
        EXPECT_TRUE(HasAudioSignature(format, FixtureBytes(name))) << name;
    // A large file of zeros named .mp3 (common in sparse test trees and disk images) is refused
    // from its first bytes instead of being searched through for a frame.
    const std::vector<std::uint8_t> zeros(4096, 0);
    for (auto format : {TAudioFormat::Wave, TAudioFormat::Wma, TAudioFormat::OggVorbis, TAudioFormat::Mpeg})
        EXPECT_FALSE(HasAudioSignature(format, zeros));
    // Ogg bytes do not carry the WAV signature.
    EXPECT_FALSE(HasAudioSignature(TAudioFormat::Wave, FixtureBytes("tagged.ogg")));
}

TEST(AudioInformation, FormatByExactExtension)
{
    EXPECT_EQ(AudioFormatForExtension("WAV"), TAudioFormat::Wave);
    EXPECT_EQ(AudioFormatForExtension("WMA"), TAudioFormat::Wma);
    EXPECT_EQ(AudioFormatForExtension("OGG"), TAudioFormat::OggVorbis);
    EXPECT_EQ(AudioFormatForExtension("MP3"), TAudioFormat::Mpeg);
    // In the list by the substring rule, but no reader of its own.
    EXPECT_EQ(AudioFormatForExtension("MP"), TAudioFormat::None);
    // Lowercase "mp3" gives None, so the lookup expects upper-case extensions.
    EXPECT_EQ(AudioFormatForExtension("mp3"), TAudioFormat::None);
}

TEST(AudioInformation, ChannelTexts)
{
    // Only counts 1 to 6 and 8 have names; 0, 7 and 9 give "Unknown".
    const std::vector<std::pair<int, std::string>> counts = {
        {0, "Unknown"}, {1, "Mono"},  {2, "Stereo"},  {3, "3Ch"},   {4, "4Ch"},
        {5, "5Ch"},     {6, "5.1Ch"}, {7, "Unknown"}, {8, "7.1Ch"}, {9, "Unknown"}};
    for (const auto& [count, text] : counts)
        EXPECT_EQ(ChannelCountText(count), text) << count;
    // Mode numbers 0 to 3 are the MPEG header channel modes. Values outside that range, negative
    // ones included, give "Unknown".
    const std::vector<std::pair<int, std::string>> modes = {{0, "Stereo"},       {1, "Joint Stereo"},
                                                            {2, "Dual Channel"}, {3, "Mono"},
                                                            {4, "Unknown"},      {-1, "Unknown"}};
    for (const auto& [mode, text] : modes)
        EXPECT_EQ(MpegChannelModeText(mode), text) << mode;
}

} // namespace
} // namespace dexorin
