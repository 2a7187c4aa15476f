/*
 * Keeps the tab bar of the selected category's pages in step with the page elements: tabs count
 * from 0, notebook pages from 1 through pageOfTab. Each edit (insert, delete, move, drag, rename)
 * first asks lock(), reorders pages only by swapping neighbours, and ends in advTabSetClick.
 * advTabSetClick closes a rename, runs the hooks and shows the tab's page. The scroll bar mirrors
 * the selection as tab + 1 and is shown only while the tabs overflow. One line edit, placed over a
 * tab, does the renaming; m_renamedTab names its tab, or is -1 when none.
 */
#include "workspace/PageTabs.h"

#include "AppMessages.h"
#include "CategoryFile.h"
#include "GeneralHelperLibrary.h"
#include "pages/PageElements.h"

#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTimer>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>

// Freeform turns every item off; a maximised page also blocks delete, copy, insert and design.
// Example: one page, tab 0, normal mode gives delete, moveLeft and moveRight all false, since
// delete needs two pages and 0 < 0 fails. Paste needs insert to be possible and a page in the
// clipboard.
TPagesMenuState pagesMenuState(int pageCount, int selectedTab, bool freeform, bool maximised, bool pageInClipboard)
{
    TPagesMenuState state;
    state.rename = !freeform;
    state.print = !freeform;
    state.deletePage = !freeform && !maximised && pageCount > 1;
    state.copy = !freeform && !maximised;
    state.insertPage = !freeform && !maximised && pageCount < kMaxPagesPerCategory;
    state.moveLeft = !freeform && selectedTab > 0;
    state.moveRight = !freeform && selectedTab < pageCount - 1;
    state.design = !freeform && !maximised;
    state.paste = state.insertPage && pageInClipboard;
    return state;
}

TPageTabs::TPageTabs(TPageElements& elements, QScrollBar* scrollBar, QToolButton* newPage, QToolButton* deletePage,
                     QObject* parent)
    : QObject(parent),
      m_elements(elements),
      m_tabs(elements.tabs()),
      m_scrollBar(scrollBar),
      m_newPage(newPage),
      m_deletePage(deletePage)
{
    // A sibling of the tab bar, not a child, so it can be placed over a tab and be wider than the
    // tab.
    m_renameBox = new QLineEdit(m_tabs->parentWidget());
    m_renameBox->setObjectName(QStringLiteral("edtRename"));
    m_renameBox->hide();
    showScrollBarOnlyWhenTabsOverflow();
    QPalette palette = m_renameBox->palette();
    palette.setColor(QPalette::Base, QColor(240, 240, 246));
    m_renameBox->setPalette(palette);
    // The two filters end a rename on focus loss, Return or Escape, and watch the tab bar for
    // resizes and double clicks.
    m_renameBox->installEventFilter(this);
    m_tabs->installEventFilter(this);
    connect(m_tabs, &QTabBar::tabMoved, this, &TPageTabs::advTabSetTabMoved);
    if (m_scrollBar)
        connect(m_scrollBar, &QScrollBar::valueChanged, this, &TPageTabs::ScrollBarChange);
    if (m_newPage)
        connect(m_newPage, &QToolButton::clicked, this, [this]() {
            // A rename in progress is written to its tab before the page order changes.
            RenameFinished();
            if (pageCount() < kMaxPagesPerCategory)
                InsertPage();
        });
    if (m_deletePage)
        connect(m_deletePage, &QToolButton::clicked, this, [this]() {
            RenameFinished();
            if (pageCount() > 1)
                mnuDeletePageClick();
        });
}

int TPageTabs::selectedTab() const
{
    return m_tabs->currentIndex();
}

int TPageTabs::pageCount() const
{
    return m_elements.pageCount();
}

// Without a hook, editing is always allowed; otherwise the hook's answer decides.
bool TPageTabs::lock()
{
    return !m_hooks.lockActualCategory || m_hooks.lockActualCategory();
}

void TPageTabs::selectTab(int tab)
{
    // Blocks currentChanged so selecting stays silent; callers show the page themselves, mostly
    // through advTabSetClick.
    const QSignalBlocker blocker(m_tabs);
    m_tabs->setCurrentIndex(tab);
}

