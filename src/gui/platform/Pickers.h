#pragma once
// The desktop's choosers that dialogs open (font, colour, files, folders); tests put their own
// answers in place of them. Each returns nullopt (or an empty text) when the user cancels.

#include <QColor>
#include <QFont>
#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace dexorin::gui {

struct Pickers {
    std::function<std::optional<QFont>(QWidget* parent, const QFont& current)> Font;
    std::function<std::optional<QColor>(QWidget* parent, const QColor& current)> Color;
    // An existing file; filter in the file dialog's form ("Wav Files (*.wav)").
    std::function<QString(QWidget* parent, const QString& current, const QString& filter)> OpenFile;
    // A file to write; the file dialog asks nothing about an existing one.
    std::function<QString(QWidget* parent, const QString& current, const QString& filter)> SaveFile;
    std::function<QString(QWidget* parent, const QString& current)> Folder;
};

// The choosers in use: Qt's dialogs unless a test changed them (assign to reset one).
[[nodiscard]] Pickers& pickers();
[[nodiscard]] Pickers defaultPickers();

} // namespace dexorin::gui
