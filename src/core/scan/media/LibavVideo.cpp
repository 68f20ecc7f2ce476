#include "core/scan/info/InfoValues.h"
#include "core/scan/media/MediaReaderModule.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
}

namespace dexorin {
namespace {

// Probe limits: enough for the headers of every container here, little enough that a scan does
// not read into the media data of large files.
constexpr int kIoBufferSize = 32 * 1024;
constexpr const char* kProbeSize = "65536";
constexpr const char* kAnalyzeMicroseconds = "0";
// What one file may cost at most, whatever its demuxer does: a demuxer that searches for its
// next packet reads on through a file that never gives one (zeros, damage) up to its end. The
// headers, the probe and the look at the file's end for its length fit well within these.
constexpr std::uint64_t kReadBudget = std::uint64_t{16} << 20;
constexpr auto kTimeBudget = std::chrono::seconds(10);
// MPEG-1 and MPEG-2 video headers state this rate (0x3FFFF units of 400 bit/s) for a variable
// bit rate: it is no rate.
constexpr std::int64_t kVariableBitrateMarker = std::int64_t{0x3FFFF} * 400;

// libavformat reports damaged files on stderr; a scan of thousands of files must stay quiet.
void SilenceLibav()
{
    static const bool once = (av_log_set_level(AV_LOG_QUIET), true);
    (void)once;
}

const char* DemuxerName(TVideoContainer container)
{
    switch (container) {
    case TVideoContainer::IsoMedia:
        return "mov";
    case TVideoContainer::Matroska:
        return "matroska";
    case TVideoContainer::MpegTs:
        return "mpegts";
    case TVideoContainer::MpegPs:
        return "mpeg";
    case TVideoContainer::Asf:
        return "asf";
    case TVideoContainer::Flv:
        return "flv";
    case TVideoContainer::Avi:
    case TVideoContainer::None:
        break;
    }
    return nullptr;
}

// libavformat reads through the source: the descriptor checked to be a regular file, or memory.
// Past the read budget or the deadline the file ends, for the demuxer as for the probe.
struct TReader {
    TByteSource& Source;
    std::uint64_t Position = 0;
    std::uint64_t Read = 0;
    std::chrono::steady_clock::time_point Deadline = std::chrono::steady_clock::now() + kTimeBudget;
    [[nodiscard]] bool Spent() const
    {
        return Read >= kReadBudget || std::chrono::steady_clock::now() >= Deadline;
    }
};

int ReadPacket(void* opaque, std::uint8_t* buffer, int size)
{
    auto& reader = *static_cast<TReader*>(opaque);
    if (size <= 0 || reader.Spent()) return AVERROR_EOF;
    const auto wanted = static_cast<std::size_t>(
        std::min<std::uint64_t>(static_cast<std::uint64_t>(size), kReadBudget - reader.Read));
    const std::size_t got = reader.Source.ReadAt(reader.Position, {buffer, wanted});
    if (got == 0) return AVERROR_EOF;
    reader.Position += got;
    reader.Read += got;
    return static_cast<int>(got);
}

// Polled by libavformat's own loops (finding stream information), which may go on without
// reading.
int Interrupted(void* opaque)
{
    return static_cast<const TReader*>(opaque)->Spent() ? 1 : 0;
}

std::int64_t Seek(void* opaque, std::int64_t offset, int whence)
{
    auto& reader = *static_cast<TReader*>(opaque);
    const auto size = static_cast<std::int64_t>(reader.Source.Size());
    whence &= ~AVSEEK_FORCE;
    std::int64_t target = 0;
    switch (whence) {
    case AVSEEK_SIZE:
        return size;
    case SEEK_SET:
        target = offset;
        break;
    case SEEK_CUR:
        target = static_cast<std::int64_t>(reader.Position) + offset;
        break;
    case SEEK_END:
        target = size + offset;
        break;
    default:
        return -1;
    }
    if (target < 0) return -1;
    reader.Position = static_cast<std::uint64_t>(target);
    return target;
}

struct TContextCloser {
    void operator()(AVFormatContext* context) const
    {
        if (context) avformat_close_input(&context);
    }
};
struct TIoCloser {
    void operator()(AVIOContext* io) const
    {
        if (!io) return;
        av_freep(&io->buffer);
        avio_context_free(&io);
    }
};

bool IsVariableBitrateMarker(const AVStream& stream)
{
    return (stream.codecpar->codec_id == AV_CODEC_ID_MPEG1VIDEO ||
            stream.codecpar->codec_id == AV_CODEC_ID_MPEG2VIDEO) &&
           stream.codecpar->bit_rate == kVariableBitrateMarker;
}

std::int64_t StatedBitrate(const AVStream& stream)
{
    if (IsVariableBitrateMarker(stream)) return 0;
    if (stream.codecpar->bit_rate > 0) return stream.codecpar->bit_rate;
    // Matroska muxers keep per-track statistics as tags.
    for (const char* key : {"BPS", "BPS-eng"})
        if (const AVDictionaryEntry* tag = av_dict_get(stream.metadata, key, nullptr, 0)) {
            const long long value = std::strtoll(tag->value, nullptr, 10);
            if (value > 0) return value;
        }
    return 0;
}

double DurationSeconds(const AVFormatContext& context, const AVStream& video)
{
    // A length libavformat worked out from the variable-rate marker is no length.
    if (context.duration_estimation_method == AVFMT_DURATION_FROM_BITRATE && IsVariableBitrateMarker(video))
        return 0;
    if (context.duration != AV_NOPTS_VALUE && context.duration > 0)
        return static_cast<double>(context.duration) / AV_TIME_BASE;
    if (video.duration != AV_NOPTS_VALUE && video.duration > 0)
        return static_cast<double>(video.duration) * av_q2d(video.time_base);
    return 0;
}

// Whether the headers alone gave what is stored: a video stream with its codec, frame size and
// a length. Containers without such headers (MPEG streams, FLV) need packets read and parsed.
bool HeadersSuffice(const AVFormatContext& context)
{
    for (unsigned i = 0; i < context.nb_streams; ++i) {
        const AVStream& stream = *context.streams[i];
        if (stream.codecpar->codec_type != AVMEDIA_TYPE_VIDEO ||
            (stream.disposition & AV_DISPOSITION_ATTACHED_PIC))
            continue;
        const bool known = stream.codecpar->codec_id != AV_CODEC_ID_NONE && stream.codecpar->width > 0 &&
                           stream.codecpar->height > 0 &&
                           ((context.duration != AV_NOPTS_VALUE && context.duration > 0) ||
                            (stream.duration != AV_NOPTS_VALUE && stream.duration > 0));
        return known;
    }
    return false;
}

TAviInfo Describe(const AVFormatContext& context, std::uint64_t fileSize)
{
    const AVStream* video = nullptr;
    const AVStream* audio = nullptr;
    std::int64_t audioBitrate = 0;
    for (unsigned i = 0; i < context.nb_streams; ++i) {
        const AVStream* stream = context.streams[i];
        const AVMediaType type = stream->codecpar->codec_type;
        if (type == AVMEDIA_TYPE_VIDEO && !video && !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC))
            video = stream;
        if (type == AVMEDIA_TYPE_AUDIO) {
            if (!audio) audio = stream;
            audioBitrate += StatedBitrate(*stream);
        }
    }
    TAviInfo info;
    if (!video) return info;
    // A length that is not known stays empty rather than showing as zero.
    const double seconds = DurationSeconds(context, *video);
    if (seconds > 0) info.Duration = DurationText(seconds);
    info.VideoCodec = avcodec_get_name(video->codecpar->codec_id);
    std::int64_t bitrate = StatedBitrate(*video);
    // The container's total rate, else the file's size over its length. A total that libavformat
    // added up from the streams' stated rates holds the variable-rate marker when the video's
    // rate is that marker, so it is not taken then.
    std::int64_t total = IsVariableBitrateMarker(*video) ? 0 : context.bit_rate;
    if (total <= 0 && seconds > 0)
        total = static_cast<std::int64_t>(static_cast<double>(fileSize) * 8.0 / seconds);
    if (bitrate <= 0 && total > audioBitrate) bitrate = total - audioBitrate;
    if (bitrate > 0) info.Bitrate = std::to_string(RoundHalfEven(static_cast<double>(bitrate) / 1000.0));
    if (video->codecpar->width > 0) info.Width = std::to_string(video->codecpar->width);
    if (video->codecpar->height > 0) info.Height = std::to_string(video->codecpar->height);
    if (audio) info.AudioCodec = avcodec_get_name(audio->codecpar->codec_id);
    return info;
}

} // namespace

