#pragma once
// The Options dialog: every program option on a tree of pages. It edits copies of the options;
// nothing reaches the program until the caller takes options() after OK, and Cancel leaves the
// record, the fonts and the settings file as they were.

#include "core/settings/LanguageFile.h"
#include "core/settings/MessageTable.h"
#include "core/settings/ProgramOptions.h"

#include <QColor>
#include <QDialog>
#include <QFont>
#include <array>
#include <memory>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QTreeWidgetItem;

namespace Ui {
class OptionsDialog;
}

namespace dexorin::gui {

// What the dialog shows besides the options.
struct OptionsContext {
    std::string ProgramFolder;               // holds "Languages/"
    const TLanguageFile* Language = nullptr; // applied to the dialog; nullptr: English
    const TMessageTable* Messages = nullptr; // texts of the extra archive kinds
    // The fonts the main window's tree and two lists use now, and the dialogs' font.
    QFont TreeFont, FilesFont, ResultsFont, DialogFont;
    QString PluginsAddress; // the plug-in download page
};

class OptionsDialog : public QDialog {
    Q_OBJECT
public:
    // Fills every control from options (whose plug-in tables already hold the plug-ins found on
    // disk) and shows page 0.
    OptionsDialog(const TProgramOptions& options, const OptionsContext& context, QWidget* parent = nullptr);
    ~OptionsDialog() override;

    // The options as the controls say: the options given, each value the dialog edits replaced.
    // The language is the chosen one (kept when the list is empty), the fonts take its character
    // set. Meaningful after the dialog was accepted.
    [[nodiscard]] TProgramOptions options() const;
    // Whether "Associate with catalog files" differs from what the options said.
    [[nodiscard]] bool associationChanged() const;

    // Selects the page of tree node index (0..13).
    void showPage(int index);

protected:
    void done(int result) override;

private:
    enum FontGroup { fgTree, fgFiles, fgResults, fgDialogs, fgCount };

    void buildTree();
    void fixSize();
    void connectControls();
    // The controls that show one option each, with their options: fill() and options() go
    // through this one table.
    void bindControls();
    void fill();
    void fillLanguages();
    void languageChosen();
    void operationChosen(int index);
    void updateDependants();
    void showFont(int group);
    void changeFont(int group);
    void changeColor();
    void drawColorRows();
    void fillColorBox(QComboBox* box, std::int32_t value);
    void colorBoxChosen(QComboBox* box, int index);
    static void checkAll(QListWidget* list, bool checked);
    void browseFile(QLineEdit* edit, const QString& filter);

    struct ControlBinding;

    std::unique_ptr<Ui::OptionsDialog> m_ui;
    TProgramOptions m_options; // as given; the base of options()
    std::vector<ControlBinding> m_bindings;
    OptionsContext m_context;
    std::array<TFontOptions, fgCount> m_fonts;
    std::array<QFont, fgCount> m_fontsShown;
    std::array<std::int32_t, 6> m_colors{};
    std::array<std::string, 4> m_sounds;
    int m_operation = -1; // the operation whose sound edSound shows
    QList<QTreeWidgetItem*> m_nodes;
};

} // namespace dexorin::gui
