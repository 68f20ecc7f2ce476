#pragma once
// The audio and video readers that need TagLib and libavformat live in a module of their own,
// libdexorin_media_readers.so, installed in the program's private library folder. It is loaded
// the first time a file needs one of them, so that a command that reads no media never maps
// those libraries (most of a start's cost). Without the module those readers report nothing.

#include "core/scan/info/AudioInformation.h"
#include "core/scan/info/VideoInformation.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace dexorin {

// What the module gives: its readers, called only after the caller checked the format and the
// file's first bytes. Both sides are built from the same headers; Abi and Size reject a module
// of another build.
struct TMediaReaders {
    std::uint32_t Abi;
    std::uint32_t Size;
    // Reads descriptor (which the reader closes) when it is >= 0, otherwise opens path.
    std::optional<TAudioInfo> (*ReadAudioFile)(int descriptor, const std::string& path, TAudioFormat format);
    std::optional<TAudioInfo> (*ReadAudioBytes)(std::span<const std::uint8_t> bytes, TAudioFormat format);
    std::optional<TAviInfo> (*ReadVideo)(TVideoContainer container, TByteSource& source);
};

inline constexpr std::uint32_t kMediaReadersAbi = 1;
// The module's one exported function: extern "C" const TMediaReaders* DexorinMediaReaders().
inline constexpr const char* kMediaReadersEntry = "DexorinMediaReaders";
inline constexpr const char* kMediaReadersFile = "libdexorin_media_readers.so";

// Loads the module at path and gives its readers; nullptr, with one warning in the scan log,
// when it is missing, does not load or belongs to another build. Loaded modules stay loaded.
[[nodiscard]] const TMediaReaders* LoadMediaReaders(const std::string& path);

// Where the running program finds the module: its private library folder, as the build placed
// it relative to the executable's folder (the same below the build tree and once installed).
[[nodiscard]] std::string MediaReadersPath();

// The module's readers, loaded on the first call (thread-safe); nullptr when it is not there.
[[nodiscard]] const TMediaReaders* MediaReaders();

} // namespace dexorin
