/*
 * Picks an image reader by file name, runs it over a file or an already open byte source, and
 * copies a valid result into the file object's Info codes. The path overload only strips the
 * folder, opens the file and hands over to the source overload, which chooses the reader again and
 * stores the result.
 */
#include "core/scan/info/ImageInformation.h"

#include "core/scan/info/InfoValues.h"

namespace dexorin {

void StoreImageResult(const TImageResult& result, TFileObject& object)
{
    if (!result.Valid) return;
    object.SetInfo(InfoCode::ImageWidth, std::to_string(result.Width));
    object.SetInfo(InfoCode::ImageHeight, std::to_string(result.Height));
    object.SetInfo(InfoCode::ImageDescription, result.Exif.Description);
    object.SetInfo(InfoCode::CameraMaker, result.Exif.Make);
    object.SetInfo(InfoCode::CameraModel, result.Exif.Model);
    object.SetInfo(InfoCode::DateTime, result.Exif.DateTime);
    object.SetInfo(InfoCode::ImageComment, result.Exif.UserComment);
    object.SetInfo(InfoCode::Software, result.Exif.Software);
    object.SetInfo(InfoCode::Author, result.Exif.Artist);
}

bool ReadImageInformation(const std::string& path, TFileObject& object)
{
    // Only '/' separates folders here: "/pics/a.JPG" gives "a.JPG", and a path without a slash is
    // taken whole.
    const std::size_t slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // A name without a reader is turned away before the file is ever opened.
    if (ImageFormatForName(name) == TImageFormat::None) return false;
    TFileSource source(path);
    return source.IsOpen() && ReadImageInformation(name, source, object);
}

bool ReadImageInformation(const std::string& fileName, TByteSource& source, TFileObject& object)
{
    const TImageFormat format = ImageFormatForName(fileName);
    if (format == TImageFormat::None) return false;
    const TImageResult result = ReadImageHeader(format, source);
    StoreImageResult(result, object);
    return result.Valid;
}

} // namespace dexorin
