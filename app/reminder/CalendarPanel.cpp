/*
 * Builds a movable calendar panel of three month buttons over a QCalendarWidget grid, placed by
 * calendarPanelLayout on each resize. Every navigation path (arrow buttons, year steps, menu,
 * selectDate, grid clicks, today) computes a new TCalendarDays and passes it through showDays,
 * which writes the selection and page into the grid and sets the caption. The grid's own signals
 * come back through gridChanged, which m_showing silences while showDays writes. An event filter
 * on the buttons and the grid viewport adds right-button year steps, dragging by the caption
 * button and the context menu, and outside actions go through hooks that run only when set.
 */
#include "reminder/CalendarPanel.h"

#include "reminder/CalendarGeometry.h"

#include <QAbstractItemView>
#include <algorithm>
#include <QAction>
#include <QCalendarWidget>
#include <QContextMenuEvent>
#include <QEvent>
#include <QHeaderView>
#include <QLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTableView>
#include <QToolButton>

namespace {

// One hint shared by the calendar, its item view and that view's viewport, so it shows wherever
// the pointer rests on the grid.
const QString kGridHint = QStringLiteral("Press right mouse button for more options. Doubleclick inserts selected Date.");

QToolButton* monthButton(QWidget* parent, const char* name, const QString& text)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setText(text);
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoRaise(false);
    return button;
}

}  // namespace

TCalendarPanel::TCalendarPanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pnlCalendar"));
    setAttribute(Qt::WA_StyledBackground, false);
    m_monthLeft = monthButton(this, "xpbMonthLeft", QStringLiteral("<"));
    m_monthMiddle = monthButton(this, "xpbMonthMiddle", QString());
    m_monthRight = monthButton(this, "xpbMonthRight", QStringLiteral(">"));
    m_monthLeft->setToolTip(QStringLiteral("Previous month (right mouse button: previous year)"));
    m_monthRight->setToolTip(QStringLiteral("Next month (right mouse button: next year)"));
    m_monthMiddle->setToolTip(QStringLiteral("Press down left mouse button to move the calendar around."));
    m_monthMiddle->setCursor(Qt::SizeAllCursor);
    connect(m_monthLeft, &QToolButton::clicked, this, [this]() { monthLeft(); });
    connect(m_monthRight, &QToolButton::clicked, this, [this]() { monthRight(); });
    // Filtering all three buttons lets eventFilter catch right clicks on the arrows and the drag
    // on the caption.
    for (QToolButton* button : {m_monthLeft, m_monthMiddle, m_monthRight})
        button->installEventFilter(this);

    m_calendar = new QCalendarWidget(this);
    m_calendar->setObjectName(QStringLiteral("cldCalendar"));
    m_calendar->setNavigationBarVisible(false);
    // selectDate clamps to these same bounds through minimumDate and maximumDate.
    m_calendar->setDateRange(QDate(kCalendarFirstYear, 1, 1), QDate(kCalendarLastYear, 12, 31));
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    m_calendar->setGridVisible(false);
    m_calendar->setToolTip(kGridHint);
    // The grid fits the panel, however small: no minimum of its own.
    if (m_calendar->layout())
        m_calendar->layout()->setSizeConstraint(QLayout::SetNoConstraint);
    m_calendar->setMinimumSize(1, 1);
    // The grid's internal table is found by type; if it is absent, only the calendar's own minimum
    // is lowered.
    if (auto* table = m_calendar->findChild<QTableView*>()) {
        table->horizontalHeader()->setMinimumSectionSize(1);
        table->verticalHeader()->setMinimumSectionSize(1);
        table->setMinimumSize(1, 1);
        // Narrow cells show their day numbers whole rather than as "...".
        table->setTextElideMode(Qt::ElideNone);
    }
    if (auto* view = m_calendar->findChild<QAbstractItemView*>()) {
        view->setToolTip(kGridHint);
        view->viewport()->setToolTip(kGridHint);
        // The viewport filter sends context-menu events from the day cells to the last branch of
        // eventFilter.
        view->viewport()->installEventFilter(this);
    }
    connect(m_calendar, &QCalendarWidget::selectionChanged, this, [this]() { gridChanged(); });
    connect(m_calendar, &QCalendarWidget::currentPageChanged, this, [this](int, int) { gridChanged(); });
    // The grid is synced first, so useSelectedDate reads the activated day through selectedDate.
    connect(m_calendar, &QCalendarWidget::activated, this, [this](QDate) {
        gridChanged();
        call(m_hooks.useSelectedDate);
    });
    // Panel and calendar both use custom menus, so a right click on either opens the same calendar
    // menu.
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { showCalendarMenu(mapToGlobal(at)); });
    m_calendar->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_calendar, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { showCalendarMenu(m_calendar->mapToGlobal(at)); });
    resize(calendarPanelSize(QSize()));
    // Leaves m_days holding a real date before any navigation works from it.
    setCalendarToToday();
}

