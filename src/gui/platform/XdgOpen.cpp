#include "gui/platform/XdgOpen.h"

#include "gui/Logging.h"

#include <QProcess>
#include <memory>
#include <utility>

namespace dexorin::gui {

void xdgOpen(const QString& target, QObject* context, std::function<void()> failed)
{
    // No parent: the program xdg-open starts may outlive the window, and a process object that
    // is destroyed kills its process. It deletes itself once it has ended or failed to start.
    auto* process = new QProcess;
    process->setProgram(QStringLiteral("xdg-open"));
    process->setArguments({target});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    auto told = std::make_shared<bool>(false); // one report, even when both signals come
    const auto fail = [failed = std::move(failed), told, target](const QString& why) {
        qCInfo(lcPlatform).noquote() << "xdg-open" << target << why;
        if (!std::exchange(*told, true) && failed) failed();
    };
    QObject::connect(process, &QProcess::finished, context, [fail](int code, QProcess::ExitStatus status) {
        if (status != QProcess::NormalExit || code != 0)
            fail(QStringLiteral("ended with status %1").arg(code));
    });
    QObject::connect(process, &QProcess::errorOccurred, context, [fail](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) fail(QStringLiteral("could not start"));
    });
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    QObject::connect(process, &QProcess::errorOccurred, process, [process](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) process->deleteLater();
    });
    process->start();
}

} // namespace dexorin::gui
