/*
 * Puts the reminder list on screen and routes the user's commands on it. The constructor creates
 * the panel and the preview strip as hidden children of the host and wires their hooks to this
 * view's methods. attach then gives the appointment list and the settings their hooks back into
 * the view: list changes refresh the grid and the strip, and loading or saving the settings passes
 * through applyReminderConfig and storeReminderConfig. Panel and strip places live in the reminder
 * settings as stored positions; user moves write them back at once and mark the settings changed.
 * The strip flags m_stripWanted, m_previewBlink and m_previewLive decide whether the reminder
 * timer is asked to keep running for the strip. A resize of the host places both widgets again
 * through the event filter.
 */
#include "reminder/ReminderView.h"

#include "AppMessages.h"
#include "GeneralHelperLibrary.h"
#include "PrinterChoice.h"
#include "reminder/PreviewDate.h"
#include "reminder/PreviewStrip.h"
#include "reminder/ReminderGeometry.h"
#include "reminder/ReminderPanel.h"
#include "reminder/ReminderPrint.h"

#include "reminder/ReminderGrid.h"

#include <QEvent>
#include <QPrinter>
#include <QTableView>
#include <QWidget>

// QObject(host) makes the host the parent, so the view is deleted together with it.
TReminderView::TReminderView(TReminders& reminders, TReminderSettings& settings, QWidget* host, THooks hooks,
                             std::optional<QLocale> locale)
    : QObject(host), m_reminders(reminders), m_settings(settings), m_host(host), m_hooks(std::move(hooks)),
      m_locale(std::move(locale))
{
    // The panel starts hidden and appears only through showReminderPanel or a loaded config that
    // asks for it.
    m_panel = new TReminderPanel(host);
    m_panel->hide();
    TReminderPanel::THooks panelHooks;
    panelHooks.newDate = [this]() { openNewAppointment(); };
    // The panel's change command takes the Enter-key path: it leaves freeform mode first and
    // reselects the edited row afterwards.
    panelHooks.changeDate = [this](int row) { changeRow(row, true); };
    panelHooks.deleteDate = [this](int row) { deleteRow(row); };
    panelHooks.rowDoubleClicked = [this](int row) { rowDoubleClicked(row); };
    panelHooks.headerDoubleClicked = [this]() { headerDoubleClicked(); };
    panelHooks.toggleCalendar = [this]() { call(m_hooks.toggleCalendar); };
    panelHooks.closePanel = [this]() { hideReminderPanel(); };
    panelHooks.configuration = [this]() { call(m_hooks.openConfiguration); };
    panelHooks.print = [this](int orientation) { printReminder(orientation); };
    // An unset freeformOn hook counts as freeform being off.
    panelHooks.freeformOn = [this]() { return m_hooks.freeformOn && m_hooks.freeformOn(); };
    panelHooks.notebookRect = [this]() { return notebook(); };
    panelHooks.layoutChanged = [this]() { userChangedLayout(); };
    m_panel->setHooks(panelHooks);

    m_strip = new TPreviewStrip(host);
    m_strip->hide();
    TPreviewStrip::THooks stripHooks;
    // Only a toggle that shows the panel selects the first data row and focuses the grid.
    stripHooks.toggleReminder = [this]() {
        toggleReminder();
        if (reminderShown()) {
            m_panel->selectRow(1);
            m_panel->grid()->setFocus();
        }
    };
    stripHooks.showReminder = [this]() { showReminderPanelIfHidden(); };
    stripHooks.showPanelMenu = [this](QPoint at) { m_panel->showPanelMenu(at); };
    stripHooks.closeStrip = [this]() { hidePreviewDates(); };
    stripHooks.layoutChanged = [this]() { userChangedLayout(); };
    m_strip->setHooks(stripHooks);
    // Watched for resizes only; see eventFilter.
    host->installEventFilter(this);
}

TReminderView::~TReminderView() = default;

void TReminderView::attach(TReminderHooks& hooks)
{
    hooks.refreshReminder = [this]() { refreshReminder(); };
    hooks.RefreshPreviewDate = [this]() { RefreshPreviewDate(); };
    hooks.clearReminderSelection = [this]() { clearReminderSelection(); };
    hooks.spreadColumnsEvenly = [this]() { m_panel->spreadColumnsEvenly(); };
    hooks.selectReminderRow = [this](int row) { return m_panel->selectRow(row); };
    // The row is remembered even while the panel or the main window is hidden, so changeRow can
    // reselect it after an edit.
    hooks.showInsertedReminderRow = [this](int row) {
        m_insertedRow = row;
        if (!reminderShown() || (m_hooks.mainWindowVisible && !m_hooks.mainWindowVisible()))
            return;
        m_panel->selectRow(row);
        m_panel->grid()->setFocus();
    };
    TReminderSettings::THooks settingsHooks;
    settingsHooks.applyReminderConfig = [this](const TReminderConfig& config) { applyReminderConfig(config); };
    settingsHooks.storeReminderConfig = [this](TReminderConfig& config) { storeReminderConfig(config); };
    settingsHooks.placeReminderPanelsAtInitialPositions = [this](TReminderConfig& config) {
        placeAtInitialPositions(config);
    };
    m_settings.setHooks(settingsHooks);
}

