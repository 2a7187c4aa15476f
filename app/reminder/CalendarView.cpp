/*
 * Joins a calendar panel, created as a hidden child of the host window, to the reminder settings
 * and to hooks supplied by the caller. The constructor sends the panel's own hooks back into this
 * object and registers with the settings, which then apply and store calendar options through the
 * TCalendarPanelLink overrides. Showing, hiding and toggling call shownChanged only when
 * visibility really flips, so the tool button's checked state and icon and the shownChanged hook
 * stay in step. The place is kept in the settings relative to the notebook, and an event filter on
 * the host places the panel again from it on each resize.
 */
#include "reminder/CalendarView.h"

#include "reminder/CalendarGeometry.h"
#include "reminder/CalendarPanel.h"
#include "reminder/ReminderPictures.h"

#include <QBoxLayout>
#include <QIcon>
#include <QEvent>
#include <QToolButton>
#include <QWidget>

#include <algorithm>

namespace {

constexpr int kToolIconSize = 18;

Qt::DayOfWeek firstWeekday(TStartOfWeek day)
{
    // Qt::DayOfWeek starts at Qt::Monday = 1, so each TStartOfWeek value is shifted up by one: a
    // value of 0 becomes Qt::Monday.
    return Qt::DayOfWeek(int(day) + 1);
}

// The panel's place as the settings keep it, relative to the notebook.
TRelativeRect storedPlace(const TCalendarConfig& config)
{
    return {config.calendarPositionLeft, config.calendarPositionTop, config.calendarPositionWidth,
            config.calendarPositionHeight};
}

// This is the inverse of storedPlace. It writes into whichever record it is given: the live
// settings record in userMoved, or the record passed to placeCalendarAtInitialPosition.
void setStoredPlace(TCalendarConfig& config, const TRelativeRect& place)
{
    config.calendarPositionLeft = place.left;
    config.calendarPositionTop = place.top;
    config.calendarPositionWidth = place.width;
    config.calendarPositionHeight = place.height;
}

}  // namespace

TCalendarView::TCalendarView(TReminderSettings& settings, QWidget* host, THooks hooks)
    : QObject(host), m_settings(settings), m_host(host), m_hooks(std::move(hooks))
{
    // The panel is created with the host as its parent and stays hidden until showCalendar, or
    // applyCalendarSettings with calendarVisible set, shows it.
    m_panel = new TCalendarPanel(host);
    m_panel->hide();
    TCalendarPanel::THooks panelHooks;
    panelHooks.newDate = [this]() { newDate(); };
    panelHooks.useSelectedDate = [this]() { useSelectedDate(); };
    panelHooks.minimize = [this]() { hideCalendar(); };
    // Hooks the caller left empty fall back here: reminderShown counts as false, and now gives the
    // system's current date.
    panelHooks.reminderShown = [this]() { return m_hooks.reminderShown && m_hooks.reminderShown(); };
    panelHooks.now = [this]() { return m_hooks.now ? m_hooks.now() : QDate::currentDate(); };
    // Going through notebook() gives the panel the same minimum-size fallback that this view uses
    // itself.
    panelHooks.notebookRect = [this]() { return notebook(); };
    panelHooks.moved = [this]() { userMoved(); };
    m_panel->setHooks(panelHooks);
    m_panel->setCalendarToToday();
    // From here on, the settings can call applyCalendarSettings and the other link methods. The
    // destructor undoes this.
    m_settings.setCalendarPanel(this);
    // Every resize of the host reaches eventFilter, which calls relayout.
    host->installEventFilter(this);
}

TCalendarView::~TCalendarView()
{
    // Unregisters so the settings stop calling into a view that is being destroyed.
    m_settings.setCalendarPanel(nullptr);
}

QRect TCalendarView::notebook() const
{
    // Example: before the first layout, a 0x0 area at (0,0) becomes 600x400 at (0,0), and a 30x500
    // area becomes 600x500. Only the too-small side is raised, and only to its fallback size.
    QRect area = m_hooks.notebookRect ? m_hooks.notebookRect() : m_host->rect();
    // Before the window is laid out for the first time.
    if (area.width() < 50 || area.height() < 50)
        area = QRect(area.topLeft(), QSize(std::max(area.width(), 600), std::max(area.height(), 400)));
    return area;
}

bool TCalendarView::calendarShown() const
{
    return !m_panel->isHidden();
}

void TCalendarView::place()
{
    // Turns the relative place stored in the settings into a host rectangle for the current
    // notebook size.
    m_panel->setGeometry(placeCalendarPanel(storedPlace(m_settings.calendar()), notebook()));
}

void TCalendarView::applyFonts()
{
    // The font sizes depend on the window's outer height. Without a hook, 800 pixels is assumed.
    const int height = m_hooks.windowOuterHeight ? m_hooks.windowOuterHeight() : 800;
    const TCalendarFontSizes sizes = calendarFontSizes(m_settings.calendar().calendarFontSize, height);
    m_panel->setFontSizes(sizes.grid, sizes.buttons);
}

void TCalendarView::showPanel()
{
    // The panel is placed and its fonts are set before show(), so it never appears at an old
    // geometry or font.
    place();
    applyFonts();
    m_panel->show();
    m_panel->raise();
}

