/*
 * Implements the prompter: the message boxes, file dialogs and password and name dialogs through
 * which the program asks and informs the user. prompter() hands out a static MessageBoxes object
 * unless setPrompter installed a replacement, so every call site reaches the same object and a
 * replacement can answer instead. MessageBoxes supplies the two pure questions; the other virtuals
 * have shared defaults here that a replacement may override. File dialog filters travel in the
 * program's "Title (*.a;*.b)" form and are rewritten for Qt only inside the dialogs.
 */
#include "gui/Prompter.h"

#include "gui/QtText.h"
#include "gui/dialogs/FilePasswordDialog.h"
#include "gui/dialogs/NameDialog.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>

namespace dexorin::gui {

// Titles are looked up in messages by key, with a built-in fallback; patterns are appended
// unchanged, giving entries such as "Title (*.zkc)".
QStringList dialogFilters(std::span<const TFileFilter> list, const TMessageTable& messages)
{
    QStringList out;
    for (const TFileFilter& f : list)
        out << toQ(MessageOrBuiltIn(messages, f.TitleKey)) + QStringLiteral(" (") +
                   QString::fromLatin1(f.Patterns) + QLatin1Char(')');
    return out;
}

namespace {
// The default prompter: real message boxes titled with the program's title for the two questions
// every replacement must answer.
class MessageBoxes : public Prompter {
public:
    void showError(QWidget* parent, const QString& text) override
    {
        QMessageBox::critical(parent, QString::fromLatin1(kApplicationTitle), text);
    }
    bool askYesNo(QWidget* parent, const QString& text) override
    {
        // The yes/no questions guard removals and runs: Enter answers No.
        return QMessageBox::question(parent, QString::fromLatin1(kApplicationTitle), text,
                                     QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
    }
};

// The installed replacement, not owned; null while the message boxes are in use.
Prompter* g_replacement = nullptr;

// Qt separates the patterns of a filter by blanks: "(*.zkc;*.zke)" becomes "(*.zkc *.zke)".
QStringList qtFilters(QStringList filters)
{
    for (QString& filter : filters) {
        // Only the last parenthesis is searched, so a title such as "A;B (*.x;*.y)" keeps its own
        // semicolon and becomes "A;B (*.x *.y)"; an entry without one is left as is.
        const qsizetype open = filter.lastIndexOf(QLatin1Char('('));
        if (open >= 0)
            filter = filter.left(open) + filter.mid(open).replace(QLatin1Char(';'), QLatin1Char(' '));
    }
    return filters;
}
} // namespace

bool Prompter::askConfirmation(QWidget* parent, const QString& title, const QString& text)
{
    return QMessageBox::question(parent, title, text) == QMessageBox::Yes;
}

std::optional<TSecret> Prompter::askFilePassword(QWidget* parent, const QString& catalogName, bool afterWrong)
{
    FilePasswordDialog dialog(FilePasswordDialog::Mode::Open, catalogName, afterWrong, parent);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.takePassword();
}

std::optional<TSecret> Prompter::askNewFilePassword(QWidget* parent, const QString& catalogName)
{
    FilePasswordDialog dialog(FilePasswordDialog::Mode::New, catalogName, false, parent);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.takePassword();
}

void Prompter::showWarning(QWidget* parent, const QString& text)
{
    QMessageBox::warning(parent, QString::fromLatin1(kApplicationTitle), text);
}

QMessageBox::StandardButton Prompter::askYesNoToAll(QWidget* parent, const QString& text)
{
    const auto answer = QMessageBox::question(parent, QString::fromLatin1(kApplicationTitle), text,
                                              QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel |
                                                  QMessageBox::NoToAll | QMessageBox::YesToAll,
                                              QMessageBox::Yes);
    // A NoButton result is reported as Cancel, so callers only see the five offered answers.
    return answer == QMessageBox::NoButton ? QMessageBox::Cancel : answer;
}

void Prompter::showOpenFailed(QWidget* parent, const QString& text, const QString& path)
{
    QMessageBox box(QMessageBox::Warning, QString::fromLatin1(kApplicationTitle), text, QMessageBox::Close,
                    parent);
    // The copy button is named btnCopyPath so it can be found by object name; clicking it still
    // closes the box like any button does.
    QPushButton* copy = box.addButton(QStringLiteral("&Copy Path"), QMessageBox::ActionRole);
    copy->setObjectName(QStringLiteral("btnCopyPath"));
    // The box comes back after copying: only Close (or Esc) ends it.
    for (;;) {
        box.exec();
        if (box.clickedButton() != copy) break;
        QGuiApplication::clipboard()->setText(path);
    }
}

void Prompter::showReport(QWidget* parent, const QString& title, const QString& text, const QString& details)
{
    QMessageBox box(QMessageBox::Information, title, text, QMessageBox::Ok, parent);
    box.setDetailedText(details);
    box.exec();
}

Prompter& prompter()
{
    static MessageBoxes boxes;
    // A replacement set through setPrompter takes precedence; the static boxes are made on the
    // first call and live until exit.
    return g_replacement ? *g_replacement : boxes;
}

Prompter::Answer Prompter::askSaveChanges(QWidget* parent, const QString& text, const QStringList& buttons)
{
    QMessageBox box(QMessageBox::Question, QString::fromLatin1(kApplicationTitle), text,
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, parent);
    box.setObjectName(QStringLiteral("saveChangesBox"));
    box.setDefaultButton(QMessageBox::Save);
    box.setEscapeButton(QMessageBox::Cancel);
    // Texts in buttons map by position to Save, Discard and Cancel; a missing or empty entry
    // (value gives an empty string past the end) keeps Qt's own text.
    const QMessageBox::StandardButton order[] = {QMessageBox::Save, QMessageBox::Discard,
                                                 QMessageBox::Cancel};
    for (int i = 0; i < 3; ++i)
        if (!buttons.value(i).isEmpty()) box.button(order[i])->setText(buttons.value(i));
    box.exec();
    // Closing the box without a button leaves clickedButton null, whose standard button is
    // NoButton, so the default case turns it into Cancel.
    switch (box.standardButton(box.clickedButton())) {
    case QMessageBox::Save:
        return Answer::Yes;
    case QMessageBox::Discard:
        return Answer::No;
    default:
        return Answer::Cancel;
    }
}

QString Prompter::openFileName(QWidget* parent, const QString& folder, const QStringList& filters)
{
    QFileDialog dialog(parent, QString(), folder);
    dialog.setNameFilters(qtFilters(filters));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
               ? dialog.selectedFiles().first()
               : QString();
}

QString Prompter::saveFileName(QWidget* parent, const QString& folder, const QStringList& filters,
                               QString* selected)
{
    QFileDialog dialog(parent, QString(), folder);
    dialog.setNameFilters(qtFilters(filters));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    // selectedNameFilter is in Qt's blank-separated form, so its index is found in the converted
    // list and the caller gets the original entry; no match gives index -1 and an empty string.
    if (selected) *selected = filters.value(qtFilters(filters).indexOf(dialog.selectedNameFilter()));
    return dialog.selectedFiles().first();
}

bool Prompter::askName(QWidget* parent, const QString& label, QString& text, bool password,
                       QPair<int, int> selection)
{
    NameDialog dialog(parent);
    dialog.setLabel(label);
    dialog.setPassword(password);
    dialog.setText(text, selection.first, selection.second);
    if (dialog.exec() != QDialog::Accepted) return false;
    // text is changed only when the dialog is accepted.
    text = dialog.text();
    return true;
}

void setPrompter(Prompter* replacement)
{
    g_replacement = replacement;
}

} // namespace dexorin::gui