void TPageTabs::setNumberOfPagesAndTabs(int count)
{
    // A count below 1 is refused with a message and changes nothing.
    if (count < 1) {
        AppMessages::showError(QStringLiteral("Error! Invalid Page Number!"));
        return;
    }
    m_elements.setPageCount(count);
    activateOrDeactivatePageIcons();
    if (m_scrollBar) {
        const QSignalBlocker blocker(m_scrollBar);
        // The range starts at 1 because the bar's value is the tab position + 1.
        m_scrollBar->setRange(1, qMax(1, pageCount()));
    }
    showScrollBarOnlyWhenTabsOverflow();
}

void TPageTabs::showScrollBarOnlyWhenTabsOverflow()
{
    // The bar leads to the tabs that do not fit; while all fit it is clutter.
    if (!m_scrollBar)
        return;
    // Overflow needs at least two tabs and a preferred width above the bar's width, so a single
    // tab never shows the scroll bar.
    const bool overflow = m_tabs->count() > 1 && m_tabs->sizeHint().width() > m_tabs->width();
    // Compares with the scroll bar's own hidden flag, independent of whether the window is shown,
    // and calls setVisible only when that differs.
    if (m_scrollBar->isVisibleTo(m_scrollBar->parentWidget()) != overflow)
        m_scrollBar->setVisible(overflow);
}

void TPageTabs::clearAllPageNames()
{
    const QSignalBlocker blocker(m_tabs);
    for (int tab = 0; tab < m_tabs->count(); ++tab)
        m_tabs->setTabText(tab, QStringLiteral("-"));
}

void TPageTabs::activateOrDeactivatePageIcons()
{
    const int count = pageCount();
    if (m_newPage) {
        m_newPage->setEnabled(count < kMaxPagesPerCategory);
        m_newPage->setToolTip(QStringLiteral("Insert a new Page"));
    }
    if (m_deletePage) {
        m_deletePage->setEnabled(count > 1);
        m_deletePage->setToolTip(count > 1 ? QStringLiteral("Delete the actual Page")
                                           : QStringLiteral("Delete Page not possible, one Page has to remain"));
    }
    if (m_scrollBar) {
        const QSignalBlocker blocker(m_scrollBar);
        m_scrollBar->setRange(1, qMax(1, count));
        // With no current tab (-1) the value becomes 1.
        m_scrollBar->setValue(qMax(0, selectedTab()) + 1);
    }
    showScrollBarOnlyWhenTabsOverflow();
}

void TPageTabs::InsertPage()
{
    const int count = pageCount();
    if (count >= kMaxPagesPerCategory)
        return;
    if (lock()) {
        // Remembered before the count grows, since the new page ends up right after this tab.
        const int t = qMax(0, selectedTab());
        setNumberOfPagesAndTabs(count + 1);
        const int last = pageCount() - 1;
        selectTab(last);
        // The hook gets the notebook page number, from 1, of the last tab.
        if (m_hooks.prepareNewPage)
            m_hooks.prepareNewPage(m_elements.pageOfTab(last) + 1);
        m_elements.clearPage(last);
        // The new page was made at the end; swaps carry it left with the selection following.
        // Example: 4 pages, tab 1 selected: last is 4, swaps (4,3) and (3,2) leave the new page at
        // tab 2, selected.
        for (int tab = last; tab > t + 1; --tab) {
            m_elements.swapPages(tab, tab - 1);
            selectTab(tab - 1);
        }
    }
    // Runs whether or not lock() allowed the insert, so the selected tab is shown again either
    // way.
    advTabSetClick();
}

