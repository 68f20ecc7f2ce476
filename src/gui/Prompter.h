#pragma once
// Every message box and question of the program goes through the prompter, so tests answer them
// instead of a person. Message boxes carry the program's title.

#include "core/catalog/crypto/PasswordCipher.h"
#include "core/document/DocumentController.h"
#include "core/settings/MessageTable.h"

#include <QMessageBox>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>
#include <span>

class QWidget;

namespace dexorin::gui {

// The file dialogs' filters, e.g. "Dexorin Catalog (*.zkc)": each title in the language of the
// window, its patterns as they are, so that a translation cannot change which files a filter shows.
[[nodiscard]] QStringList dialogFilters(std::span<const TFileFilter> list, const TMessageTable& messages);

class Prompter {
public:
    virtual ~Prompter() = default;
    // An error the user acknowledges.
    virtual void showError(QWidget* parent, const QString& text) = 0;
    // A yes/no question; true for yes.
    virtual bool askYesNo(QWidget* parent, const QString& text) = 0;

    // --- catalog documents and editing (DocumentCommands.cpp, EditCommands.cpp) ---
    enum class Answer { Yes, No, Cancel };
    // Whether to save a modified catalog before it goes: buttons holds the texts of Save
    // (answer Yes), Discard (No) and Cancel; Escape and closing the box are Cancel.
    virtual Answer askSaveChanges(QWidget* parent, const QString& text, const QStringList& buttons);
    // A warning the user acknowledges.
    virtual void showWarning(QWidget* parent, const QString& text);
    // The file dialogs: filters as "Title (*.a;*.b)" entries; selected is the filter chosen.
    // An empty path when cancelled.
    virtual QString openFileName(QWidget* parent, const QString& folder, const QStringList& filters);
    virtual QString saveFileName(QWidget* parent, const QString& folder, const QStringList& filters,
                                 QString* selected);
    // The one-line name dialog (frmNameDlg): label is its prompt, text the field's start, which is
    // preselected from selection (start, length); echo off for a password. Cancelled: false.
    virtual bool askName(QWidget* parent, const QString& label, QString& text, bool password,
                         QPair<int, int> selection);

    // The password of a catalog file encrypted with a password (FilePasswordDialog): the one that
    // opens the file catalogName (afterWrong: the last one given did not), or a new one typed
    // twice. nullopt when cancelled.
    virtual std::optional<TSecret> askFilePassword(QWidget* parent, const QString& catalogName,
                                                   bool afterWrong);
    virtual std::optional<TSecret> askNewFilePassword(QWidget* parent, const QString& catalogName);

    // A yes/no question under a title of its own ("Confirmation"); true for yes.
    virtual bool askConfirmation(QWidget* parent, const QString& title, const QString& text);
    // A question that may be answered for every object to come: gives Yes, No, Cancel, YesToAll
    // or NoToAll (Escape and the close box give Cancel).
    virtual QMessageBox::StandardButton askYesNoToAll(QWidget* parent, const QString& text);
    // Nothing could open path (a file, a folder, the manual): text says so, and a button copies
    // path to the clipboard so the user can open it another way.
    virtual void showOpenFailed(QWidget* parent, const QString& text, const QString& path);
    // A report the user reads and closes: text up front, details (every name) behind a button.
    virtual void showReport(QWidget* parent, const QString& title, const QString& text,
                            const QString& details);
};

// The prompter in use: message boxes unless setPrompter chose another.
[[nodiscard]] Prompter& prompter();
// Makes prompter() give replacement (not owned); nullptr restores the message boxes.
void setPrompter(Prompter* replacement);

// "Dexorin 1.20": the title of the program, of its message boxes and of the main window while no
// catalog file is open.
inline constexpr char kApplicationTitle[] = "Dexorin 1.20";

} // namespace dexorin::gui
