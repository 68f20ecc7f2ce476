#pragma once
// The password of a catalog file encrypted with a password (frmFilePassword). Opening: one field
// under "Password of the encrypted catalog ...", with a word that the last password was wrong when
// it is asked again. A new password: typed twice, OK only once both are the same and not empty,
// with a hint of its strength (its length and the kinds of characters in it) and the warning that
// a forgotten password cannot be recovered.
//
// The typed password leaves the dialog in locked memory (takePassword), and the fields are emptied.

#include "core/catalog/crypto/PasswordCipher.h"

#include <QDialog>
#include <memory>

namespace Ui {
class frmFilePassword;
}

namespace dexorin::gui {

// What the strength hint shows of a password.
struct PasswordStrength {
    bool LongEnough = false; // 12 characters or more
    bool Mixed = false;      // three kinds or more: small letters, capitals, digits, other signs
    int Score = 0;           // 0 (empty) to 4 (long and mixed)
};
[[nodiscard]] PasswordStrength passwordStrength(const QString& password);

class FilePasswordDialog : public QDialog {
    Q_OBJECT
public:
    enum class Mode { Open, New };
    // catalogName fills the "%s" of the prompt; afterWrong shows that the last password was wrong.
    FilePasswordDialog(Mode mode, const QString& catalogName, bool afterWrong, QWidget* parent = nullptr);
    ~FilePasswordDialog() override;

    // The password typed, in locked memory; the fields are emptied.
    [[nodiscard]] TSecret takePassword();

private:
    void update();

    std::unique_ptr<Ui::frmFilePassword> m_ui;
    Mode m_mode;
};

} // namespace dexorin::gui