QDate TCalendarPanel::now() const
{
    return m_hooks.now ? m_hooks.now() : QDate::currentDate();
}

QRect TCalendarPanel::notebook() const
{
    if (m_hooks.notebookRect)
        return m_hooks.notebookRect();
    // Without the hook, the parent's rect is used, which shares the coordinates of the panel's
    // pos; with no parent, the panel's own area is used.
    return parentWidget() ? parentWidget()->rect() : QRect(QPoint(), size());
}

QString TCalendarPanel::caption() const
{
    return m_monthMiddle->text();
}

void TCalendarPanel::showDays(const TCalendarDays& days)
{
    m_days = days;
    // The two grid setters below emit selectionChanged and currentPageChanged; m_showing makes
    // gridChanged ignore them instead of calling showDays again.
    m_showing = true;
    // The whole date in one step: the grid never holds a day its month lacks.
    m_calendar->setSelectedDate(days.selected);
    m_calendar->setCurrentPage(days.selected.year(), days.selected.month());
    m_showing = false;
    // The caption always follows days.selected, not the page the grid shows.
    m_monthMiddle->setText(calendarMonthCaption(days.selected));
}

void TCalendarPanel::gridChanged()
{
    if (m_showing)
        return;
    // A click on a day of the neighbouring month, or the grid's own keys.
    TCalendarDays days = m_days;
    const QDate chosen = m_calendar->selectedDate();
    // A new selection on the grid wins over a page change.
    if (chosen != m_days.selected) {
        days.selected = chosen;
    } else if (m_calendar->yearShown() != chosen.year() || m_calendar->monthShown() != chosen.month()) {
        // The page moved without a new selection: the shown month counts.
        const QDate first(m_calendar->yearShown(), m_calendar->monthShown(), 1);
        // The day is kept but capped at the shown month's length: selected 31 January and a move
        // to February 2024 gives first = 1 February, min(31, 29) = 29, and adding 28 days gives 29
        // February.
        days.selected = first.addDays(std::min(chosen.day(), first.daysInMonth()) - 1);
    } else {
        // Selection and page already match m_days, so nothing changes.
        return;
    }
    showDays(days);
}

void TCalendarPanel::setCalendarToToday()
{
    showDays(::setCalendarToToday(now()));
}

void TCalendarPanel::followToday()
{
    // Only a stale today resets the grid, so a user's other selection stays while the date has not
    // changed.
    if (calendarTodayOutdated(m_days, now()))
        setCalendarToToday();
}

void TCalendarPanel::monthLeft()
{
    showDays(calendarMonthLeft(m_days));
}

void TCalendarPanel::monthRight()
{
    showDays(calendarMonthRight(m_days));
}

void TCalendarPanel::previousYear()
{
    showDays(calendarPreviousYear(m_days));
}

void TCalendarPanel::nextYear()
{
    showDays(calendarNextYear(m_days));
}

void TCalendarPanel::selectDate(const QDate& date)
{
    // An invalid date is ignored and leaves the grid as it is.
    if (!date.isValid())
        return;
    TCalendarDays days = m_days;
    // Dates outside the grid's range snap to its first or last day.
    days.selected = std::clamp(date, m_calendar->minimumDate(), m_calendar->maximumDate());
    showDays(days);
}

void TCalendarPanel::setFirstDayOfWeek(Qt::DayOfWeek day)
{
    m_calendar->setFirstDayOfWeek(day);
}

void TCalendarPanel::setShowWeekNumbers(bool show)
{
    m_calendar->setVerticalHeaderFormat(show ? QCalendarWidget::ISOWeekNumbers : QCalendarWidget::NoVerticalHeader);
}

void TCalendarPanel::setFontSizes(int gridPoints, int buttonPoints)
{
    // A non-positive size leaves that font unchanged.
    if (gridPoints > 0) {
        QFont font = m_calendar->font();
        font.setPointSize(gridPoints);
        m_calendar->setFont(font);
    }
    if (buttonPoints > 0) {
        for (QToolButton* button : {m_monthLeft, m_monthMiddle, m_monthRight}) {
            QFont font = button->font();
            font.setPointSize(buttonPoints);
            // Only the caption button is bold; the arrows are explicitly not.
            font.setBold(button == m_monthMiddle);
            button->setFont(font);
        }
    }
}

