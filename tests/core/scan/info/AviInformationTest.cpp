/*
 * Tests the AVI header reader by running ReadAviInformation on bytes held in a TMemorySource and
 * checking the duration, codec, size and bitrate strings it returns. The bytes come from fixtures
 * or from BuildAvi, which lays out an AviLayout as little-endian RIFF chunks through the Bytes
 * appender. StreamList wraps one stream header and its format block in a LIST chunk. Further cases
 * cover codec and audio-tag naming, a zero frame time, wrong signatures, chunk sizes larger than
 * the data, and every truncation of a fixture.
 */
#include "core/scan/info/AviInformation.h"

#include "tests/core/scan/info/InfoTestSupport.h"

#include <cstring>
#include <gtest/gtest.h>

namespace dexorin {
namespace {

using test::FixtureBytes;

// Builds the header list of an AVI file:
//   RIFF <size> "AVI " LIST <n> "hdrl" avih(56) [LIST strl: strh(56) strf(40)] [LIST strl: strh strf(18)]
struct AviLayout {
    // Frame time in microseconds, written into avih. With Frames = 25 the default length is 25 ×
    // 40000 µs = 1 s.
    std::uint32_t MicroSeconds = 40000;
    std::uint32_t Frames = 25;
    std::uint32_t Width = 64, Height = 48;
    std::string Handler = "XVID";
    // When false, BuildAvi writes a stream count of 1 and leaves out the auds stream list.
    bool Audio = true;
    // Format tag of the audio format block. 85 is expected to read back as "MPEG Layer 3".
    std::uint16_t FormatTag = 85;
    // Average audio bytes per second. The bitrate test subtracts this from the RIFF size before
    // converting to kbit/s.
    std::uint32_t AudioBytesPerSecond = 16000;
    // Written as the RIFF chunk size without matching the vector's real length. The expected
    // bitrates are derived from this field, not from the byte count.
    std::uint32_t RiffSize = 1000000;
};

class Bytes {
public:
    // Copies exactly four bytes, so id must point to at least four characters.
    Bytes& Id(const char* id)
    {
        m_b.insert(m_b.end(), id, id + 4);
        return *this;
    }
    // Least significant byte first, as RIFF fields are little-endian: 56 becomes 38 00 00 00.
    Bytes& U32(std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            m_b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        return *this;
    }
    Bytes& U16(std::uint16_t v)
    {
        m_b.push_back(static_cast<std::uint8_t>(v));
        m_b.push_back(static_cast<std::uint8_t>(v >> 8));
        return *this;
    }
    Bytes& Zeros(std::size_t n)
    {
        m_b.insert(m_b.end(), n, 0);
        return *this;
    }
    Bytes& Append(const std::vector<std::uint8_t>& more)
    {
        m_b.insert(m_b.end(), more.begin(), more.end());
        return *this;
    }
    [[nodiscard]] const std::vector<std::uint8_t>& Get() const { return m_b; }

private:
    std::vector<std::uint8_t> m_b;
};

// The strh body is type (4) + handler (4) + 48 zero bytes = 56, matching its declared size. The
// handler must therefore be exactly four bytes long.
std::vector<std::uint8_t> StreamList(const char* type, const std::string& handler,
                                     const std::vector<std::uint8_t>& format)
{
    Bytes body;
    body.Id("strl").Id("strh").U32(56).Id(type);
    body.Append({handler.begin(), handler.end()}).Zeros(48);
    body.Id("strf").U32(static_cast<std::uint32_t>(format.size())).Append(format);
    Bytes list;
    // The LIST size counts the body from "strl" onward, but not the LIST id and size fields
    // themselves.
    list.Id("LIST").U32(static_cast<std::uint32_t>(body.Get().size())).Append(body.Get());
    return list.Get();
}

std::vector<std::uint8_t> BuildAvi(const AviLayout& s)
{
    Bytes header;
    // The avih body so far: frame time, 12 zero bytes, frame count, 4 zero bytes and the stream
    // count, 28 bytes in all.
    header.Id("hdrl")
        .Id("avih")
        .U32(56)
        .U32(s.MicroSeconds)
        .Zeros(12)
        .U32(s.Frames)
        .Zeros(4)
        .U32(s.Audio ? 2 : 1);
    // These 28 bytes bring avih to its declared 56. Width sits at body offset 32 and height at 36.
    header.Zeros(4).U32(s.Width).U32(s.Height).Zeros(16);
    header.Append(StreamList("vids", s.Handler, std::vector<std::uint8_t>(40, 0)));
    if (s.Audio) {
        Bytes wave;
        // The 18-byte audio format: tag, 2 channels, 44100 Hz, average byte rate, block align 4,
        // 16 bits per sample, and zero extra bytes.
        wave.U16(s.FormatTag).U16(2).U32(44100).U32(s.AudioBytesPerSecond).U16(4).U16(16).U16(0);
        // Four NUL bytes as handler keep strh at 56 bytes.
        header.Append(StreamList("auds", std::string(4, '\0'), wave.Get()));
    }
    Bytes file;
    // The RIFF size comes from the layout, while the hdrl LIST size is the real length of the
    // header built above.
    file.Id("RIFF")
        .U32(s.RiffSize)
        .Id("AVI ")
        .Id("LIST")
        .U32(static_cast<std::uint32_t>(header.Get().size()));
    file.Append(header.Get());
    return file.Get();
}

// An empty optional means the reader rejected the data.
std::optional<TAviInfo> Read(const std::vector<std::uint8_t>& bytes)
{
    TMemorySource source(bytes);
    return ReadAviInformation(source);
}

TEST(AviInformation, FfmpegFileWithXvidAndMp3)
{
    const auto info = Read(FixtureBytes("xvid-mp3.avi"));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->Duration, "00:00:01");
    EXPECT_EQ(info->VideoCodec, "XVID");
    EXPECT_EQ(info->Width, "64");
    EXPECT_EQ(info->Height, "48");
    EXPECT_EQ(info->AudioCodec, "MPEG Layer 3");
    // The fixture's exact rate is not pinned here; the test only checks that a bitrate was
    // produced.
    EXPECT_FALSE(info->Bitrate.empty());
}

TEST(AviInformation, NinetyMinutesWithoutAudio)
{
    const auto info = Read(FixtureBytes("ninety-minutes.avi"));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->Duration, "01:30:00");
    EXPECT_EQ(info->VideoCodec, "DivX;-) MPEG4 v3");
    EXPECT_EQ(info->AudioCodec, ""); // one stream only
}

