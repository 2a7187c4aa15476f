#pragma once

#include "reminder/PreviewDate.h"

#include <QPoint>
#include <QWidget>

#include <functional>

class QLabel;

// pnlPreviewDate: the date preview strip, a thin widget around
// RefreshPreviewDate's look. From left to right: the icon (toggles the
// reminder panel), the text bar, the close picture and a border that sizes
// the strip's width.
class TPreviewStrip : public QWidget
{
    Q_OBJECT

public:
    struct THooks
    {
        std::function<void()> toggleReminder;
        // Shows the reminder panel when hidden, selecting its first row.
        std::function<void()> showReminder;
        std::function<void(QPoint globalPosition)> showPanelMenu;
        std::function<void()> closeStrip;
        // Moved or sized by the user.
        std::function<void()> layoutChanged;
    };

    explicit TPreviewStrip(QWidget* parent = nullptr);

    void setHooks(THooks hooks) { m_hooks = std::move(hooks); }
    void setLook(const TPreviewLook& look);
    const TPreviewLook& look() const { return m_look; }
    QString text() const { return m_look.text; }
    // The blink: background and font colour change places, unless the mouse is over the bar.
    void swapColours();
    bool coloursSwapped() const { return m_swapped; }
    void setFontPointSize(int points);
    QLabel* bar() const { return m_bar; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    enum class TDrag { None, Move, Width };
    void applyColours();
    void press(QMouseEvent* event, bool onBar);
    static void call(const std::function<void()>& hook)
    {
        if (hook)
            hook();
    }

    THooks m_hooks;
    TPreviewLook m_look;
    bool m_swapped = false;
    bool m_hovered = false;
    QWidget* m_icon = nullptr;
    QLabel* m_bar = nullptr;
    QWidget* m_close = nullptr;
    TDrag m_drag = TDrag::None;
    QPoint m_dragStart;
    QRect m_dragRect;
};
