/*
 * Builds the About dialog from its designer form: the icon, a fixed white header, the version and
 * two links are set once in the constructor, while the system details are read again by fillSystem
 * each time the dialog is shown.
 */
#include "gui/dialogs/AboutDialog.h"

#include "core/util/Format.h"
#include "gui/QtText.h"
#include "gui/platform/Icons.h"
#include "gui/platform/ProductLinks.h"
#include "platform/linux/SystemInfo.h"
#include "ui_AboutDialog.h"

#include <QMouseEvent>
#include <QWindow>

#ifndef DEXORIN_VERSION
// Used when the build defines no version.
#define DEXORIN_VERSION "1.20"
#endif

namespace dexorin::gui {

namespace {
// A bold, underlined link with a hand cursor; clicking it opens address.
void makeLink(QLabel* label, const QString& text, const QString& address)
{
    // Both address and text are HTML-escaped before going into the rich-text link.
    label->setText(QStringLiteral("<a href=\"%1\" style=\"font-weight:bold\">%2</a>")
                       .arg(address.toHtmlEscaped(), text.toHtmlEscaped()));
    label->setTextFormat(Qt::RichText);
    label->setCursor(Qt::PointingHandCursor);
    QObject::connect(label, &QLabel::linkActivated, label, [](const QString& link) { openAddress(link); });
}
} // namespace

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent), m_ui(std::make_unique<Ui::AboutDialog>())
{
    m_ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    m_ui->imgProgram->setPixmap(programIcon().pixmap(48, 48));
    // The header's colours are fixed rather than taken from the desktop palette.
    QPalette header = m_ui->pnlHeader->palette();
    header.setColor(QPalette::Window, Qt::white);
    header.setColor(QPalette::WindowText, Qt::black);
    m_ui->pnlHeader->setPalette(header);
    m_ui->lbVersion->setText(QStringLiteral("Version %1").arg(QStringLiteral(DEXORIN_VERSION)));
    makeLink(m_ui->lbHomepage, homePageAddress(), homePageAddress());
    makeLink(m_ui->lbSupport, supportAddress(), QStringLiteral("mailto:") + supportAddress());
    connect(m_ui->btnOk, &QPushButton::clicked, this, &QDialog::accept);
}

AboutDialog::~AboutDialog() = default;

QString AboutDialog::memoryText(std::uint64_t bytes)
{
    // Division by 1024 truncates: 2047 bytes gives 1, and 1048576 gives 1024 before grouping.
    return toQ(FormatThousands(std::int64_t(bytes / 1024))) + QStringLiteral(" Kb");
}

void AboutDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    fillSystem();
}

void AboutDialog::fillSystem()
{
    // A zero memory size or an empty processor description leaves the label's designer text in
    // place.
    if (const std::uint64_t memory = TotalMemoryBytes()) m_ui->lbRAM->setText(memoryText(memory));
    if (const auto cpu = ProcessorDescription()) m_ui->lbCPU->setText(toQ(*cpu));
    m_ui->lbOS->setText(toQ(OSDescription()));
}

void AboutDialog::mousePressEvent(QMouseEvent* event)
{
    // The move is handed to the window system; with no native window nothing is moved.
    if (event->button() != Qt::RightButton && windowHandle()) windowHandle()->startSystemMove();
    QDialog::mousePressEvent(event);
}

} // namespace dexorin::gui