TEST(AviInformation, BitrateIsRiffSizePerSecondLessAudioRoundedHalfToEven)
{
    // 25 frames of 40 ms = 1 s; (1000000 - 16000) / 1024 * 8 = 7687.5 -> 7688.
    const auto info = Read(BuildAvi({}));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->Bitrate, "7688");
    AviLayout odd;
    odd.AudioBytesPerSecond = 16128; // (1000000 - 16128) / 128 = 7686.5 -> 7686
    EXPECT_EQ(Read(BuildAvi(odd))->Bitrate, "7686");
    AviLayout silent;
    silent.Audio = false; // no audio stream: the whole rate is video, 7812.5 -> 7812
    EXPECT_EQ(Read(BuildAvi(silent))->Bitrate, "7812");
}

TEST(AviInformation, CodecAndAudioFormatNames)
{
    // Case matters for some codes ("divx" and "DIVX" name different codecs) but not for others
    // ("div2" and "DIV2"). A handler padded with NULs stops at the first NUL, and an all-NUL
    // handler gives an empty name.
    const std::vector<std::pair<std::string, std::string>> handlers = {{"div2", "MS MPEG4 v2"},
                                                                       {"DIV2", "MS MPEG4 v2"},
                                                                       {"div3", "DivX;-) MPEG4 v3"},
                                                                       {"DIV4", "DivX;-) MPEG4 v4"},
                                                                       {"div5", "DivX;-) MPEG4 v5"},
                                                                       {"divx", "DivX 4"},
                                                                       {"DIVX", "DIVX"},
                                                                       {"mp43", "Microcrap MPEG4 v3"},
                                                                       {"XVID", "XVID"},
                                                                       {std::string("H26\0", 4), "H26"},
                                                                       {std::string(4, '\0'), ""}};
    for (const auto& [code, name] : handlers)
        EXPECT_EQ(AviCodecName(code), name) << code;
    // Tags 0 and 1 both read as PCM. A tag without a name is shown as "Unknown (n)".
    const std::vector<std::pair<std::uint16_t, std::string>> tags = {{0, "PCM"},
                                                                     {1, "PCM"},
                                                                     {85, "MPEG Layer 3"},
                                                                     {353, "DivX;-) Audio"},
                                                                     {8192, "AC3-Digital"},
                                                                     {255, "Unknown (255)"}};
    for (const auto& [tag, name] : tags)
        EXPECT_EQ(AviAudioFormatName(tag), name) << tag;
    // Runs the unnamed tag through a whole file to show the reader names audio the same way as
    // AviAudioFormatName.
    AviLayout layout;
    layout.FormatTag = 255;
    EXPECT_EQ(Read(BuildAvi(layout))->AudioCodec, "Unknown (255)");
}