QMenu* TCalendarPanel::createCalendarMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("pmnCalendar"));
    // Each item gets an object name and shortcut; an empty action makes the item do nothing.
    const auto add = [menu](const char* name, const QString& text, QKeySequence key, std::function<void()> action) {
        QAction* item = menu->addAction(text);
        item->setObjectName(QLatin1String(name));
        item->setShortcut(key);
        QObject::connect(item, &QAction::triggered, menu, [action = std::move(action)]() {
            if (action)
                action();
        });
        return item;
    };
    add("mnuCalendarNewDate", QStringLiteral("&New Date"), {}, [this]() { call(m_hooks.newDate); });
    add("mnuCalendarToday", QStringLiteral("&Today"), {}, [this]() { setCalendarToToday(); });
    QAction* insert = add("mnuCalendarInsertDate", QStringLiteral("&Insert selected date"),
                          QKeySequence(Qt::ALT | Qt::Key_D), [this]() { call(m_hooks.useSelectedDate); });
    // The state is read when the menu is built, so each newly built menu reflects reminderShown at
    // that moment.
    insert->setEnabled(!(m_hooks.reminderShown && m_hooks.reminderShown()));
    add("mnuCalendarPreviousYear", QStringLiteral("&Previous year"), {}, [this]() { previousYear(); });
    add("mnuCalendarNextYear", QStringLiteral("Ne&xt year"), {}, [this]() { nextYear(); });
    add("mnuCalendarMinimize", QStringLiteral("&Minimize Calendar"), {}, [this]() { call(m_hooks.minimize); });
    return menu;
}

void TCalendarPanel::showCalendarMenu(QPoint globalPosition)
{
    QMenu* menu = createCalendarMenu(this);
    // A fresh menu is built for every popup and deleted when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPosition);
}

bool TCalendarPanel::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (watched == m_monthLeft || watched == m_monthRight) {
        // The right button steps a year. Its press is taken here, so the button
        // keeps the mouse until the release.
        if (type == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::RightButton)
            return true;
        if (type == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
            // A release outside the button cancels the year step but is still consumed.
            if (static_cast<QWidget*>(watched)->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint())) {
                if (watched == m_monthLeft)
                    previousYear();
                else
                    nextYear();
            }
            return true;
        }
        // Swallowed so a right click on an arrow never opens the calendar menu.
        if (type == QEvent::ContextMenu)
            return true;
    } else if (watched == m_monthMiddle) {
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseMove || type == QEvent::MouseButtonRelease) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            const QPoint global = mouse->globalPosition().toPoint();
            // A left press starts a drag, recording the pointer's global position and the panel's
            // position.
            if (type == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
                m_dragging = true;
                m_dragStart = global;
                m_dragOrigin = pos();
                raise();
                return true;
            }
            if (type == QEvent::MouseMove && m_dragging) {
                // The panel moves by the pointer's travel: origin (100,50), press at (400,300),
                // pointer at (420,310) gives (120,60), then keepCalendarPanelInside confines it to
                // the notebook.
                move(keepCalendarPanelInside(QRect(m_dragOrigin + global - m_dragStart, size()), notebook()).topLeft());
                return true;
            }
            if (type == QEvent::MouseButtonRelease && m_dragging) {
                m_dragging = false;
                move(keepCalendarPanelInside(QRect(m_dragOrigin + global - m_dragStart, size()), notebook()).topLeft());
                raise();
                // moved is reported once per drag, on release, after the final clamped move.
                call(m_hooks.moved);
                return true;
            }
        }
    } else if (m_calendar && watched != m_calendar && type == QEvent::ContextMenu) {
        showCalendarMenu(static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TCalendarPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutInside();
}

void TCalendarPanel::layoutInside()
{
    const TCalendarPanelLayout layout = calendarPanelLayout(size());
    m_monthLeft->setGeometry(layout.monthLeft);
    m_monthMiddle->setGeometry(layout.monthMiddle);
    m_monthRight->setGeometry(layout.monthRight);
    m_calendar->setGeometry(layout.grid);
    // Narrow grids name the days by one letter.
    m_calendar->setHorizontalHeaderFormat(width() < 180 ? QCalendarWidget::SingleLetterDayNames
                                                        : QCalendarWidget::ShortDayNames);
}

void TCalendarPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0xE8, 0xEE, 0xF6));
    p.setPen(QColor(0x2C, 0x4A, 0x78));
    // The border is drawn one pixel in from the right and bottom edges so it lies inside the
    // widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}
