#pragma once
// The comments panel below the lists: it shows the comment of the object the window points at and,
// in a writable catalog, lets the user edit it in place. The text typed is stored when the focus
// leaves the panel, when another object is shown, or before a command runs; Esc puts the stored
// comment back.

#include "core/catalog/FileObject.h"

#include <QObject>
#include <QPlainTextEdit>
#include <QPointer>
#include <functional>
#include <string>

namespace dexorin::gui {

class CommentPanel : public QObject {
    Q_OBJECT
public:
    // store writes the edited text into the object and tells the window (the caller takes the
    // catalog's gate and marks it modified); the panel calls it only for a text that differs.
    using StoreFn = std::function<void(PFileObject object, const std::string& comment)>;
    CommentPanel(QPlainTextEdit* editor, StoreFn store, QObject* parent);

    // Shows object's comment (nullptr: an empty, read-only panel) after storing the pending edit
    // of the object shown before. writable: the catalog may be changed.
    void show(PFileObject object, bool writable);
    // Read-only mode on (false) or off; the comment shown stays.
    void setWritable(bool writable);
    // Stores the pending edit, if any.
    void commit();
    [[nodiscard]] PFileObject shown() const { return m_shown; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QPlainTextEdit> m_editor; // goes first while the window is taken down
    StoreFn m_store;
    PFileObject m_shown = nullptr;
};

} // namespace dexorin::gui