QRect TReminderView::notebook() const
{
    // A tiny area is widened to a usable minimum at the same corner. For example, 30×20 at (10,10)
    // becomes 600×400, and 700×30 becomes 700×400.
    QRect area = m_hooks.notebookRect ? m_hooks.notebookRect() : m_host->rect();
    if (area.width() < 50 || area.height() < 50)
        area = QRect(area.topLeft(), QSize(std::max(area.width(), 600), std::max(area.height(), 400)));
    return area;
}

QSize TReminderView::client() const
{
    return m_host->size();
}

// ---- The list -------------------------------------------------------------------

void TReminderView::refreshReminder()
{
    // The timer is held while the grid is rebuilt and restarted only if the list has an event to
    // wait for.
    call(m_hooks.stopReminderTimer);
    try {
        const QDate today = m_reminders.now().date();
        const int current = m_panel->currentRow();
        m_panel->setRows(reminderRows(m_reminders.records(), today, locale()));
        // The previous selection returns only if its row still exists in the new list; row 0 means
        // nothing was selected.
        if (current > 0 && current <= m_panel->recordCount())
            m_panel->selectRow(current);
        m_panel->updateDeleteButton();
    } catch (...) {
        // The list keeps what it showed; the next refresh tries again.
    }
    if (m_reminders.nextEvent())
        call(m_hooks.startReminderTimer);
}

void TReminderView::clearReminderSelection()
{
    m_panel->clearReminderSelection();
}

bool TReminderView::reminderShown() const
{
    return !m_panel->isHidden();
}

void TReminderView::applyFonts()
{
    // 800 stands in for the outer height when the hook is unset, so the font sizes still get a
    // height.
    const int height = m_hooks.windowOuterHeight ? m_hooks.windowOuterHeight() : 800;
    const TReminderConfig& config = m_settings.reminderConfig();
    m_panel->setFontPointSize(reminderFontSize(config.fontSizeMainReminder, height));
    m_strip->setFontPointSize(previewDateFontSize(config.previewFontSize, height));
}

void TReminderView::placePanel()
{
    m_panel->placeFrom(m_settings.reminderConfig().mainReminderPosition);
}

void TReminderView::showReminderPanel()
{
    // The settings are marked changed only when visibility actually changes; showing a visible
    // panel just places and refits it again.
    const bool wasShown = reminderShown();
    placePanel();
    applyFonts();
    m_panel->setCalendarPressed(m_hooks.calendarShown && m_hooks.calendarShown());
    m_panel->show();
    m_panel->raise();
    if (m_fitOnFirstShow) {
        // Settings made afresh hold no widths the user chose: the columns fit their texts.
        m_fitOnFirstShow = false;
        m_panel->fitColumnsAroundTheSubject();
    }
    m_panel->spreadColumnsEvenly();
    m_panel->updateDeleteButton();
    if (!wasShown)
        m_settings.markReminderConfigChanged();
}

void TReminderView::hideReminderPanel()
{
    // Hiding an already hidden panel leaves the settings unmarked.
    if (reminderShown())
        m_settings.markReminderConfigChanged();
    m_panel->hide();
}

void TReminderView::toggleReminder()
{
    if (reminderShown())
        hideReminderPanel();
    else
        showReminderPanel();
}

void TReminderView::showReminderPanelIfHidden()
{
    if (reminderShown())
        return;
    showReminderPanel();
    // The first data row is selected only when the panel was newly shown.
    m_panel->selectRow(1);
}

// ---- The preview strip ---------------------------------------------------------

void TReminderView::RefreshPreviewDate()
{
    // Reset here and set again from the look, so a stale live flag never keeps the timer running.
    m_previewLive = false;
    const TReminderConfig& config = m_settings.reminderConfig();
    const TPreviewLead lead{config.previewBeforeDays, config.previewBeforeHours, config.previewBeforeMinutes};
    const TPreviewLook look =
        ::RefreshPreviewDate(m_reminders.records(), m_reminders.now(), config.previewMode, locale(), lead);
    if (!look.shown) {
        m_previewBlink = false;
        m_strip->hide();
        // Empty or far away: the intelligent strip waits for the next change or minute.
        if (config.previewMode == TPreviewMode::INTELLIGENTVISIBLE && m_stripWanted && !m_reminders.records().empty())
            m_previewLive = true;
        keepTimerForTheStrip();
        return;
    }
    m_strip->setLook(look);
    m_previewBlink = look.PreviewBlink;
    m_previewLive = look.PreviewLive;
    // A strip the user closed stays hidden, but its blink and live flags still follow the look.
    if (m_stripWanted && m_strip->isHidden()) {
        placeStrip();
        m_strip->show();
        m_strip->raise();
    }
    keepTimerForTheStrip();
}

