#include "Prompter.h"

#include "dialogs/NameDialog.h"

#include <QFileDialog>
#include <QMessageBox>

namespace dexorin::gui {

namespace {
class MessageBoxes : public Prompter {
public:
    void showError(QWidget* parent, const QString& text) override
    {
        QMessageBox::critical(parent, QString::fromLatin1(kApplicationTitle), text);
    }
    bool askYesNo(QWidget* parent, const QString& text) override
    {
        return QMessageBox::question(parent, QString::fromLatin1(kApplicationTitle), text) ==
               QMessageBox::Yes;
    }
};

Prompter* g_replacement = nullptr;
} // namespace

Prompter& prompter()
{
    static MessageBoxes boxes;
    return g_replacement ? *g_replacement : boxes;
}

Prompter::Answer Prompter::askYesNoCancel(QWidget* parent, const QString& text)
{
    switch (QMessageBox::question(parent, QString::fromLatin1(kApplicationTitle), text,
                                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    default:
        return Answer::Cancel;
    }
}

void Prompter::showWarning(QWidget* parent, const QString& text)
{
    QMessageBox::warning(parent, QString::fromLatin1(kApplicationTitle), text);
}

QString Prompter::openFileName(QWidget* parent, const QString& folder, const QStringList& filters)
{
    QFileDialog dialog(parent, QString(), folder);
    dialog.setNameFilters(filters);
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
    dialog.setNameFilters(filters);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    if (selected) *selected = dialog.selectedNameFilter();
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
    text = dialog.text();
    return true;
}

void setPrompter(Prompter* replacement)
{
    g_replacement = replacement;
}

} // namespace dexorin::gui
