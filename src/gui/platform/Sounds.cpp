#include "gui/platform/Sounds.h"

#include "gui/QtText.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#ifdef DEXORIN_HAVE_MULTIMEDIA
#include <QAudioDevice>
#include <QCoreApplication>
#include <QMediaDevices>
#include <QPointer>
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
            // Owned by the application, so it ends while the audio back end still exists.
            if (!m_effect) m_effect = new QSoundEffect(QCoreApplication::instance());
            m_effect->stop();
            m_effect->setSource(QUrl::fromLocalFile(file));
            m_effect->play();
            return;
        }
#endif
        const QString paplay = QStandardPaths::findExecutable(QStringLiteral("paplay"));
        // An absolute path, so a file name never reads as one of the player's options.
        if (!paplay.isEmpty()) QProcess::startDetached(paplay, {QFileInfo(file).absoluteFilePath()});
    }

private:
#ifdef DEXORIN_HAVE_MULTIMEDIA
    QPointer<QSoundEffect> m_effect;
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
