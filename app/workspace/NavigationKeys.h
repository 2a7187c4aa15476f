#pragma once

#include <QObject>

class QKeyEvent;
class TNavigation;
class TPageTabs;

// The navigation keys of the main window: columns, categories and pages. The
// window sees a key before the element with the focus; a key used here does
// not reach the element.
class TNavigationKeys : public QObject
{
    Q_OBJECT

public:
    // window: the keys count only for widgets inside it.
    TNavigationKeys(TNavigation& navigation, TPageTabs& tabs, QWidget* window);

    // True when the key was a navigation command (and has been carried out).
    bool handleKey(const QKeyEvent& event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TNavigation& m_navigation;
    TPageTabs& m_tabs;
    QWidget* m_window;
};
