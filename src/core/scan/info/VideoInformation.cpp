/*
 * Maps an upper-cased file extension to its container by exact, case-sensitive match, so a
 * lower-case or unlisted extension gives None.
 */
#include "core/scan/info/VideoInformation.h"

namespace dexorin {

TVideoContainer VideoContainerForExtension(std::string_view x)
{
    if (x == "AVI") return TVideoContainer::Avi;
    if (x == "MP4" || x == "M4V" || x == "MOV") return TVideoContainer::IsoMedia;
    if (x == "MKV" || x == "WEBM") return TVideoContainer::Matroska;
    if (x == "TS" || x == "M2TS" || x == "MTS") return TVideoContainer::MpegTs;
    if (x == "MPG" || x == "MPEG") return TVideoContainer::MpegPs;
    if (x == "WMV" || x == "ASF") return TVideoContainer::Asf;
    if (x == "FLV") return TVideoContainer::Flv;
    return TVideoContainer::None;
}

} // namespace dexorin
