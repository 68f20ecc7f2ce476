/*
 * Loads an optional shared module holding the audio and video readers and passes reads on to its
 * function table. The module is looked for beside the program, loaded at the first read that needs
 * it and accepted only with a matching interface number and table size; a failed load is logged
 * once and leaves every read empty. Audio reads first test the file's leading bytes, so files of
 * the wrong kind never load the module.
 */
#include "core/scan/info/MediaReaders.h"

#include "core/util/Log.h"

#include <array>
#include <dlfcn.h>
#include <filesystem>
#include <system_error>
#include <unistd.h>

#ifndef DEXORIN_MEDIA_READERS_DIR
// Taken relative to the folder of the running program.
#define DEXORIN_MEDIA_READERS_DIR "../lib/dexorin"
#endif

namespace dexorin {
namespace {

constexpr std::size_t kHeadBytes = 4096;

void LogNotLoaded(const std::string& path, const std::string& reason)
{
    Log(TLogLevel::Warning, logcat::Scan,
        "media readers '" + path + "' not loaded (" + reason + "): audio and video files get no information");
}

} // namespace

const TMediaReaders* LoadMediaReaders(const std::string& path)
{
    // RTLD_LOCAL: the module's copies of TagLib and libavformat symbols stay its own.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    // RTLD_NOW resolves every symbol at load time, so a module with unresolved symbols fails here
    // instead of in the middle of a scan.
    if (!handle) {
        const char* reason = ::dlerror();
        LogNotLoaded(path, reason ? reason : "cannot open");
        return nullptr;
    }
    using TEntry = const TMediaReaders* (*)();
    const auto entry = reinterpret_cast<TEntry>(::dlsym(handle, kMediaReadersEntry));
    const TMediaReaders* readers = entry ? entry() : nullptr;
    // The table is used only when its interface number and byte size both equal this build's.
    if (!readers || readers->Abi != kMediaReadersAbi || readers->Size != sizeof(TMediaReaders)) {
        LogNotLoaded(path, "built for another version");
        ::dlclose(handle);
        return nullptr;
    }
    // The handle stays open after success, which keeps the table and its functions valid for the
    // rest of the run.
    return readers;
}

std::string MediaReadersPath()
{
    // dlopen by bare name would search the run path of its caller, which sanitizers' interceptors
    // replace with their own; a full path finds the module either way.
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    const std::filesystem::path folder = error ? std::filesystem::path(".") : program.parent_path();
    // With the default folder, a program in /opt/app/bin looks in /opt/app/lib, lexically_normal
    // removing the "..".
    return (folder / DEXORIN_MEDIA_READERS_DIR / kMediaReadersFile).lexically_normal().string();
}

const TMediaReaders* MediaReaders()
{
    // Loaded once, by the thread-safe initialisation of a local static; a failed load stays null
    // and is not retried.
    static const TMediaReaders* const readers = LoadMediaReaders(MediaReadersPath());
    return readers;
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
        // A short file gives a shorter head, and the signature is tested on just the bytes read.
        if (!HasAudioSignature(format, std::span(head).first(got))) return std::nullopt;
        const TMediaReaders* readers = MediaReaders();
        if (!readers) return std::nullopt;
        // TagLib reads the descriptor that was checked to be a regular file, never the path
        // again; the reader closes its own copy.
        int copy = -1;
        // Sources other than a file source with an open descriptor pass -1.
        if (auto* file = dynamic_cast<TFileSource*>(&opened); file && file->Descriptor() >= 0) {
            copy = ::dup(file->Descriptor());
            if (copy < 0) return std::nullopt;
        }
        return readers->ReadAudioFile(copy, path, format);
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<TAudioInfo> ReadAudioInformation(std::span<const std::uint8_t> bytes, TAudioFormat format)
{
    if (format == TAudioFormat::None) return std::nullopt;
    if (!HasAudioSignature(format, bytes.first(std::min<std::size_t>(bytes.size(), kHeadBytes))))
        return std::nullopt;
    const TMediaReaders* readers = MediaReaders();
    return readers ? readers->ReadAudioBytes(bytes, format) : std::nullopt;
}

std::optional<TAviInfo> ReadVideoInformation(TVideoContainer container, TByteSource& source)
{
    // None, AVI containers and empty sources never reach the module.
    if (container == TVideoContainer::None || container == TVideoContainer::Avi || source.Size() == 0)
        return std::nullopt;
    const TMediaReaders* readers = MediaReaders();
    return readers ? readers->ReadVideo(container, source) : std::nullopt;
}

} // namespace dexorin