TEST(AviInformation, ZeroFrameTimeGivesZeroLengthAndNoBitrate)
{
    AviLayout layout;
    // With no frame time the length is zero, so there is no rate to report and the bitrate stays
    // empty.
    layout.MicroSeconds = 0;
    const auto info = Read(BuildAvi(layout));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->Duration, "00:00:00");
    EXPECT_EQ(info->Bitrate, "");
}

TEST(AviInformation, NotAnAviGivesNothing)
{
    auto wave = BuildAvi({});
    // Offset 8 is the form type after "RIFF" and its size. Any form other than "AVI " must be
    // rejected.
    std::memcpy(wave.data() + 8, "WAVE", 4);
    EXPECT_FALSE(Read(wave));
    EXPECT_FALSE(Read(FixtureBytes("mpeg1.mpg")));
    EXPECT_FALSE(Read({}));
}

TEST(AviInformation, LyingSizesStayInsideTheData)
{
    // A first stream list claiming 4 GB: the second stream is not found, the first still is.
    auto bytes = BuildAvi({});
    // RIFF header 12 + outer LIST header with "hdrl" 12 + avih id and size 8 + avih body 56 = 88.
    const std::size_t firstList = 12 + 12 + 8 + 56;
    ASSERT_EQ(std::memcmp(bytes.data() + firstList, "LIST", 4), 0);
    // Sets that list's size to 0xFFFFFFFF.
    for (int i = 0; i < 4; ++i)
        bytes[firstList + 4 + i] = 0xFF;
    auto info = Read(bytes);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->VideoCodec, "XVID");
    EXPECT_EQ(info->AudioCodec, "");
    // A header list claiming 4 GB is read only as far as the data goes.
    bytes = BuildAvi({});
    // Offset 16 is the size field of the hdrl LIST, after "RIFF", its size, "AVI " and "LIST".
    for (int i = 0; i < 4; ++i)
        bytes[16 + i] = 0xFF;
    ASSERT_TRUE(Read(bytes));
    EXPECT_EQ(Read(bytes)->AudioCodec, "MPEG Layer 3");
}

TEST(AviInformation, EveryTruncationIsSafe)
{
    const auto whole = FixtureBytes("xvid-mp3.avi");
    const std::size_t header = 12 + 12 + 8 + 40; // the main header up to its height
    // Tries every prefix shorter than 2048 bytes, or the whole fixture if it is smaller. A result
    // must appear exactly when the prefix holds the main header through its height field, and
    // never for shorter prefixes.
    for (std::size_t size = 0; size < std::min<std::size_t>(whole.size(), 2048); ++size) {
        const std::vector<std::uint8_t> part(whole.begin(), whole.begin() + static_cast<long>(size));
        const auto info = Read(part);
        EXPECT_EQ(info.has_value(), size >= header) << size;
    }
}

} // namespace
} // namespace dexorin
