#include "scan/info/FileInformation.h"

#include "scan/info/AudioInformation.h"
#include "scan/info/AviInformation.h"
#include "scan/info/ImageInformation.h"
#include "scan/info/InfoValues.h"
#include "scan/info/PeVersion.h"

#include <sys/stat.h>

namespace dexorin {
namespace {

void RunAudio(const std::string& path, const std::string& extension, TFileObject& object, TSearchStat& stats)
{
    const auto info = ReadAudioInformation(path, AudioFormatForExtension(extension));
    if (!info) return;
    StoreAudioInformation(*info, object);
    ++stats.AudioCount;
}

void RunVideo(const std::string& path, TFileObject& object, TSearchStat& stats)
{
    TFileSource source(path);
    const auto info = ReadAviInformation(source);
    if (!info) return;
    StoreAviInformation(*info, object);
    ++stats.VideoCount;
}

void RunExecutable(const std::string& path, TFileObject& object, TSearchStat& stats)
{
    TFileSource source(path);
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

bool IsRegularFile(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

void ExtractFileInformation(const std::string& path, TFileObject& object, const TScanOptions& options,
                            TSearchStat& stats)
{
    if (!options.DescActive) return;
    // Most files of a scan are in no list: decide that from the name before touching the disk.
    const std::string extension = UpperExtension(path);
    const bool audio = options.Audio && ExtensionInList(extension, kAudioExtensions);
    const bool video = options.Video && ExtensionInList(extension, kVideoExtensions);
    const bool executable = options.Executables && ExtensionInList(extension, kExecutableExtensions);
    const bool image = options.Images && ExtensionInList(extension, kImageExtensions);
    if (!(audio || video || executable || image)) return;
    if (!IsRegularFile(path)) return;
    if (audio) Guarded([&] { RunAudio(path, extension, object, stats); });
    if (video) Guarded([&] { RunVideo(path, object, stats); });
    if (executable) Guarded([&] { RunExecutable(path, object, stats); });
    if (image) Guarded([&] { (void)ReadImageInformation(path, object); });
}

} // namespace dexorin