void TCalendarView::showCalendar()
{
    // wasShown is read before the change so that shownChanged fires only on a hidden-to-shown
    // transition. markCalendarChanged runs every time.
    const bool wasShown = calendarShown();
    showPanel();
    m_settings.markCalendarChanged();
    if (!wasShown)
        shownChanged();
}

void TCalendarView::hideCalendar()
{
    const bool wasShown = calendarShown();
    m_panel->hide();
    m_settings.markCalendarChanged();
    if (wasShown)
        shownChanged();
}

void TCalendarView::toggleCalendar()
{
    if (calendarShown())
        hideCalendar();
    else
        showCalendar();
}

void TCalendarView::shownChanged()
{
    // Reports the panel's state after the change, not the requested one.
    const bool shown = calendarShown();
    if (m_toolButton) {
        m_toolButton->setChecked(shown);
        m_toolButton->setIcon(QIcon(ReminderPictures::button(
            shown ? ReminderPictures::TButton::CalendarPressed : ReminderPictures::TButton::Calendar, kToolIconSize)));
    }
    if (m_hooks.shownChanged)
        m_hooks.shownChanged(shown);
}

QDate TCalendarView::selectedDate() const
{
    return m_panel->selectedDate();
}

QDate TCalendarView::dateForInsertion()
{
    // Moves the calendar to today when the day has changed, so the date returned is today's, not
    // yesterday's selection.
    m_panel->followToday();
    return m_panel->selectedDate();
}

void TCalendarView::followToday()
{
    m_panel->followToday();
}

void TCalendarView::useSelectedDate()
{
    // With the reminder panel shown, a chosen day brings up the reminder, makes sure the calendar
    // stays visible and starts a new appointment, in that order. Otherwise the date goes into the
    // page.
    if (m_hooks.reminderShown && m_hooks.reminderShown()) {
        call(m_hooks.showReminder);
        showCalendar();
        call(m_hooks.newAppointment);
        return;
    }
    call(m_hooks.insertDateIntoPage);
}

void TCalendarView::newDate()
{
    call(m_hooks.newAppointment);
}

QToolButton* TCalendarView::addToolButton(QWidget& row)
{
    m_toolButton = new QToolButton(&row);
    m_toolButton->setObjectName(QStringLiteral("tbnCalendar"));
    m_toolButton->setToolTip(QStringLiteral("Open the calendar [F7]"));
    m_toolButton->setProperty("command", QStringLiteral("keyCalendar"));
    m_toolButton->setCheckable(true);
    m_toolButton->setAutoRaise(true);
    m_toolButton->setFocusPolicy(Qt::NoFocus);
    m_toolButton->setIconSize(QSize(kToolIconSize, kToolIconSize));
    if (auto* layout = qobject_cast<QBoxLayout*>(row.layout()))
        layout->insertWidget(std::max(0, layout->count() - 1), m_toolButton);
    // The button's own checked state follows the panel, never the click.
    connect(m_toolButton, &QToolButton::clicked, this, [this]() { toggleCalendar(); });
    // Sets the new button's checked state and icon from the panel's current visibility right away.
    shownChanged();
    return m_toolButton;
}

void TCalendarView::applyCalendarSettings(const TCalendarConfig& config)
{
    m_panel->setFirstDayOfWeek(firstWeekday(config.calendarStartOfWeek));
    m_panel->setShowWeekNumbers(config.calendarShowCalendarWeek);
    const bool wasShown = calendarShown();
    // showPanel is used instead of showCalendar, so applying the settings does not mark the
    // calendar changed again.
    if (config.calendarVisible) {
        showPanel();
    } else {
        m_panel->hide();
    }
    if (wasShown != calendarShown())
        shownChanged();
}

void TCalendarView::storeCalendarSettings(TCalendarConfig& config)
{
    // The place is the one the user chose; a window made smaller meanwhile
    // only pushed the panel aside for the time being.
    config.calendarVisible = calendarShown();
}

void TCalendarView::placeCalendarAtInitialPosition(TCalendarConfig& config)
{
    // When the area is still tiny, config is left untouched. place() reads the settings' own
    // record, m_settings.calendar(), not config.
    const QRect area = m_hooks.notebookRect ? m_hooks.notebookRect() : m_host->rect();
    if (area.width() < 50 || area.height() < 50) {
        // Before the window is laid out (a first start): the record's own
        // defaults describe the same bottom right corner of a usual window.
        place();
        return;
    }
    setStoredPlace(config, initialCalendarPanelPosition(notebook()));
    place();
}

void TCalendarView::userMoved()
{
    // Converts the geometry the user dragged to back into a rectangle relative to the current
    // notebook, and stores it in the live settings.
    setStoredPlace(m_settings.calendar(), storeCalendarPanel(m_panel->geometry(), notebook()));
    m_settings.markCalendarChanged();
}

void TCalendarView::relayout()
{
    // Only a shown panel is placed again. The fonts are always reapplied because their size
    // follows the window height.
    if (calendarShown())
        place();
    applyFonts();
}

bool TCalendarView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_host && event->type() == QEvent::Resize)
        relayout();
    // The resize is only observed, never consumed, so the host still handles it.
    return QObject::eventFilter(watched, event);
}
