#pragma once

#include <QObject>
#include <QPoint>
#include <QStringList>

#include <functional>

class QMimeData;
class QTextEdit;
class QWidget;

// Files dropped on the main window become text: their full names, sorted
// without regard to case, each on its own line, inserted as plain text at the
// character under the pointer. A drop onto a text field is caught before the
// field's own rich-text drop; other drops (text, pictures) keep theirs.
class TFileDrops : public QObject
{
    Q_OBJECT

public:
    struct THooks
    {
        std::function<bool()> lockActualCategory;     // a drop is an edit
        std::function<QTextEdit*()> firstVisibleField;  // of the current page, or null
        std::function<void(const QString&)> tellError;
    };

    explicit TFileDrops(QWidget* window);
    void setHooks(THooks hooks) { m_hooks = std::move(hooks); }

    // The local files a drag carries; empty when it carries anything else too.
    static QStringList localFiles(const QMimeData* data);
    // A page's text field ("page" + N + "rich" + M) that owns the widget, or null.
    static QTextEdit* fieldOf(QWidget* widget);

    // WMDROPFILES: inserts the names into `field` at `at` (the field's
    // viewport coordinates), or into the current page's first field when
    // field is null. True when something was inserted.
    bool dropFiles(QTextEdit* field, const QPoint& at, const QStringList& names);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_window;
    THooks m_hooks;
};
