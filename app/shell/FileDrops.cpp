/*
 * Turns a drag of local files over the main window into plain text inside a page's text field. The
 * window installs this object as an event filter. eventFilter accepts drags that carry only local
 * files. On the drop it finds the owning page field with fieldOf, maps the pointer into that
 * field's viewport and passes everything to dropFiles. dropFiles falls back to the first visible
 * field through the hooks, asks the lock hook before editing, and inserts the sorted names at the
 * cursor under the pointer.
 */
#include "shell/FileDrops.h"

#include "AppMessages.h"
#include "English.h"
#include "shell/ShellRules.h"

#include <QCursor>
#include <QDropEvent>
#include <QMimeData>
#include <QRegularExpression>
#include <QTextCursor>
#include <QTextEdit>
#include <QUrl>

TFileDrops::TFileDrops(QWidget* window) : QObject(window), m_window(window) {}

QStringList TFileDrops::localFiles(const QMimeData* data)
{
    if (!data || !data->hasUrls())
        return {};
    QStringList names;
    // One non-local URL empties the whole result, so a drag that mixes a link with files is left
    // to the widget's own handling.
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile())
            return {};
        names << url.toLocalFile();
    }
    return names;
}

QTextEdit* TFileDrops::fieldOf(QWidget* widget)
{
    static const QRegularExpression fieldName(QStringLiteral("^page\\d+rich\\d+$"));
    // Walks upward from the hit widget, because a drop usually lands on the field's viewport
    // child. The first QTextEdit met decides: one with another name gives null, and no search goes
    // past it.
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* edit = qobject_cast<QTextEdit*>(w))
            return fieldName.match(edit->objectName()).hasMatch() ? edit : nullptr;
    }
    return nullptr;
}

bool TFileDrops::dropFiles(QTextEdit* field, const QPoint& at, const QStringList& names)
{
    QPoint where = at;
    if (!field) {
        field = m_hooks.firstVisibleField ? m_hooks.firstVisibleField() : nullptr;
        if (!field) {
            if (m_hooks.tellError)
                m_hooks.tellError(English::noDropTarget());
            return false;
        }
        where = field->viewport()->mapFromGlobal(QCursor::pos());
    }
    if (names.isEmpty() || field->isReadOnly())
        return false;
    // Another instance may hold the category: then nothing is inserted.
    if (m_hooks.lockActualCategory && !m_hooks.lockActualCategory())
        return false;
    // The cursor is set before the insertion so the field takes it, and set again after it so the
    // caret sits after the inserted names.
    QTextCursor cursor = field->cursorForPosition(where);
    field->setTextCursor(cursor);
    field->setFocus();
    cursor.insertText(ShellRules::dropInsertionText(ShellRules::sortedDropNames(names)));
    field->setTextCursor(cursor);
    m_window->activateWindow();
    return true;
}

bool TFileDrops::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != m_window)
        return false;
    auto* drop = static_cast<QDropEvent*>(event);
    const QStringList names = localFiles(drop->mimeData());
    if (names.isEmpty())
        return false;
    // DragEnter and DragMove are accepted anywhere in the window so the pointer shows that a drop
    // is possible; only Drop does the work.
    if (type != QEvent::Drop) {
        drop->acceptProposedAction();
        return true;
    }
    try {
        QTextEdit* field = fieldOf(widget);
        const QPoint at = field ? field->viewport()->mapFrom(widget, drop->position().toPoint()) : QPoint();
        dropFiles(field, at, names);
    } catch (...) {
        // Whatever the field holds so far stays; the drag data belongs to Qt and is released by it.
        AppMessages::reportUnexpectedFailure(QStringLiteral("WMDROPFILES"));
    }
    // The drop is accepted and consumed even when nothing was inserted, so the field's own
    // rich-text drop never sees the file URLs.
    drop->acceptProposedAction();
    return true;
}
