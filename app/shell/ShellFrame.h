#pragma once

#include "shell/ZoomHelper.h"

#include <QObject>
#include <QPoint>

class QLabel;
class QScrollBar;
class QTabBar;
class QToolBar;
class QToolButton;
class QWidget;

// The main window's surface without a system frame: the shell's own controls
// (exit, maximise and minimise icons, menu symbol and its stay-on-top marker,
// logo, tool bar arrows, the small tool bar's buttons) and the placing of
// every element by the zoom metrics at each size change.
class TShellFrame : public QObject
{
    Q_OBJECT

public:
    // The elements other parts own; the frame only places them.
    struct TElements
    {
        QWidget* notebook = nullptr;
        QTabBar* tabs = nullptr;
        QWidget* newTab = nullptr;
        QWidget* deleteTab = nullptr;
        QScrollBar* scrollBar = nullptr;
        QWidget* categoryStrip = nullptr;
        QToolBar* bigToolBar = nullptr;
        QWidget* findPanel = nullptr;
        QWidget* topSearch = nullptr;
        QWidget* searchProgress = nullptr;
        QWidget* saveButton = nullptr;
    };

    TShellFrame(QWidget* window, QWidget* surface, TElements elements);

    QWidget* surface() const { return m_surface; }
    QWidget* smallToolBar() const { return m_smallToolBar; }
    QToolButton* menuSymbol() const { return m_menuSymbol; }
    QToolButton* stayOnTopMarker() const { return m_stayOnTopMarker; }
    QToolButton* stayOnTopButton() const { return m_stayOnTopButton; }
    QToolButton* mainMenuButton() const { return m_mainMenuButton; }
    QToolButton* menuArrows() const { return m_menuArrows; }
    QLabel* logo() const { return m_logo; }

    // Metrics for the window as it is now.
    ZoomHelper::TLayoutMetrics metrics(bool toolbarShown) const;
    // Places every element; while the window is moved or sized the page area
    // is left to placeNotebook, which the caller runs a moment later.
    void applyLayout(const ZoomHelper::TLayoutMetrics& m, bool moving);
    void placeNotebook(const ZoomHelper::TLayoutMetrics& m);
    // Tool bars shown, or the small search box instead.
    void showToolbar(bool shown);
    // Hides the tool bar's overflow buttons in two steps; the step taken (0 to 2).
    int applyToolbarOverflow();
    void showStayOnTop(bool on);
    // The fonts of the shell's texts for the size class.
    // Returns the search box's point size, which other elements of the top bar follow.
    int applyFonts(const ZoomHelper::TLayoutMetrics& m, int categoryStored, int tabsStored);
    // The user's face for the page tabs, category buttons and search texts;
    // their sizes stay.
    void applyFace(const QString& family);

Q_SIGNALS:
    void exitPressed();
    void minimizePressed();
    void maximizePressed();
    void symbolPressed(Qt::MouseButton button, const QPoint& global);
    void menuArrowsClicked();
    void mainMenuButtonClicked();
    void stayOnTopClicked();
    void logoClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QToolButton* icon(const char* name, const QString& text, const QString& hint);

    QWidget* m_window;
    QWidget* m_surface;
    TElements m_e;
    QToolButton* m_exitIcon = nullptr;
    QToolButton* m_maximizeIcon = nullptr;
    QToolButton* m_minimizeIcon = nullptr;
    QToolButton* m_menuSymbol = nullptr;
    QToolButton* m_stayOnTopMarker = nullptr;
    QToolButton* m_menuArrows = nullptr;
    QToolButton* m_mainMenuButton = nullptr;
    QToolButton* m_stayOnTopButton = nullptr;
    QLabel* m_logo = nullptr;
    QWidget* m_smallToolBar = nullptr;
    bool m_toolbarShown = true;
};
