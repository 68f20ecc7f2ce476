#include "Prompter.h"

#include <QInputDialog>
#include <QLineEdit>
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

std::optional<QString> Prompter::askName(QWidget* parent, const QString& title, const QString& label,
                                         const QString& text)
{
    bool ok = false;
    const QString name = QInputDialog::getText(parent, title, label, QLineEdit::Normal, text, &ok);
    if (!ok) return std::nullopt;
    return name;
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
