#pragma once
// Every message box and question of the program goes through the prompter, so tests answer them
// instead of a person. Message boxes carry the program's title.

#include <QString>
#include <optional>

class QWidget;

namespace dexorin::gui {

class Prompter {
public:
    virtual ~Prompter() = default;
    // An error the user acknowledges.
    virtual void showError(QWidget* parent, const QString& text) = 0;
    // A yes/no question; true for yes.
    virtual bool askYesNo(QWidget* parent, const QString& text) = 0;

    // SearchPage: a name for something to be stored (a query). nullopt when cancelled; the text
    // as typed otherwise. The default is a line-edit dialog captioned title.
    virtual std::optional<QString> askName(QWidget* parent, const QString& title, const QString& label,
                                           const QString& text);
};

// The prompter in use: message boxes unless setPrompter chose another.
[[nodiscard]] Prompter& prompter();
// Makes prompter() give replacement (not owned); nullptr restores the message boxes.
void setPrompter(Prompter* replacement);

// "Dexorin 1.20": the title of the program, of its message boxes and of the main window while no
// catalog file is open.
inline constexpr char kApplicationTitle[] = "Dexorin 1.20";

} // namespace dexorin::gui
