#include "core/scan/info/FileInformation.h"

#include "core/scan/info/AudioInformation.h"
#include "core/scan/info/AviInformation.h"
#include "core/scan/info/ImageInformation.h"
#include "core/scan/info/InfoValues.h"
#include "core/scan/info/PeVersion.h"
#include "core/scan/info/VideoInformation.h"

namespace dexorin {
namespace {

void RunAudio(const std::string& path, const std::string& extension, TByteSource& source, TFileObject& object,
              TSearchStat& stats)
{
    const auto info = ReadAudioInformation(path, AudioFormatForExtension(extension), source);
    if (!info) return;
    StoreAudioInformation(*info, object);
    ++stats.AudioCount;
}

void RunVideo(TVideoContainer container, TByteSource& source, TFileObject& object, TSearchStat& stats)
{
    const auto info = container == TVideoContainer::Avi ? ReadAviInformation(source)
                                                        : ReadVideoInformation(container, source);
    if (!info) return;
    StoreAviInformation(*info, object);
    ++stats.VideoCount;
}

void RunExecutable(TByteSource& source, TFileObject& object, TSearchStat& stats)
{
    const TPeVersionInfo info = ReadPeVersionInfo(source);
    if (!info.IsExecutable) return;
    StorePeVersionInfo(info, object);
    ++stats.ExecutableCount;
}

// Runs one step so that whatever escapes it ends that step only.
template <typename F>
void Guarded(F&& step) noexcept
{
    try {
        step();
    } catch (...) {
        // The file keeps the values stored so far; the next step still runs.
    }
}

} // namespace

void ExtractFileInformation(const TFileAt& file, TFileObject& object, const TScanOptions& options,
                            TSearchStat& stats)
{
    const std::string& path = file.Path();
    if (!options.DescActive) return;
    // Most files of a scan are in no list: decide that from the name before touching the disk.
    const std::string extension = UpperExtension(path);
    const std::string_view name = FileNameOf(path);
    // In a list but without a reader (EMF, JFIF ...): nothing to open the file for.
    const bool audio = options.Audio && NameHasListedExtension(name, kAudioExtensions) &&
                       AudioFormatForExtension(extension) != TAudioFormat::None;
    const TVideoContainer container = VideoContainerForExtension(extension);
    const bool video =
        options.Video && NameHasListedExtension(name, kVideoExtensions) && container != TVideoContainer::None;
    const bool executable = options.Executables && NameHasListedExtension(name, kExecutableExtensions);
    const bool image = options.Images && NameHasListedExtension(name, kImageExtensions) &&
                       ImageFormatForName(name) != TImageFormat::None;
    if (!(audio || video || executable || image)) return;
    // Opened once for the header readers; the source takes regular files only.
    Guarded([&] {
        TFileSource source(file);
        if (!source.IsOpen()) return;
        if (audio) Guarded([&] { RunAudio(path, extension, source, object, stats); });
        if (video) Guarded([&] { RunVideo(container, source, object, stats); });
        if (executable) Guarded([&] { RunExecutable(source, object, stats); });
        if (image)
            Guarded([&] { (void)ReadImageInformation(std::string(FileNameOf(path)), source, object); });
    });
}

} // namespace dexorin
