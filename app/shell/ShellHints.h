#pragma once

#include <QObject>

#include <functional>

class QWidget;

// The window's hints: light blue, gone after three seconds, and for widgets
// whose hint depends on the moment (the category buttons) built when shown.
class TShellHints : public QObject
{
    Q_OBJECT

public:
    static constexpr int kHideAfterMs = 3000;

    // texts: the hint of a widget built now, or an empty text for its own tool tip.
    TShellHints(QWidget* window, std::function<QString(QWidget*)> texts);

    // The hint colour for the whole application.
    static void applyHintColors();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_window;
    std::function<QString(QWidget*)> m_texts;
};
