/*
 * Asks for a catalog file's password, either to open the file or to set a new one. In Open mode OK
 * needs only a non-empty field. In New mode every change in either field runs update, which
 * redraws the strength hint from passwordStrength and enables OK only when both fields match.
 * takePassword copies the text into a TSecret, overwrites the temporary UTF-8 bytes and empties
 * both fields; the destructor empties them too.
 */
#include "gui/dialogs/FilePasswordDialog.h"

#include "gui/dialogs/DialogSetup.h"
#include "ui_FilePasswordDialog.h"

#include <QPushButton>
#include <algorithm>

namespace dexorin::gui {

namespace {
constexpr int kLongEnough = 12;

// "✓ " or "✗ " before a criterion of the hint.
void mark(QLabel* label, bool met)
{
    QString text = label->text();
    if (text.startsWith(QChar(0x2713)) || text.startsWith(QChar(0x2717))) text.remove(0, 2);
    label->setText(QString(met ? QChar(0x2713) : QChar(0x2717)) + QLatin1Char(' ') + text);
}

void wipe(QByteArray& bytes)
{
    // Through a volatile pointer the zeroing writes are not dropped as dead stores before clear
    // releases the buffer.
    volatile char* data = bytes.data();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        data[i] = 0;
    bytes.clear();
}
} // namespace

PasswordStrength passwordStrength(const QString& password)
{
    bool lower = false, upper = false, digit = false, other = false;
    // Each character counts toward one kind only, tested in the order small letter, capital,
    // digit, other.
    for (const QChar c : password) {
        if (c.isLower())
            lower = true;
        else if (c.isUpper())
            upper = true;
        else if (c.isDigit())
            digit = true;
        else
            other = true;
    }
    PasswordStrength s;
    const int kinds = int(lower) + int(upper) + int(digit) + int(other);
    s.LongEnough = password.size() >= kLongEnough;
    s.Mixed = kinds >= 3;
    // For example, "abcDEF12" has 8 characters and 3 kinds: 1 + 1 (at least 6 characters, 2 kinds)
    // + 0 (not long enough) + 1 (mixed) = 3. A 16-character password with 3 kinds scores 4. An
    // empty password stays at 0.
    if (!password.isEmpty())
        s.Score =
            1 + int(password.size() >= kLongEnough / 2 && kinds >= 2) + int(s.LongEnough) + int(s.Mixed);
    s.Score = std::min(s.Score, 4);
    return s;
}

FilePasswordDialog::FilePasswordDialog(Mode mode, const QString& catalogName, bool afterWrong,
                                       QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::frmFilePassword>()), m_mode(mode)
{
    m_ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    prepareDialog(this);
    connect(m_ui->btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Both fields drive update, since OK depends on their match.
    connect(m_ui->edPassword, &QLineEdit::textChanged, this, &FilePasswordDialog::update);
    connect(m_ui->edRepeat, &QLineEdit::textChanged, this, &FilePasswordDialog::update);

    const bool isNew = mode == Mode::New;
    QLabel* prompt = isNew ? m_ui->lblNewPassword : m_ui->lblPassword;
    prompt->setText(withValue(prompt->text(), catalogName));
    m_ui->lblPassword->setVisible(!isNew);
    m_ui->lblNewPassword->setVisible(isNew);
    // The notice that the last password was wrong appears only when opening.
    m_ui->lblWrong->setVisible(!isNew && afterWrong);
    for (QWidget* w : {static_cast<QWidget*>(m_ui->lblRepeat), static_cast<QWidget*>(m_ui->edRepeat),
                       static_cast<QWidget*>(m_ui->pbStrength), static_cast<QWidget*>(m_ui->lblLength),
                       static_cast<QWidget*>(m_ui->lblClasses), static_cast<QWidget*>(m_ui->lblNoRecovery)})
        w->setVisible(isNew);
    m_ui->edPassword->setFocus();
    // One update before any typing, so OK starts disabled for the empty field and the hint starts
    // marked.
    update();
    // Runs after the New-only widgets were shown or hidden, so the size fits what is visible.
    adjustSize();
}

FilePasswordDialog::~FilePasswordDialog()
{
    // The typed text leaves the line edits before they are destroyed.
    m_ui->edPassword->clear();
    m_ui->edRepeat->clear();
}

void FilePasswordDialog::update()
{
    const QString typed = m_ui->edPassword->text();
    if (m_mode == Mode::Open) {
        // When opening there is no repeat field and no hint to update.
        m_ui->btnOK->setEnabled(!typed.isEmpty());
        return;
    }
    const PasswordStrength s = passwordStrength(typed);
    m_ui->pbStrength->setValue(s.Score);
    mark(m_ui->lblLength, s.LongEnough);
    mark(m_ui->lblClasses, s.Mixed);
    // OK needs a non-empty password typed the same twice.
    m_ui->btnOK->setEnabled(!typed.isEmpty() && typed == m_ui->edRepeat->text());
}

TSecret FilePasswordDialog::takePassword()
{
    QByteArray utf8 = m_ui->edPassword->text().toUtf8();
    // The text is copied into the TSecret first; the UTF-8 copy is then zeroed.
    TSecret secret = TSecret::Copy(std::string_view(utf8.constData(), std::size_t(utf8.size())));
    wipe(utf8);
    m_ui->edPassword->clear();
    m_ui->edRepeat->clear();
    return secret;
}

} // namespace dexorin::gui