// The timer is only ever started here, never stopped; stopping is left to the tick handler.
void TReminderView::keepTimerForTheStrip()
{
    // The reminder timer also blinks the strip and counts its minutes, so it
    // keeps running for them when no appointment has an alarm to wait for.
    if (m_previewBlink || m_previewLive)
        call(m_hooks.startReminderTimer);
}

void TReminderView::placeStrip()
{
    m_strip->setGeometry(placePreviewStrip(m_settings.reminderConfig().previewPosition, client()));
}

void TReminderView::showPreviewDates()
{
    // In this mode the strip is neither wanted nor shown, and no refresh runs.
    if (m_settings.reminderConfig().previewMode == TPreviewMode::NEVERVISIBLE) {
        m_stripWanted = false;
        m_strip->hide();
        return;
    }
    m_stripWanted = true;
    placeStrip();
    applyFonts();
    // Shows the strip unless the intelligent mode finds nothing near enough.
    m_strip->hide();
    RefreshPreviewDate();
}

void TReminderView::hidePreviewDates()
{
    m_stripWanted = false;
    m_strip->hide();
}

void TReminderView::swapPreviewColours()
{
    m_strip->swapColours();
    keepTimerForTheStrip();
}

void TReminderView::refreshAllDateRelevantThings()
{
    // The calendar compares the whole date with the day it remembers as today.
    call(m_hooks.followToday);
    refreshReminder();
    RefreshPreviewDate();
}

// ---- Commands -------------------------------------------------------------------

void TReminderView::openNewAppointment()
{
    m_reminders.openNewAppointment();
}

void TReminderView::changeRow(int row, bool enterKey)
{
    try {
        if (enterKey && m_hooks.freeformOn && m_hooks.freeformOn())
            call(m_hooks.leaveFreeform);
        // Stops when the list was reloaded, because the row number may no longer point at the same
        // appointment.
        if (m_reminders.testForReminderChange())
            return;
        // Rows are 1-based; out-of-range rows and blank rows, which have an empty subject, are
        // ignored.
        if (row <= 0 || row > int(m_reminders.records().size()) || m_panel->subjectOfRow(row).isEmpty())
            return;
        m_reminders.setEditedReminderRow(row);
        // Cleared so that a value set during editing, by showInsertedReminderRow, tells where the
        // edited appointment went. For example, if row 3 is moved to row 5, row 5 is selected.
        m_insertedRow = 0;
        m_reminders.openAppointmentForEditing();
        if (enterKey)
            reselectAfterEdit(m_insertedRow > 0 ? m_insertedRow : row);
    } catch (...) {
        AppMessages::reportUnexpectedFailure(QStringLiteral("openAppointmentForEditing"));
    }
}

void TReminderView::reselectAfterEdit(int row)
{
    // The keyboard user goes on from the appointment just edited: a changed
    // date may have moved it, a cancelled edit left it where it stood.
    if (!reminderShown() || m_panel->selectRow(row) == 0)
        return;
    // Grid row 1 is model row 0.
    m_panel->grid()->scrollTo(m_panel->grid()->model()->index(row - 1, 0));
    m_panel->grid()->setFocus();
}

void TReminderView::rowDoubleClicked(int row)
{
    // Row 0 or below is the header.
    if (row <= 0) {
        headerDoubleClicked();
        return;
    }
    if (m_reminders.testForReminderChange())
        return;
    // A blank row opens a new appointment instead of editing one.
    if (m_panel->subjectOfRow(row).isEmpty())
        openNewAppointment();
    else
        changeRow(row, false);
}

void TReminderView::deleteRow(int row)
{
    try {
        if (m_reminders.testForReminderChange())
            return;
        const QString subject = m_panel->subjectOfRow(row);
        if (row <= 0 || row > int(m_reminders.records().size()) || subject.isEmpty())
            return;
        // DeleteReminderDate takes the 0-based record index, so grid row 1 is record 0.
        if (AppMessages::askYesNo(formatText(QStringLiteral("Do you really want to delete this date: %s?"), {subject})))
            m_reminders.DeleteReminderDate(row - 1);
    } catch (...) {
        AppMessages::reportUnexpectedFailure(QStringLiteral("DeleteReminderDate"));
    }
}

void TReminderView::headerDoubleClicked()
{
    refreshReminder();
    // The fitted widths are stored at once through userChangedLayout.
    m_panel->fitColumns();
    userChangedLayout();
}