void TPageTabs::mnuDeletePageClick()
{
    int t = selectedTab();
    // Nothing happens without a valid selection, with one page left, or when the category cannot
    // be locked.
    if (t < 0 || t >= pageCount() || pageCount() <= 1 || !lock())
        return;
    const int page = m_elements.pageOfTab(t) + 1;
    const QString caption = m_tabs->tabText(t);
    // An empty page goes without asking; otherwise the user must confirm.
    if (!m_elements.checkIfPageIsEmpty(page, caption) &&
        !AppMessages::askYesNo(formatText(QStringLiteral("Do you really want to delete the Page '%s'?"), {caption})))
        return;
    m_elements.clearPage(t);
    const int former = t;
    // The cleared page is carried to the end by swaps, then the count shrinks by one, dropping it.
    // Example: 4 pages, delete tab 1: swaps (1,2) and (2,3), count 3, tab 0 selected. Deleting tab
    // 0 leaves tab 0 selected.
    while (t < pageCount() - 1) {
        m_elements.swapPages(t, t + 1);
        ++t;
        selectTab(t);
    }
    setNumberOfPagesAndTabs(pageCount() - 1);
    selectTab(qMax(0, former - 1));
    advTabSetClick();
}

void TPageTabs::mnuMovePageLeftClick()
{
    const int t = selectedTab();
    // Leftmost or no tab: nothing to do.
    if (t <= 0 || !lock())
        return;
    m_elements.swapPages(t, t - 1);
    selectTab(t - 1);
    advTabSetClick();
}

void TPageTabs::mnuMovePageRightClick()
{
    const int t = selectedTab();
    // At the right end or with no tab: nothing to do.
    if (t < 0 || t >= pageCount() - 1 || !lock())
        return;
    m_elements.swapPages(t, t + 1);
    selectTab(t + 1);
    advTabSetClick();
}

void TPageTabs::advTabSetTabMoved(int from, int to)
{
    // Set while the caption is moved back below, so that move is not taken for a user drag.
    if (m_moving)
        return;
    // The tab bar has moved the caption already, possibly in the middle of a
    // drag that goes on: let the page follow it. Moving the caption back here
    // would pull the tab from under the mouse.
    if (lock()) {
        m_elements.movePageOrder(from, to);
    } else {
        // Not allowed to change the category now: put the caption back once
        // the bar has finished with it.
        QTimer::singleShot(0, this, [this, from, to]() {
            // Runs from the event loop after the bar has finished its own move.
            m_moving = true;
            {
                const QSignalBlocker blocker(m_tabs);
                // The tabs may have changed before this runs, so both positions are checked.
                if (to < m_tabs->count() && from < m_tabs->count())
                    m_tabs->moveTab(to, from);
            }
            m_moving = false;
            advTabSetClick();
        });
        return;
    }
    advTabSetClick();
}

void TPageTabs::advTabSetClick()
{
    // A running rename is written to its tab first, before the hooks and the page switch.
    RenameFinished();
    call(m_hooks.forgetActiveElement);
    call(m_hooks.leaveSpecialModes);
    // No current tab is shown as tab 0.
    const int tab = qMax(0, selectedTab());
    if (m_hooks.showTab)
        m_hooks.showTab(tab);
    if (m_scrollBar) {
        const QSignalBlocker blocker(m_scrollBar);
        m_scrollBar->setValue(tab + 1);
    }
    call(m_hooks.tabClicked);
    // lastNavigationByTab reads this mark; clearTabClickMark resets it.
    m_lastNavigationByTab = true;
}

void TPageTabs::ScrollBarChange(int value)
{
    // The value is tab + 1; a value matching the selection, or a single page, is ignored.
    if (value == selectedTab() + 1 || pageCount() <= 1)
        return;
    // Unlike advTabSetClick this only selects, shows the page and calls tabClicked: a rename,
    // special modes and the tab-click mark are left as they are.
    selectTab(qBound(0, value - 1, pageCount() - 1));
    if (m_hooks.showTab)
        m_hooks.showTab(selectedTab());
    call(m_hooks.tabClicked);
}

void TPageTabs::showPage(int tab)
{
    // Out-of-range positions are clamped: with 3 pages, tab 9 shows tab 2 and -1 shows tab 0.
    selectTab(qBound(0, tab, pageCount() - 1));
    advTabSetClick();
}

void TPageTabs::selectPreviousPage()
{
    // Nothing at the first page; selectNextPage likewise stops at the last.
    if (selectedTab() > 0) {
        selectTab(selectedTab() - 1);
        advTabSetClick();
    }
}

