/*
 * Hands the loader one static table of the module's three readers, led by its ABI number and its
 * own size.
 */
#include "core/scan/media/MediaReaderModule.h"

const dexorin::TMediaReaders* DexorinMediaReaders()
{
    static constexpr dexorin::TMediaReaders kReaders{dexorin::kMediaReadersAbi,
                                                     sizeof(dexorin::TMediaReaders), dexorin::ReadAudioFile,
                                                     dexorin::ReadAudioBytes, dexorin::ReadVideo};
    return &kReaders;
}
