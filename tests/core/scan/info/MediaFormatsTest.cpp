// Today's audio, video and image formats through the whole extraction step, on files made by the
// tools named in make-fixtures.sh: every stored code is checked against what that tool was told.

#include "core/scan/info/AudioInformation.h"
#include "core/scan/info/FileInformation.h"
#include "core/scan/info/ImageHeaders.h"
#include "core/scan/info/VideoInformation.h"
#include "tests/core/scan/info/InfoTestSupport.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <gtest/gtest.h>
#include <unistd.h>

namespace dexorin {
namespace {

using Values = std::map<std::string, std::string>;

struct Extracted {
    Values Info;
    int Audio = 0, Video = 0;
};

Extracted Extract(const std::string& path, const TScanOptions& options = {})
{
    auto object = test::NewFile();
    TSearchStat stats;
    ExtractFileInformation(path, *object, options, stats);
    return {test::InfoMap(*object), stats.AudioCount, stats.VideoCount};
}

// Values the making tool does not fix exactly (bit rates of encoders) are checked for being a
// positive whole number and then taken over.
void ExpectPositiveNumber(Values& got, Values& want, const std::string& code)
{
    ASSERT_TRUE(got.contains(code)) << code;
    const std::string& text = got[code];
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(text.find_first_not_of("0123456789"), std::string::npos) << code << "=" << text;
    EXPECT_NE(text, "0") << code;
    want[code] = text;
}

TEST(MediaFormats, AudioThroughTagLib)
{
    test::TempFolder folder;
    struct Case {
        const char* Fixture;
        const char* Name;
        Values Info; // without the bit rate (004), which every case must have
    };
    const std::vector<Case> cases = {
        {"tagged.flac",
         "tagged.flac",
         {{"001", "Mono"},
          {"002", "8000"},
          {"003", "00:00:01"},
          {"005", "Flac Title"},
          {"006", "Flac Artist"},
          {"007", "Flac Album"},
          {"008", "2001"},
          {"009", "Folk"},
          {"010", "Flac comment"}}},
        {"tagged.m4a",
         "Tagged.M4A",
         {{"001", "Mono"},
          {"002", "8000"},
          {"003", "00:00:01"},
          {"005", "M4a Title"},
          {"006", "M4a Artist"},
          {"007", "M4a Album"},
          {"008", "2002"},
          {"009", "Blues"},
          {"010", "M4a comment"}}},
        {"alac.m4a",
         "alac.m4a",
         {{"001", "Stereo"}, {"002", "8000"}, {"003", "00:00:00"}, {"005", "Alac Title"}}},
        // Opus always decodes at 48 kHz, whatever rate it was made from.
        {"tagged.opus",
         "tagged.opus",
         {{"001", "Mono"},
          {"002", "48000"},
          {"003", "00:00:01"},
          {"005", "Opus Title"},
          {"006", "Opus Artist"},
          {"007", "Opus Album"},
          {"008", "2003"},
          {"009", "Pop"},
          {"010", "Opus comment"}}},
        // An Ogg file is read by what its stream holds, not by its name.
        {"tagged.opus",
         "opus-inside.ogg",
         {{"001", "Mono"},
          {"002", "48000"},
          {"003", "00:00:01"},
          {"005", "Opus Title"},
          {"006", "Opus Artist"},
          {"007", "Opus Album"},
          {"008", "2003"},
          {"009", "Pop"},
          {"010", "Opus comment"}}},
        {"six-channels.oga",
         "six-channels.oga",
         {{"001", "5.1Ch"}, {"002", "8000"}, {"003", "00:00:00"}, {"005", "Ogg Flac Title"}}},
        {"tagged.wv",
         "tagged.wv",
         {{"001", "Mono"},
          {"002", "8000"},
          {"003", "00:00:00"},
          {"005", "WavPack Title"},
          {"006", "WavPack Artist"},
          {"008", "2004"}}},
        {"tagged.aiff",
         "tagged.aif",
         {{"001", "Mono"},
          {"002", "8000"},
          {"003", "00:00:00"},
          {"005", "Aiff Title"},
          {"006", "Aiff Artist"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        auto got = Extract(folder.CopyAs(c.Fixture, c.Name));
        Values want = c.Info;
        ExpectPositiveNumber(got.Info, want, "004");
        EXPECT_EQ(got.Info, want);
        EXPECT_EQ(got.Audio, 1);
        EXPECT_EQ(got.Video, 0);
    }
}

TEST(MediaFormats, DamagedOrMisnamedAudioStoresNothing)
{
    test::TempFolder folder;
    const auto flac = test::FixtureBytes("tagged.flac");
    const std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files = {
        {"cut.flac", {flac.begin(), flac.begin() + 40}},
        {"picture.m4a", test::FixtureBytes("lossy.webp")},
        {"flac.opus", flac},
        {"empty.wv", {}},
        {"text.aiff", {'F', 'O', 'R', 'M', 0, 0, 0, 4, 'A', 'I', 'F', 'F'}},
        {"noise.ape", std::vector<std::uint8_t>(600, 0x5A)},
    };
    for (const auto& [name, bytes] : files) {
        test::WriteBytes(folder.Path() / name, bytes);
        const auto got = Extract((folder.Path() / name).string());
        EXPECT_EQ(got.Info, Values{}) << name;
        EXPECT_EQ(got.Audio, 0) << name;
    }
}

TEST(MediaFormats, Id3v1FieldsOfOnlyPaddingStoreNothing)
{
    // Title and album of blanks, artist of zero bytes, comment of blanks ended by a zero byte.
    const auto info = ReadAudioInformation(test::InfoFixture("blank-id3v1.mp3"), TAudioFormat::Mpeg);
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->Title, "");
    EXPECT_EQ(info->Artist, "");
    EXPECT_EQ(info->Album, "");
    EXPECT_EQ(info->Year, "");
    EXPECT_EQ(info->Comment, "");
    test::TempFolder folder;
    const auto got = Extract(folder.CopyAs("blank-id3v1.mp3", "blank.mp3"));
    for (const char* code : {"005", "006", "007", "008", "010"})
        EXPECT_FALSE(got.Info.contains(code)) << code << "=" << got.Info.at(code);
}

TEST(MediaFormats, VideoThroughLibavformat)
{
    test::TempFolder folder;
    struct Case {
        const char* Fixture;
        const char* Name;
        const char* VideoCodec;
        const char* AudioCodec; // nullptr: no sound
    };
    // 64x48 pixels, 2 seconds; the codecs are the encoders ffmpeg was given.
    const std::vector<Case> cases = {
        {"h264-aac.mp4", "film.mp4", "h264", "aac"},
        {"h264.m4v", "film.M4V", "h264", nullptr},
        {"mpeg4-pcm.mov", "film.mov", "mpeg4", "pcm_u8"},
        {"h264-opus.mkv", "film.mkv", "h264", "opus"},
        {"vp8-vorbis.webm", "film.webm", "vp8", "vorbis"},
        {"mpeg2-mp2.ts", "film.ts", "mpeg2video", "mp2"},
        {"mpeg2-mp2.ts", "film.m2ts", "mpeg2video", "mp2"},
        {"mpeg2-mp2.mpg", "film.mpg", "mpeg2video", "mp2"},
        {"wmv2-wma.wmv", "film.wmv", "wmv2", "wmav2"},
        {"flv1-mp3.flv", "film.flv", "flv1", "mp3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        auto got = Extract(folder.CopyAs(c.Fixture, c.Name));
        Values want = {{"011", "00:00:02"}, {"012", c.VideoCodec}, {"014", "64"}, {"015", "48"}};
        if (c.AudioCodec) want["016"] = c.AudioCodec;
        ExpectPositiveNumber(got.Info, want, "013");
        EXPECT_EQ(got.Info, want);
        EXPECT_EQ(got.Video, 1);
        EXPECT_EQ(got.Audio, 0);
    }
}

TEST(MediaFormats, VideoThatIsNotItsContainerStoresNothing)
{
    test::TempFolder folder;
    const auto mp4 = test::FixtureBytes("h264-aac.mp4");
    const std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files = {
        {"cut.mp4", {mp4.begin(), mp4.begin() + 64}},
        {"webm.mp4", test::FixtureBytes("vp8-vorbis.webm")},
        {"sound-only.mkv", {}},
        {"zeros.ts", std::vector<std::uint8_t>(4096, 0)},
        {"text.flv", {'F', 'L', 'V', 1, 5, 0, 0, 0, 9}},
    };
    for (const auto& [name, bytes] : files) {
        test::WriteBytes(folder.Path() / name, bytes);
        const auto got = Extract((folder.Path() / name).string());
        EXPECT_EQ(got.Info, Values{}) << name;
        EXPECT_EQ(got.Video, 0) << name;
    }
    // An MP4 holding only sound is no video.
    const auto m4a = Extract(folder.CopyAs("tagged.m4a", "sound.mp4"));
    EXPECT_EQ(m4a.Info, Values{});
    EXPECT_EQ(m4a.Video, 0);
}

TEST(MediaFormats, HugeFilesThatAreNoMediaEndWithinSeconds)
{
    // 1 TB without data blocks: zeros under the names of containers whose demuxers search for
    // their next packet, a recording cut short by zeros, and an MP3 whose tag is followed by
    // zeros, in which the audio reader searches for a frame. Reading any of them whole never ends.
    test::TempFolder folder;
    const std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files = {
        {"zeros.ts", {}},
        {"zeros.mpg", {}},
        {"zeros.flv", {}},
        {"cut.ts", test::FixtureBytes("mpeg2-mp2.ts")},
        {"tag-then-zeros.mp3", {'I', 'D', '3', 3, 0, 0, 0, 0, 0, 0}}, // an empty ID3v2 tag
    };
    for (const auto& [name, head] : files) {
        SCOPED_TRACE(name);
        const std::string path = (folder.Path() / name).string();
        test::WriteBytes(path, head);
        if (::truncate(path.c_str(), std::int64_t{1} << 40) != 0)
            GTEST_SKIP() << "cannot make a sparse file here: " << std::strerror(errno);
        const auto start = std::chrono::steady_clock::now();
        const auto got = Extract(path);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
        if (name != "cut.ts") {
            EXPECT_EQ(got.Info, Values{});
        }
    }
}

TEST(MediaFormats, VideoValuesThatAreNotKnownAreLeftEmpty)
{
    // One MPEG-1 frame in a program stream, its time stamp taken out (the PES header's five PTS
    // bytes become stuffing and the no-time-stamp mark): nothing tells its length. Its sequence
    // header's bit rate field holds the variable-bit-rate marker (0x3FFFF units of 400 bit/s),
    // which is no rate either, so no length can be worked out from it.
    std::vector<std::uint8_t> bytes = test::FixtureBytes("mpeg1.mpg");
    const std::vector<std::uint8_t> videoPacket = {0, 0, 1, 0xE0};
    const auto packet = std::search(bytes.begin(), bytes.end(), videoPacket.begin(), videoPacket.end());
    ASSERT_NE(packet, bytes.end());
    const auto header = packet + 6;
    ASSERT_EQ(*header & 0xF0, 0x20); // a PTS and no DTS
    const std::vector<std::uint8_t> untimed = {0xFF, 0xFF, 0xFF, 0xFF, 0x0F};
    std::copy(untimed.begin(), untimed.end(), header);
    test::TempFolder folder;
    test::WriteBytes(folder.Path() / "untimed.mpg", bytes);
    EXPECT_EQ(Extract((folder.Path() / "untimed.mpg").string()).Info,
              (Values{{"012", "mpeg1video"}, {"014", "16"}, {"015", "16"}}));
}

TEST(MediaFormats, WebpHeicAndAvifSizesAndExif)
{
    test::TempFolder folder;
    struct Case {
        const char* Fixture;
        const char* Name;
        Values Info;
    };
    const std::vector<Case> cases = {
        {"lossy.webp", "lossy.webp", {{"023", "33"}, {"024", "17"}}},
        {"lossless.webp", "lossless.WEBP", {{"023", "33"}, {"024", "17"}}},
        {"exif.webp",
         "exif.webp",
         {{"023", "300"},
          {"024", "200"},
          {"025", "A blue field"},
          {"026", "Hollowmere"},
          {"027", "WX-2"},
          {"028", "2026:12:14 07:00:00"},
          {"031", "Fixture Maker"}}},
        {"exif.heic",
         "exif.heic",
         {{"023", "40"}, {"024", "24"}, {"026", "Hollowmere"}, {"027", "HX-3"}, {"030", "heif-enc"}}},
        {"small.avif",
         "small.avif",
         {{"023", "40"}, {"024", "24"}, {"026", "Hollowmere"}, {"027", "HX-3"}, {"030", "heif-enc"}}},
        // HEIF readers take the content: an AVIF named .heif is still read.
        {"small.avif",
         "small.heif",
         {{"023", "40"}, {"024", "24"}, {"026", "Hollowmere"}, {"027", "HX-3"}, {"030", "heif-enc"}}},
        {"h264-aac.mp4", "movie.heic", {}},
        {"tagged.wv", "sound.webp", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Extract(folder.CopyAs(c.Fixture, c.Name)).Info, c.Info);
    }
    TScanOptions noImages;
    noImages.Images = false;
    EXPECT_EQ(Extract(folder.CopyAs("exif.webp", "off.webp"), noImages).Info, Values{});
}

TEST(MediaFormats, OptionsGovernTheNewReaders)
{
    test::TempFolder folder;
    const std::string flac = folder.CopyAs("tagged.flac", "a.flac");
    const std::string mkv = folder.CopyAs("h264-opus.mkv", "a.mkv");
    TScanOptions noAudio;
    noAudio.Audio = false;
    TScanOptions noVideo;
    noVideo.Video = false;
    EXPECT_EQ(Extract(flac, noAudio).Info, Values{});
    EXPECT_EQ(Extract(mkv, noVideo).Info, Values{});
    EXPECT_NE(Extract(flac, noVideo).Info, Values{});
    EXPECT_NE(Extract(mkv, noAudio).Info, Values{});
}

} // namespace
} // namespace dexorin

namespace dexorin {
namespace {

// An ISO base media box: size, type, payload.
std::string Box(const char* type, const std::string& payload)
{
    const auto size = static_cast<std::uint32_t>(8 + payload.size());
    std::string box = {static_cast<char>(size >> 24), static_cast<char>(size >> 16),
                       static_cast<char>(size >> 8), static_cast<char>(size)};
    return box + type + payload;
}
std::string Be16Text(std::uint16_t v)
{
    return {static_cast<char>(v >> 8), static_cast<char>(v)};
}
std::string Be32Text(std::uint32_t v)
{
    return Be16Text(static_cast<std::uint16_t>(v >> 16)) + Be16Text(static_cast<std::uint16_t>(v));
}

TEST(MediaFormats, HeifItemTablesThatLeadNowhereStillGiveTheSize)
{
    // A primary item of 640 x 480 and an EXIF item whose locations are 40,000 entries of 65,535
    // extents that have no fields at all (no offset, no length): nothing to read, and nothing that
    // may keep the reader going through billions of empty extents.
    const std::string version0(4, '\0');
    const std::string pitm = Box("pitm", version0 + Be16Text(1));
    const std::string infe = Box("infe", std::string("\x02\0\0\0", 4) + Be16Text(2) + Be16Text(0) + "Exif");
    const std::string iinf = Box("iinf", version0 + Be16Text(1) + infe);
    std::string items;
    for (int i = 0; i < 40000; ++i)
        items += Be16Text(2) + Be16Text(0) + Be16Text(0xFFFF);
    const std::string iloc = Box("iloc", version0 + std::string(2, '\0') + Be16Text(40000) + items);
    const std::string ispe = Box("ispe", version0 + Be32Text(640) + Be32Text(480));
    const std::string ipma = Box("ipma", version0 + Be32Text(1) + Be16Text(1) + "\x01" + "\x81");
    const std::string iprp = Box("iprp", Box("ipco", ispe) + ipma);
    const std::string file = Box("ftyp", std::string("mif1") + Be32Text(0) + "mif1") +
                             Box("meta", version0 + pitm + iinf + iloc + iprp);
    const std::vector<std::uint8_t> bytes(file.begin(), file.end());
    TMemorySource source(bytes);
    const TImageResult result = ReadHeifHeader(source);
    EXPECT_TRUE(result.Valid);
    EXPECT_EQ(result.Width, 640);
    EXPECT_EQ(result.Height, 480);
    EXPECT_EQ(result.Exif.Make, "");
}

} // namespace
} // namespace dexorin
