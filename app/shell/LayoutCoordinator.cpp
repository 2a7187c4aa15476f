/*
 * Recomputes the window's layout from the frame's zoom metrics and the tool bar setting, and
 * spreads it to the frame, the save button, the window mask and the fonts. Size steps go through
 * relayoutSoon: its zero-interval single-shot timer folds a burst of steps into one rescaleLayout
 * once pending events are handled. While the shell is moving, tmrSettleLayout places the notebook
 * 20 ms after the last step, and panelsMoved is emitted then instead of at once. stop shuts both
 * paths down for the window's end.
 */
#include "shell/LayoutCoordinator.h"

#include "AppMessages.h"
#include "pages/FreeformMode.h"
#include "pages/MakePageDesign.h"
#include "pages/PageElements.h"
#include "pages/Search.h"
#include "shell/ShellFrame.h"
#include "shell/WindowShell.h"
#include "workspace/PageTabs.h"
#include "workspace/UserSettings.h"

#include <QLineEdit>
#include <QToolButton>
#include <QStackedWidget>
#include <QTimer>

TLayoutCoordinator::TLayoutCoordinator(TParts parts, QWidget* saveButton, QObject* parent)
    : QObject(parent), m_parts(parts), m_saveButton(saveButton), m_relayoutTimer(new QTimer(this)),
      tmrSettleLayout(new QTimer(this))
{
    m_relayoutTimer->setSingleShot(true);
    // Restarting a running single-shot timer keeps only one timeout pending, so many starts give
    // one relayout.
    m_relayoutTimer->setInterval(0);
    connect(m_relayoutTimer, &QTimer::timeout, this, &TLayoutCoordinator::relayoutAfterResize);
    tmrSettleLayout->setSingleShot(true);
    // Each start restarts the 20 ms countdown, so during a move the notebook is placed only after
    // 20 ms without a new rescale.
    tmrSettleLayout->setInterval(20);
    connect(tmrSettleLayout, &QTimer::timeout, this, &TLayoutCoordinator::tmrSettleLayoutTimer);
}

ZoomHelper::TLayoutMetrics TLayoutCoordinator::metrics() const
{
    return m_parts.frame.metrics(m_parts.settings.user().userMenuBarVisible);
}

void TLayoutCoordinator::rescaleLayout()
{
    const ZoomHelper::TLayoutMetrics now = metrics();
    const bool moving = m_parts.shell.moving();
    // While moving, the frame is told so, and the notebook's placement waits for the settle timer.
    m_parts.frame.applyLayout(now, moving);
    if (moving)
        tmrSettleLayout->start();
    // A hidden save button keeps its geometry.
    if (m_saveButton && m_saveButton->isVisible())
        m_saveButton->setGeometry(ZoomHelper::layoutRect(now, u"cbtSaveButton"));
    m_parts.shell.updateMask();
    resizeOnlyFonts();
    if (!moving)
        Q_EMIT panelsMoved();
}

void TLayoutCoordinator::tmrSettleLayoutTimer()
{
    tmrSettleLayout->stop();
    m_parts.frame.placeNotebook(metrics());
    Q_EMIT panelsMoved();
}

void TLayoutCoordinator::relayoutSoon()
{
    m_relayoutTimer->start();
}

void TLayoutCoordinator::relayoutAfterResize()
{
    // relayoutSoon still starts the timer after stop; this check makes that timeout do nothing.
    if (m_stopped)
        return;
    // A tab rename in progress is finished before the tabs are laid out anew.
    if (m_parts.tabs.isRenaming())
        m_parts.tabs.RenameFinished();
    rescaleLayout();
}

void TLayoutCoordinator::stop()
{
    m_stopped = true;
    m_relayoutTimer->stop();
    tmrSettleLayout->stop();
}

void TLayoutCoordinator::resizeOnlyFonts()
{
    try {
        const ZoomHelper::TLayoutMetrics now = metrics();
        const TUser& user = m_parts.settings.user();
        // applyFonts returns the search size, and the freeform label takes the same size.
        const int searchSize = m_parts.frame.applyFonts(now, user.userFontSizeCategoryButtons, user.userFontSizePageTabs);
        m_parts.freeform.setLabelPointSize(searchSize);
        // Only the page in view follows at once: laying out every zoomed field of a large
        // category would hold up each resize. Other pages follow when they are shown.
        const int shown = m_parts.elements.notebook()->currentIndex();
        // currentIndex is -1 when the notebook has no page; index 0 is page 1.
        if (shown >= 0)
            PageFonts::applyToPage(m_parts.elements, shown + 1, pageFontSizes(now));
    } catch (...) {
        AppMessages::reportUnexpectedFailure(QStringLiteral("FormResizeOnlyFonts"));
    }
}

void TLayoutCoordinator::layoutPage(int page)
{
    // Uses the notebook's present size, so a call before the notebook is placed lays the page out
    // for the old size.
    makePageDesign(m_parts.elements, page, m_parts.elements.notebook()->size());
    PageFonts::applyToPage(m_parts.elements, page, pageFontSizes());
    // A field emptied for this page may have held text when the face last changed.
    PageFonts::applyFaceToPage(m_parts.elements, page, m_parts.settings.user().userFontMain);
}

PageFonts::TSizes TLayoutCoordinator::pageFontSizes() const
{
    return pageFontSizes(metrics());
}

PageFonts::TSizes TLayoutCoordinator::pageFontSizes(const ZoomHelper::TLayoutMetrics& now) const
{
    const TUser& user = m_parts.settings.user();
    return PageFonts::sizesFor(now, user.userFontSizeTextFields, user.userFontSizeDecriptions);
}

void TLayoutCoordinator::showToolbar()
{
    m_parts.settings.user().userMenuBarVisible = true;
    m_parts.frame.showToolbar(true);
    rescaleLayout();
    // Marked only after the layout, so the new visibility is stored as changed.
    m_parts.settings.markChanged();
}

void TLayoutCoordinator::hideToolbar()
{
    m_parts.settings.user().userMenuBarVisible = false;
    m_parts.frame.showToolbar(false);
    // With the tool bar hidden, the start button is enabled only while the top search box holds
    // text.
    m_parts.search.startButton()->setEnabled(!m_parts.search.topBox()->text().isEmpty());
    m_parts.freeform.leaveSpecialModes();
    rescaleLayout();
    m_parts.settings.markChanged();
}

void TLayoutCoordinator::toggleToolbar()
{
    // The tool bar does not change while freeform mode is on.
    if (m_parts.freeform.freeformModeOn())
        return;
    if (m_parts.settings.user().userMenuBarVisible)
        hideToolbar();
    else
        showToolbar();
}