std::vector<QStringList> TReminderView::printRows() const
{
    // The header texts form the first printed row.
    std::vector<QStringList> rows{reminderHeaderTexts()};
    for (const TReminderRow& row : m_panel->model().rows()) {
        QStringList cells;
        for (int c = 0; c < kReminderColumnCount; ++c)
            cells << (c == 0 && !row.iconCode.isEmpty() ? reminderIconWords(row.iconCode.toInt()) : row.cell(c));
        rows.push_back(cells);
    }
    return rows;
}

void TReminderView::printReminder(int orientation)
{
    try {
        // With an empty list nothing is asked and nothing is printed.
        if (m_reminders.records().empty())
            return;
        if (!AppMessages::askYesNo(printQuestionText()))
            return;
        const TReminderColumnWidths widths = m_panel->columnWidths();
        const std::unique_ptr<QPrinter> printer = PrinterChoice::createPrinter();
        if (!PrintStringGrid(*printer, printRows(), std::vector<int>(widths.begin(), widths.end()),
                             QStringLiteral("Folivo Reminder"), orientation))
            AppMessages::showError(printProblemText());
    } catch (...) {
        AppMessages::reportUnexpectedFailure(QStringLiteral("PrintStringGrid"));
    }
}

// ---- Settings and places -------------------------------------------------------------

void TReminderView::applyReminderConfig(const TReminderConfig& config)
{
    // Column 0 is the icon column at a fixed width. Grid column c takes its settings from
    // columns[c-1]; a hidden column gets -1 and a visible one a width of at least 1, so a visible
    // width of 0 becomes 1.
    TReminderColumnWidths widths{kReminderIconColumnWidth};
    for (int c = 1; c < kReminderColumnCount; ++c) {
        const TReminderColumnConfig& column = config.columns[size_t(c - 1)];
        widths[size_t(c)] = column.visible ? std::max(1, column.width) : -1;
    }
    bool anyShown = false;
    for (int c = 1; c < kReminderColumnCount; ++c)
        anyShown = anyShown || widths[size_t(c)] >= 0;
    // A file that hides every column still shows the subject.
    if (!anyShown)
        widths[3] = std::max(1, config.columns[2].width);
    m_panel->setColumnWidths(widths);
    m_panel->setGridLines(config.gridLines);
    // Showing a panel that was hidden marks the settings changed, through showReminderPanel.
    if (config.reminderVisible)
        showReminderPanel();
    else
        m_panel->hide();
    m_panel->spreadColumnsEvenly();
    if (!m_strip->isHidden())
        placeStrip();
}

void TReminderView::storeReminderConfig(TReminderConfig& config)
{
    const TReminderColumnWidths widths = m_panel->columnWidths();
    for (int c = 1; c < kReminderColumnCount; ++c) {
        TReminderColumnConfig& column = config.columns[size_t(c - 1)];
        // A hidden column keeps the width it last had in the settings.
        column.visible = widths[size_t(c)] >= 0;
        if (column.visible)
            column.width = widths[size_t(c)];
    }
    config.gridLines = m_panel->grid()->showGrid();
    // Only a visible panel stores its place, so a hidden panel's last place is kept for the next
    // show.
    if (reminderShown())
        config.mainReminderPosition = m_panel->storedPosition();
    config.reminderVisible = reminderShown();
    if (!m_strip->isHidden())
        config.previewPosition = storePreviewStrip(m_strip->geometry(), client());
}

void TReminderView::placeAtInitialPositions(TReminderConfig& config)
{
    config.mainReminderPosition = initialReminderPanelPosition(notebook());
    config.previewPosition = initialPreviewStripPosition(notebook(), client());
    // The next showReminderPanel fits the columns to their texts once.
    m_fitOnFirstShow = true;
}

void TReminderView::userChangedLayout()
{
    // The places are kept at once, so a later relayout puts the panels where the user left them.
    TReminderConfig& config = m_settings.reminderConfig();
    if (reminderShown())
        config.mainReminderPosition = m_panel->storedPosition();
    if (!m_strip->isHidden())
        config.previewPosition = storePreviewStrip(m_strip->geometry(), client());
    // Marked even when both widgets are hidden and no place was stored.
    m_settings.markReminderConfigChanged();
}

void TReminderView::relayout()
{
    if (reminderShown()) {
        placePanel();
        m_panel->spreadColumnsEvenly();
    }
    if (!m_strip->isHidden())
        placeStrip();
    applyFonts();
}

bool TReminderView::eventFilter(QObject* watched, QEvent* event)
{
    // Only resizes of the host relayout; every event still goes on to the default filter.
    if (watched == m_host && event->type() == QEvent::Resize)
        relayout();
    return QObject::eventFilter(watched, event);
}
