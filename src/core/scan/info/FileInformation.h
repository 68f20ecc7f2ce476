#pragma once
// The file-information part of the extraction step: audio, video, executable and image values
// stored in a file object's Info list.

#include "core/catalog/FileObject.h"
#include "core/scan/FileAt.h"
#include "core/scan/ScanTypes.h"

#include <string>

namespace dexorin {

// Runs, in this order and each only when its option is set and the file's extension belongs to
// its list: audio (AudioCount += 1 for a file the audio reader takes), video (VideoCount += 1
// for a RIFF AVI or a container libavformat opens with a video stream), executables (ExecutableCount += 1 for
// every PE image, with or without version strings) and images. Does nothing unless DescActive is set, nor for
// anything but a regular file (so a FIFO or device named like media never blocks the scan). Never throws: a
// reader that fails leaves the file without that reader's values and the next one runs.
void ExtractFileInformation(const TFileAt& file, TFileObject& object, const TScanOptions& options,
                            TSearchStat& stats);

} // namespace dexorin
