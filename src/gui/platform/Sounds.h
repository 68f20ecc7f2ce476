#pragma once
// The completion sounds: a wave file played without waiting, cut off by the next one. Tests put a
// recorder in place of the sound output.

#include "core/settings/ProgramOptions.h"

#include <QString>
#include <string_view>

namespace dexorin::gui {

class SoundOutput {
public:
    virtual ~SoundOutput() = default;
    // Starts playing file (which exists) and returns at once; a sound still playing stops.
    virtual void play(const QString& file) = 0;
};

// The output in use: Qt Multimedia when it was built in, else the desktop's "paplay", else
// silence. setSoundOutput(nullptr) restores it; a replacement is not owned.
[[nodiscard]] SoundOutput& soundOutput();
void setSoundOutput(SoundOutput* replacement);

// Plays the sound of name ("Snd_Scan", "Snd_Sync", "Snd_Open", "Snd_Save") when options name a
// file for it and that file exists; otherwise nothing happens. True when a sound was started.
bool playCompletionSound(const TProgramOptions& options, std::string_view name);

} // namespace dexorin::gui