void TPageTabs::selectNextPage()
{
    if (selectedTab() < pageCount() - 1) {
        selectTab(selectedTab() + 1);
        advTabSetClick();
    }
}

bool TPageTabs::isRenaming() const
{
    // True only while the box is shown and holds a tab's name.
    return m_renameBox->isVisible() && m_renamedTab >= 0;
}

void TPageTabs::renamePage()
{
    // A rename still open on another tab or on a category is finished first.
    RenameFinished();
    const int tab = selectedTab();
    if (tab < 0 || !lock())
        return;
    const QRect rect = m_tabs->tabRect(tab);
    m_renameBox->setFont(m_tabs->font());
    // As wide as the tab at least, and as the name up to a limit, so the whole name shows while typing.
    const QString name = m_tabs->tabText(tab);
    // The width follows the name's width + 24, kept between the tab width + 8 and the larger of
    // that and a third of the parent. Example: tab 80 wide, parent 900: limit 300; a name 150 wide
    // gives 174, one 40 wide gives 88.
    const int limit = qMax(rect.width() + 8, m_renameBox->parentWidget()->width() / 3);
    const int wanted = QFontMetrics(m_tabs->font()).horizontalAdvance(name) + 24;
    // The tab's corner is mapped from tab-bar coordinates to the parent's, where the box lives.
    m_renameBox->setGeometry(QRect(m_tabs->mapTo(m_renameBox->parentWidget(), rect.topLeft()),
                                   QSize(qBound(rect.width() + 8, wanted, limit), rect.height())));
    m_renameBox->setText(name);
    m_renamedTab = tab;
    m_renameBox->show();
    m_renameBox->raise();
    m_renameBox->setFocus();
    m_renameBox->selectAll();
}

void TPageTabs::RenameFinished()
{
    // Called first and always, since the same box may be renaming a category button.
    call(m_hooks.finishCategoryRename);
    if (m_renamedTab < 0)
        return;
    const int tab = m_renamedTab;
    // Cleared before anything else, so a second call, such as the focus loss from hiding the box,
    // returns at once.
    m_renamedTab = -1;
    QString text = m_renameBox->text();
    // Nothing changes when the tab is gone or the name is unchanged; an empty name becomes "-".
    if (tab < m_tabs->count() && text != m_tabs->tabText(tab)) {
        if (text.isEmpty())
            text = QStringLiteral("-");
        {
            const QSignalBlocker blocker(m_tabs);
            m_tabs->setTabText(tab, text);
        }
        // A real name also fills the page's title line, only when that line is blank; "-" never
        // does.
        if (text != QLatin1String("-")) {
            QLineEdit* title = m_elements.getTitleLineOfPageIfMissingCreate(m_elements.pageOfTab(tab) + 1);
            if (title && title->text().trimmed().isEmpty())
                title->setText(text);
        }
    }
    m_renameBox->hide();
}

bool TPageTabs::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_renameBox) {
        // Focus loss ends the rename, but the event still passes on.
        if (event->type() == QEvent::FocusOut) {
            RenameFinished();
        } else if (event->type() == QEvent::MouseButtonPress &&
                   static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
            RenameFinished();
            return true;
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // Return and Enter keep the name, Escape restores it; both move the focus to the page
            // and consume the key.
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                RenameFinished();
                call(m_hooks.focusFirstElement);
                return true;
            }
            if (key == Qt::Key_Escape && isRenaming()) {
                // The name as it was.
                m_renameBox->setText(m_tabs->tabText(m_renamedTab));
                // With the old text back, RenameFinished finds no difference and changes nothing.
                RenameFinished();
                call(m_hooks.focusFirstElement);
                return true;
            }
        }
    } else if (watched == m_tabs && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest)) {
        // A resize or relayout can change whether the tabs fit.
        showScrollBarOnlyWhenTabsOverflow();
    } else if (watched == m_tabs && event->type() == QEvent::MouseButtonDblClick) {
        // A double click on a tab selects it, shows its page and opens the rename box; on empty
        // space it passes on.
        const int tab = m_tabs->tabAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        if (tab >= 0) {
            selectTab(tab);
            advTabSetClick();
            renamePage();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