std::optional<TAviInfo> ReadVideo(TVideoContainer container, TByteSource& source)
{
    const char* demuxer = DemuxerName(container);
    if (!demuxer || source.Size() == 0) return std::nullopt;
    SilenceLibav();
    const AVInputFormat* format = av_find_input_format(demuxer);
    if (!format) return std::nullopt;

    TReader reader{source};
    auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBufferSize));
    if (!buffer) return std::nullopt;
    std::unique_ptr<AVIOContext, TIoCloser> io(
        avio_alloc_context(buffer, kIoBufferSize, 0, &reader, ReadPacket, nullptr, Seek));
    if (!io) {
        av_free(buffer);
        return std::nullopt;
    }
    AVFormatContext* raw = avformat_alloc_context();
    if (!raw) return std::nullopt;
    raw->pb = io.get();
    raw->flags |= AVFMT_FLAG_CUSTOM_IO;
    raw->interrupt_callback.callback = Interrupted;
    raw->interrupt_callback.opaque = &reader;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "probesize", kProbeSize, 0);
    av_dict_set(&options, "format_probesize", kProbeSize, 0);
    av_dict_set(&options, "analyzeduration", kAnalyzeMicroseconds, 0);
    // On failure libavformat frees the context itself.
    const int opened = avformat_open_input(&raw, nullptr, format, &options);
    av_dict_free(&options);
    if (opened < 0) return std::nullopt;
    std::unique_ptr<AVFormatContext, TContextCloser> context(raw);
    // Finding stream information opens decoders and reads packets: only when the headers did
    // not say enough.
    if (!HeadersSuffice(*context) && avformat_find_stream_info(context.get(), nullptr) < 0)
        return std::nullopt;
    TAviInfo info = Describe(*context, source.Size());
    if (info.VideoCodec.empty()) return std::nullopt;
    return info;
}

} // namespace dexorin
