/*
 * Fills a table of choosers with Qt's modal dialogs and keeps one table for the whole process,
 * which callers read and tests overwrite. defaultPickers builds a new table on each call, and
 * pickers() hands out a shared one that it builds on first use.
 */
#include "gui/platform/Pickers.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>

namespace dexorin::gui {

Pickers defaultPickers()
{
    Pickers p;
    // QFontDialog reports a cancel only through ok, so the font it returns is dropped when ok is
    // false.
    p.Font = [](QWidget* parent, const QFont& current) -> std::optional<QFont> {
        bool ok = false;
        const QFont font = QFontDialog::getFont(&ok, current, parent);
        return ok ? std::optional<QFont>(font) : std::nullopt;
    };
    p.Color = [](QWidget* parent, const QColor& current) -> std::optional<QColor> {
        // QColorDialog returns an invalid colour on cancel, and that becomes nullopt.
        const QColor color = QColorDialog::getColor(current, parent);
        return color.isValid() ? std::optional<QColor>(color) : std::nullopt;
    };
    p.OpenFile = [](QWidget* parent, const QString& current, const QString& filter) {
        return QFileDialog::getOpenFileName(parent, QString(), current, filter);
    };
    p.SaveFile = [](QWidget* parent, const QString& current, const QString& filter) {
        // With DontConfirmOverwrite the dialog lets an existing file be chosen without asking; an
        // empty result still means cancel.
        return QFileDialog::getSaveFileName(parent, QString(), current, filter, nullptr,
                                            QFileDialog::DontConfirmOverwrite);
    };
    p.Folder = [](QWidget* parent, const QString& current) {
        return QFileDialog::getExistingDirectory(parent, QString(), current);
    };
    return p;
}

Pickers& pickers()
{
    // Built once, on the first call; the reference lets a test replace one member in place.
    static Pickers current = defaultPickers();
    return current;
}

} // namespace dexorin::gui
