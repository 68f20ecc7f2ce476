#pragma once
// The image step: width and height of image files and the EXIF texts of JPEG files, stored as
// codes 023 to 031.

#include "core/catalog/FileObject.h"
#include "core/scan/info/ImageHeaders.h"

#include <string>

namespace dexorin {

// Stores a valid result: 023 and 024 (also when 0), then the non-empty EXIF texts as 025 to 031.
// An invalid result stores nothing.
void StoreImageResult(const TImageResult& result, TFileObject& object);

// Chooses the reader by the file name of path (ImageFormatForName), runs it over the file and
// stores what it found. A name without a reader, or a file that cannot be opened or does not
// pass its reader's test, gets nothing. Gives true when codes were stored.
bool ReadImageInformation(const std::string& path, TFileObject& object);
// The same over an open source, the reader chosen by fileName (without folder).
bool ReadImageInformation(const std::string& fileName, TByteSource& source, TFileObject& object);

} // namespace dexorin
