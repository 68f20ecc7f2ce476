#include "platform/Sounds.h"

#include "QtText.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <memory>

#ifdef DEXORIN_HAVE_MULTIMEDIA
#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>
#endif

namespace dexorin::gui {

namespace {
// Without an audio output Qt Multimedia would play into nothing: the desktop's sound server
// client gets the file instead, and without one the sound is skipped.
class DesktopSounds : public SoundOutput {
public:
    void play(const QString& file) override
    {
#ifdef DEXORIN_HAVE_MULTIMEDIA
        if (!QMediaDevices::audioOutputs().isEmpty()) {
            if (!m_effect) m_effect = std::make_unique<QSoundEffect>();
            m_effect->stop();
            m_effect->setSource(QUrl::fromLocalFile(file));
            m_effect->play();
            return;
        }
#endif
        const QString paplay = QStandardPaths::findExecutable(QStringLiteral("paplay"));
        if (!paplay.isEmpty()) QProcess::startDetached(paplay, {file});
    }

private:
#ifdef DEXORIN_HAVE_MULTIMEDIA
    std::unique_ptr<QSoundEffect> m_effect;
#endif
};

SoundOutput* g_replacement = nullptr;
} // namespace

SoundOutput& soundOutput()
{
    static DesktopSounds sounds;
    return g_replacement ? *g_replacement : sounds;
}

void setSoundOutput(SoundOutput* replacement)
{
    g_replacement = replacement;
}

bool playCompletionSound(const TProgramOptions& options, std::string_view name)
{
    const QString file = toQ(options.Sound(name));
    if (file.isEmpty() || !QFileInfo(file).isFile()) return false;
    soundOutput().play(file);
    return true;
}

} // namespace dexorin::gui
