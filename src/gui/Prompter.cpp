#include "Prompter.h"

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

bool Prompter::askConfirmation(QWidget* parent, const QString& title, const QString& text)
{
    return QMessageBox::question(parent, title, text) == QMessageBox::Yes;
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
    return answer == QMessageBox::NoButton ? QMessageBox::Cancel : answer;
}

Prompter& prompter()
{
    static MessageBoxes boxes;
    return g_replacement ? *g_replacement : boxes;
}

void setPrompter(Prompter* replacement)
{
    g_replacement = replacement;
}

} // namespace dexorin::gui
