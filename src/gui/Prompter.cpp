#include "Prompter.h"

#include <QInputDialog>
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

std::optional<QString> Prompter::askName(QWidget* parent, const QString& initial)
{
    bool ok = false;
    const QString name = QInputDialog::getText(parent, QString::fromLatin1(kApplicationTitle),
                                               QStringLiteral("New name:"), QLineEdit::Normal, initial, &ok);
    return ok ? std::optional<QString>(name) : std::nullopt;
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
