/*
 * Builds the borderless window's own controls on the surface and places them together with
 * elements that other parts own. The frame icons and the logo are tool buttons and a label whose
 * mouse presses the event filter turns into signals, while the small tool bar's buttons signal on
 * click. Layout takes two calls: metrics reads the window, frame and screen heights, and
 * applyLayout then sets each widget's rectangle from ZoomHelper by its layout name, leaving the
 * notebook out while the window is moving. The tool bar state kept by showToolbar decides whether
 * applyLayout also hides overflowing tool bar buttons. applyFonts and applyFace set the sizes and
 * the family of the shell's texts.
 */
#include "shell/ShellFrame.h"

#include "shell/ShellRules.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>

using ZoomHelper::TLayoutMetrics;

TShellFrame::TShellFrame(QWidget* window, QWidget* surface, TElements elements)
    : QObject(window), m_window(window), m_surface(surface), m_e(elements)
{
    // Each icon is made by icon(), which parents it to the surface and installs the frame's event
    // filter on it.
    m_exitIcon = icon("imgExitIcon", QStringLiteral("\u2715"), QStringLiteral("Exit & Save [ESC]"));
    m_maximizeIcon = icon("imgMaximizeIcon", QStringLiteral("\u25A1"), QStringLiteral("Maximize [ALT + Enter]"));
    m_minimizeIcon = icon("imgMinimizeIcon", QStringLiteral("\u2013"), QStringLiteral("Minimize [F12]"));
    m_menuSymbol = icon("pnlImageMainMenu", QStringLiteral("\u2261"),
                        QStringLiteral("Left click to minimize/close, right click for main menu"));
    // The marker has no text, only a red background; it shares the menu symbol's rectangle and
    // stays hidden until showStayOnTop turns it on.
    m_stayOnTopMarker =
        icon("imgStayOnTopMarker", QString(),
             QStringLiteral("The red color indicates that Folivo is in 'Stay on Top' mode"));
    m_stayOnTopMarker->setStyleSheet(QStringLiteral("background: rgb(220, 30, 30); border: none;"));
    m_stayOnTopMarker->hide();
    // Ctrl+F2 shows and hides the tool bar; F2 alone renames.
    m_menuArrows = icon("pnlMenuAufZu", QStringLiteral("\u25B2"), QStringLiteral("Click to hide menu [CTRL + F2]"));
    // showToolbar swaps this command property together with the arrow and the hint.
    m_menuArrows->setProperty("command", QStringLiteral("mnuHideMenu"));
    // The icons whose hints name a key say which command the key runs.
    m_exitIcon->setProperty("command", QStringLiteral("mnuSymbolExit"));
    m_maximizeIcon->setProperty("command", QStringLiteral("keyMaximize"));
    m_minimizeIcon->setProperty("command", QStringLiteral("mnuMinimize"));
    m_logo = new QLabel(QStringLiteral("Folivo"), surface);
    m_logo->setObjectName(QStringLiteral("imgSchriftzug"));
    QFont logoFont = m_logo->font();
    logoFont.setBold(true);
    logoFont.setItalic(true);
    logoFont.setPointSize(14);
    m_logo->setFont(logoFont);
    m_logo->setStyleSheet(QStringLiteral("color: rgb(40, 110, 50);"));
    // The logo is filtered too, so a left press on it emits logoClicked.
    m_logo->installEventFilter(this);

    m_smallToolBar = new QWidget(surface);
    m_smallToolBar->setObjectName(QStringLiteral("tbrSmallToolBar"));
    auto* row = new QHBoxLayout(m_smallToolBar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    m_mainMenuButton = new QToolButton(m_smallToolBar);
    m_mainMenuButton->setObjectName(QStringLiteral("tbnMainMenu"));
    m_mainMenuButton->setText(QStringLiteral("\u2261 Menu"));
    m_mainMenuButton->setToolTip(QStringLiteral("Click to open main menu"));
    m_mainMenuButton->setFocusPolicy(Qt::NoFocus);
    m_mainMenuButton->setAutoRaise(true);
    m_stayOnTopButton = new QToolButton(m_smallToolBar);
    m_stayOnTopButton->setObjectName(QStringLiteral("tbnStayOnTop"));
    m_stayOnTopButton->setText(QStringLiteral("\u21A5"));
    m_stayOnTopButton->setToolTip(QStringLiteral("Turn Stay on Top Mode on or off [CTRL + T]"));
    m_stayOnTopButton->setProperty("command", QStringLiteral("mnuStayOnTop"));
    m_stayOnTopButton->setCheckable(true);
    m_stayOnTopButton->setFocusPolicy(Qt::NoFocus);
    m_stayOnTopButton->setAutoRaise(true);
    row->addWidget(m_mainMenuButton);
    row->addWidget(m_stayOnTopButton);
    // The find panel, when given, moves into the small tool bar's row after the two buttons; the
    // stretch keeps all of them packed to the left.
    if (m_e.findPanel) {
        m_e.findPanel->setParent(m_smallToolBar);
        row->addWidget(m_e.findPanel);
    }
    row->addStretch(1);
    // These buttons and the arrows signal on click, unlike the filtered icons, which act on press.
    connect(m_mainMenuButton, &QToolButton::clicked, this, &TShellFrame::mainMenuButtonClicked);
    connect(m_stayOnTopButton, &QToolButton::clicked, this, &TShellFrame::stayOnTopClicked);
    connect(m_menuArrows, &QToolButton::clicked, this, &TShellFrame::menuArrowsClicked);
}

QToolButton* TShellFrame::icon(const char* name, const QString& text, const QString& hint)
{
    auto* button = new QToolButton(m_surface);
    button->setObjectName(QLatin1String(name));
    button->setText(text);
    button->setToolTip(hint);
    // No focus policy, so pressing an icon never takes the keyboard focus from a field.
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoRaise(true);
    button->installEventFilter(this);
    return button;
}

bool TShellFrame::eventFilter(QObject* watched, QEvent* event)
{
    // Only presses are looked at; every other event goes on to the widget.
    if (event->type() != QEvent::MouseButtonPress)
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    // These icons act when a button goes down on them, as the frame's images do.
    if (watched == m_exitIcon && mouse->button() == Qt::LeftButton) {
        Q_EMIT exitPressed();
        // Returning true eats the press, so the tool button never sees it and makes no click of
        // its own.
        return true;
    }
    if (watched == m_minimizeIcon && mouse->button() == Qt::LeftButton) {
        Q_EMIT minimizePressed();
        return true;
    }
    if (watched == m_maximizeIcon && mouse->button() == Qt::LeftButton) {
        Q_EMIT maximizePressed();
        return true;
    }
    // The menu symbol and the marker pass on any button with the press's screen point, so the
    // receiver can tell a left click from a right click.
    if (watched == m_menuSymbol || watched == m_stayOnTopMarker) {
        Q_EMIT symbolPressed(mouse->button(), mouse->globalPosition().toPoint());
        return true;
    }
    if (watched == m_logo && mouse->button() == Qt::LeftButton) {
        Q_EMIT logoClicked();
        return true;
    }
    // A press with another button on the exit, minimise or maximise icon or the logo reaches the
    // widget unhandled.
    return false;
}

TLayoutMetrics TShellFrame::metrics(bool toolbarShown) const
{
    const QScreen* screen = m_window->screen();
    // Without a screen, the window's own height stands in for the screen height.
    const int screenHeight = screen ? screen->geometry().height() : m_window->height();
    // The surface fills the borderless window, also before the window's layout has placed it.
    return ZoomHelper::computeLayoutMetrics(
        {m_window->size(), m_window->frameGeometry().height(), screenHeight, toolbarShown});
}

void TShellFrame::placeNotebook(const TLayoutMetrics& m)
{
    if (m_e.notebook)
        m_e.notebook->setGeometry(ZoomHelper::layoutRect(m, u"ntbNotebook"));
}

void TShellFrame::applyLayout(const TLayoutMetrics& m, bool moving)
{
    using ZoomHelper::layoutRect;
    using ZoomHelper::layoutRectExtra;
    // While moving, the notebook keeps its rectangle until the caller runs placeNotebook.
    if (!moving)
        placeNotebook(m);
    if (m_e.scrollBar)
        m_e.scrollBar->setGeometry(layoutRect(m, u"scbScrollBar"));
    if (m_e.tabs)
        m_e.tabs->setGeometry(layoutRect(m, u"AdvTabSet"));
    if (m_e.newTab)
        m_e.newTab->setGeometry(layoutRect(m, u"pnlNewTab"));
    if (m_e.deleteTab)
        m_e.deleteTab->setGeometry(layoutRect(m, u"pnlDeleteTab"));
    m_menuSymbol->setGeometry(layoutRect(m, u"pnlImageMainMenu"));
    // The marker takes the same rectangle as the menu symbol, so it covers the symbol when shown.
    m_stayOnTopMarker->setGeometry(layoutRect(m, u"pnlImageMainMenu"));
    m_exitIcon->setGeometry(layoutRect(m, u"imgExitIcon"));
    m_maximizeIcon->setGeometry(layoutRect(m, u"imgMaximizeIcon"));
    m_minimizeIcon->setGeometry(layoutRect(m, u"imgMinimizeIcon"));
    if (m_e.topSearch) {
        const QRect box = layoutRect(m, u"edtSearchBox");
        const QRect quit = layoutRect(m, u"JvPanelQuitSearch");
        // The small search box spans from the top left of the search box's place to the bottom
        // right of the quit button's place, covering both.
        m_e.topSearch->setGeometry(QRect(box.topLeft(), quit.bottomRight()));
    }
    m_logo->setGeometry(layoutRect(m, u"imgSchriftzug"));
    if (m_e.categoryStrip) {
        const QRect up = layoutRectExtra(m, u"imgArrowUp");
        const QRect down = layoutRectExtra(m, u"imgArrowDown");
        // The strip runs across from m.CL to m.BL + m.SW, and down from the top of the up arrow's
        // place to the bottom of the down arrow's. The +1 is needed because QRect's bottom is
        // inclusive, so a top of 100 and a bottom of 399 give a height of 300.
        m_e.categoryStrip->setGeometry(QRect(m.CL, up.top(), m.BL + m.SW - m.CL, down.bottom() - up.top() + 1));
    }
    if (m_e.bigToolBar)
        m_e.bigToolBar->setGeometry(layoutRectExtra(m, u"tbrBigToolBar"));
    m_smallToolBar->setGeometry(layoutRectExtra(m, u"tbrSmallToolBar"));
    m_menuArrows->setGeometry(layoutRectExtra(m, u"pnlMenuAufZu"));
    // Raised so the arrows stay above any tool bar lying over their place.
    m_menuArrows->raise();
    // Overflow is worked out only while the tool bars are shown.
    if (m_toolbarShown)
        applyToolbarOverflow();
}

void TShellFrame::showToolbar(bool shown)
{
    m_toolbarShown = shown;
    if (m_e.bigToolBar)
        m_e.bigToolBar->setVisible(shown);
    m_smallToolBar->setVisible(shown);
    // The small search box takes the place of the tool bars and is hidden while they show.
    if (m_e.topSearch)
        m_e.topSearch->setVisible(!shown);
    m_menuArrows->setText(shown ? QStringLiteral("\u25B2") : QStringLiteral("\u25BC"));
    m_menuArrows->setToolTip(shown ? QStringLiteral("Click to hide menu [CTRL + F2]")
                                   : QStringLiteral("Click to show menu [CTRL + F2]"));
    m_menuArrows->setProperty("command", shown ? QStringLiteral("mnuHideMenu") : QStringLiteral("mnuShowMenu"));
}

int TShellFrame::applyToolbarOverflow()
{
    QToolBar* bar = m_e.bigToolBar;
    if (!bar)
        return 0;
    // Finds an action by its widget's object name; returns null when the bar has no such widget.
    const auto actionOf = [bar](const QString& name) -> QAction* {
        for (QAction* action : bar->actions()) {
            const QWidget* widget = bar->widgetForAction(action);
            if (widget && widget->objectName() == name)
                return action;
        }
        return nullptr;
    };
    const QStringList first = ShellRules::toolbarOverflowFirst();
    const QStringList second = ShellRules::toolbarOverflowSecond();
    int firstWidth = 0;
    // Both groups are made visible first so the layout's size hint measures the whole bar. Only
    // the first group's widths, each with the layout's spacing, are summed.
    for (const QStringList* group : {&first, &second}) {
        for (const QString& name : *group) {
            if (QAction* action = actionOf(name)) {
                action->setVisible(true);
                if (group == &first)
                    firstWidth += bar->widgetForAction(action)->sizeHint().width() + bar->layout()->spacing();
            }
        }
    }
    const int needed = bar->layout() ? bar->layout()->sizeHint().width() : bar->sizeHint().width();
    const int level = ShellRules::toolbarOverflowLevel(bar->width(), needed, firstWidth);
    // Step 1 hides the first group and step 2 also the second, so a level of 1 leaves the second
    // group visible and 0 hides nothing.
    for (int step = 1; step <= level; ++step) {
        for (const QString& name : step == 1 ? first : second) {
            if (QAction* action = actionOf(name))
                action->setVisible(false);
        }
    }
    return level;
}

void TShellFrame::showStayOnTop(bool on)
{
    m_stayOnTopMarker->setVisible(on);
    // Raised because it shares the menu symbol's rectangle and must lie above it to be seen.
    if (on)
        m_stayOnTopMarker->raise();
    // Keeps the toggle button's checked state in step with the marker, whoever changed the mode.
    m_stayOnTopButton->setChecked(on);
}

namespace {

void givePointSize(QWidget* widget, int pointSize)
{
    if (!widget)
        return;
    // The widget's current font is copied, so family, bold and italic stay and only the size
    // changes.
    QFont font = widget->font();
    font.setPointSize(pointSize);
    widget->setFont(font);
}

void giveFamily(QWidget* widget, const QString& family)
{
    if (!widget)
        return;
    QFont font = widget->font();
    font.setFamily(family);
    widget->setFont(font);
}

}  // namespace

int TShellFrame::applyFonts(const TLayoutMetrics& m, int categoryStored, int tabsStored)
{
    // Each stored size goes to zoomFontSize with the element's layout name; the search box passes
    // 0.
    givePointSize(m_e.tabs, ZoomHelper::zoomFontSize(m, u"AdvTabSet", tabsStored));
    if (m_e.categoryStrip) {
        // The buttons carry fonts of their own (the selected one is bold), so each gets the size.
        const int size = ZoomHelper::zoomFontSize(m, u"Category", categoryStored);
        for (QPushButton* button : m_e.categoryStrip->findChildren<QPushButton*>())
            givePointSize(button, size);
    }
    // The running search's progress shows in the search box's size.
    const int searchSize = ZoomHelper::zoomFontSize(m, u"edtSearchBox", 0);
    givePointSize(m_e.topSearch, searchSize);
    givePointSize(m_e.searchProgress, searchSize);
    // The save button is one point larger, for example 10 when the search box gets 9.
    givePointSize(m_e.saveButton, searchSize + 1);
    return searchSize;
}

void TShellFrame::applyFace(const QString& family)
{
    // An empty family leaves every font as it is.
    if (family.isEmpty())
        return;
    giveFamily(m_e.tabs, family);
    if (m_e.categoryStrip) {
        for (QPushButton* button : m_e.categoryStrip->findChildren<QPushButton*>())
            giveFamily(button, family);
    }
    giveFamily(m_e.topSearch, family);
    // The find panel gets the family here although applyFonts gives it no size, and the save
    // button gets no family.
    giveFamily(m_e.findPanel, family);
    giveFamily(m_e.searchProgress, family);
}
