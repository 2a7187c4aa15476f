#pragma once

#include "shell/PageFonts.h"
#include "shell/ZoomHelper.h"

#include <QObject>

class QTimer;
class QWidget;
class TFreeformMode;
class TPageElements;
class TPageTabs;
class TSearch;
class TShellFrame;
class TUserSettings;
class TWindowShell;

// Places and zooms everything of the window after a change of size, tool bar
// or fonts: the frame, the page in view and its fonts, the save button. Many
// size steps of a drag come as one relayout; while the window is dragged the
// page area follows a moment later, once. The panels over the notebook are
// told through panelsMoved.
class TLayoutCoordinator : public QObject
{
    Q_OBJECT

public:
    struct TParts
    {
        TUserSettings& settings;
        TShellFrame& frame;
        TWindowShell& shell;
        TPageElements& elements;
        TPageTabs& tabs;
        TFreeformMode& freeform;
        TSearch& search;
    };

    TLayoutCoordinator(TParts parts, QWidget* saveButton, QObject* parent);

    // Computes the metrics and places every element.
    void rescaleLayout();
    // The zoomed font sizes of the frame and of the page in view.
    void resizeOnlyFonts();
    // A size step: the relayout follows once the events of the step are done.
    void relayoutSoon();
    // Lays out a page of a fixed design at the notebook's size, with its fonts.
    void layoutPage(int page);
    PageFonts::TSizes pageFontSizes() const;

    // The tool bar command and the arrows.
    void showToolbar();
    void hideToolbar();
    void toggleToolbar();
    // Nothing is placed any more: the window is ending.
    void stop();

    // Places the page area after the last size step of a drag.
    void tmrSettleLayoutTimer();

Q_SIGNALS:
    // The notebook moved: the panels over it follow.
    void panelsMoved();

private:
    void relayoutAfterResize();
    PageFonts::TSizes pageFontSizes(const ZoomHelper::TLayoutMetrics& metrics) const;
    ZoomHelper::TLayoutMetrics metrics() const;

    TParts m_parts;
    QWidget* m_saveButton;
    QTimer* m_relayoutTimer;
    QTimer* tmrSettleLayout;
    bool m_stopped = false;
};
