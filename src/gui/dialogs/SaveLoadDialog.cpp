#include "gui/dialogs/SaveLoadDialog.h"

#include "gui/dialogs/DialogSetup.h"
#include "ui_SaveLoadDialog.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QScreen>
#include <QWindow>

namespace dexorin::gui {

SaveLoadDialog::SaveLoadDialog(QWidget* parent) : QDialog(parent), m_ui(std::make_unique<Ui::frmSaveLoad>())
{
    m_ui->setupUi(this);
    // Borderless, above the main window, and never active: the work runs without the event
    // loop, so no input could reach it anyway, and the main window keeps the activation.
    setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(330, 55);
    prepareDialog(this);
}

SaveLoadDialog::~SaveLoadDialog() = default;

void SaveLoadDialog::showNow()
{
    if (const QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    show();
    // Nothing can be painted before the window system has put the window on the screen, so that
    // much is waited for, as any window opening does; the work itself then runs without the
    // event loop and the window paints each change at once.
    QElapsedTimer waited;
    waited.start();
    while (windowHandle() && !windowHandle()->isExposed() && waited.elapsed() < 500)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
    repaint();
}

void SaveLoadDialog::setStage(const QString& text)
{
    m_ui->lblStage->setText(text);
    if (isVisible()) repaint();
}

void SaveLoadDialog::setPercent(int percent)
{
    if (percent == m_ui->pbSaveLoad->value()) return;
    m_ui->pbSaveLoad->setValue(percent);
    if (isVisible()) m_ui->pbSaveLoad->repaint();
}

QString SaveLoadDialog::stage() const
{
    return m_ui->lblStage->text();
}

} // namespace dexorin::gui
