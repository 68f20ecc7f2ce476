#include "gui/main/CommentPanel.h"

#include "gui/QtText.h"

#include <QEvent>
#include <QKeyEvent>
#include <QTextDocument>
#include <utility>

namespace dexorin::gui {

CommentPanel::CommentPanel(QPlainTextEdit* editor, StoreFn store, QObject* parent)
    : QObject(parent), m_editor(editor), m_store(std::move(store))
{
    m_editor->installEventFilter(this);
    m_editor->setReadOnly(true);
}

void CommentPanel::show(PFileObject object, bool writable)
{
    commit();
    m_shown = object;
    if (!m_editor) return;
    // setPlainText clears the document's modified flag: only typing sets it again.
    m_editor->setPlainText(object ? toQ(object->Comment()) : QString());
    m_editor->setReadOnly(!object || !writable);
}

void CommentPanel::setWritable(bool writable)
{
    commit();
    if (m_editor) m_editor->setReadOnly(!m_shown || !writable);
}

void CommentPanel::commit()
{
    // An edit is pending only while the document is modified; the object shown is then still in
    // the catalog, since every change of the tree runs as a command, which commits first.
    if (!m_editor || !m_shown || m_editor->isReadOnly()) return;
    QTextDocument* text = m_editor->document();
    if (!text->isModified()) return;
    text->setModified(false);
    const std::string comment = toStd(m_editor->toPlainText());
    if (comment != m_shown->Comment()) m_store(m_shown, comment);
}

bool CommentPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (m_editor && watched == m_editor && !m_editor->isReadOnly()) {
        const auto isEscape = [event] {
            const auto* key = static_cast<QKeyEvent*>(event);
            return key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier;
        };
        if (event->type() == QEvent::FocusOut) commit();
        // Esc belongs to the panel while it edits: the window's shortcuts do not see it.
        if (event->type() == QEvent::ShortcutOverride && isEscape()) event->accept();
        if (event->type() == QEvent::KeyPress && isEscape()) {
            m_editor->setPlainText(m_shown ? toQ(m_shown->Comment()) : QString());
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace dexorin::gui
