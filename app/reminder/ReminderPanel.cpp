/*
 * A framed panel holding a header picture, three picture buttons along the header's bottom edge, a
 * close button at top right, and a QTableView over a TReminderGridModel. The rows it exposes count
 * from 1 (model row + 1), and 0 means no selected row. Column widths travel as
 * TReminderColumnWidths, where -1 marks a hidden column and column 0 stays fixed at the icon
 * width. The geometry helpers compute new widths, and setReadableColumnWidths passes them through
 * keepReminderColumnsReadable before applying them. The panel moves by a header drag or a
 * Ctrl-drag and is resized from its edges through hit zones held in m_dragZone. Actions go out
 * through m_hooks.
 */
#include "reminder/ReminderPanel.h"

#include "pages/FreeformGeometry.h"
#include "reminder/ReminderGeometry.h"
#include "reminder/ReminderGrid.h"
#include "reminder/ReminderPictures.h"

#include <QAction>
#include <algorithm>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QToolButton>

namespace {

// The header picture is this tall, and the buttons sit on its bottom edge (see layoutInside).
constexpr int kHeaderHeight = 64;
constexpr int kButtonSize = 30;
// Menu labels for columns 1 to 5, in column order.
const char* const kColumnEntries[] = {"Da&te", "&Time", "&Subject", "&Location", "&Priority"};

// The header picture: a drag with the left button moves the panel.
class THeaderPicture : public QWidget
{
public:
    explicit THeaderPicture(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("imgReminderHeader"));
        setToolTip(QStringLiteral("Press down left mouse button to move this dialog window around."));
        setCursor(Qt::SizeAllCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        ReminderPictures::drawPanelHeader(p, rect(), QStringLiteral("Reminder"));
    }
};

QToolButton* pictureButton(QWidget* parent, const char* name, ReminderPictures::TButton picture, const char* hint)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    // The icon is 6 pixels smaller than the 30-pixel button, leaving a 3-pixel margin on each
    // side.
    button->setIcon(QIcon(ReminderPictures::button(picture, kButtonSize - 6)));
    button->setIconSize(QSize(kButtonSize - 6, kButtonSize - 6));
    button->setFixedSize(kButtonSize, kButtonSize);
    button->setToolTip(QLatin1String(hint));
    return button;
}

}  // namespace

TReminderPanel::TReminderPanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pnlReminder"));
    setMouseTracking(true);
    m_header = new THeaderPicture(this);
    // The filter turns left-button drags on the header into panel moves.
    m_header->installEventFilter(this);

    m_newDate = pictureButton(this, "btnNewDate", ReminderPictures::TButton::NewDate, "Set up an new appointment");
    m_deleteDate = pictureButton(this, "btnDeleteDate", ReminderPictures::TButton::DeleteDate,
                                 "Delete the selected date");
    m_calendar = pictureButton(this, "btnCalendar", ReminderPictures::TButton::Calendar, "Open the calendar [F7]");
    // This button carries the same "command" value as the calendar view's tool button.
    m_calendar->setProperty("command", QStringLiteral("keyCalendar"));
    m_close = pictureButton(this, "imgCloseReminder", ReminderPictures::TButton::Close,
                            "Close the reminder - it waits for your appointments in the background");
    connect(m_newDate, &QToolButton::clicked, this, [this]() { call(m_hooks.newDate); });
    connect(m_deleteDate, &QToolButton::clicked, this, [this]() { deleteCurrent(); });
    connect(m_calendar, &QToolButton::clicked, this, [this]() { call(m_hooks.toggleCalendar); });
    connect(m_close, &QToolButton::clicked, this, [this]() { call(m_hooks.closePanel); });

    m_model = new TReminderGridModel(this);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("stgReminder"));
    m_grid->setModel(m_model);
    // The delegate reads rows from m_model directly, not through the index's model.
    m_grid->setItemDelegate(new TReminderGridDelegate(*m_model, m_grid));
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_grid->verticalHeader()->setDefaultSectionSize(kReminderRowHeight);
    QHeaderView* header = m_grid->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    // A minimum of 1 lets the width helpers make columns very narrow without the header widening
    // them again.
    header->setMinimumSectionSize(1);
    header->setFixedHeight(kReminderHeaderHeight);
    header->setHighlightSections(false);
    header->setSectionsClickable(true);
    QFont bold = header->font();
    bold.setBold(true);
    header->setFont(bold);
    // Mouse releases on the header viewport mark the end of a user's column sizing (see
    // eventFilter).
    header->viewport()->installEventFilter(this);
    connect(header, &QHeaderView::sectionDoubleClicked, this, [this](int) { call(m_hooks.headerDoubleClicked); });
    m_grid->installEventFilter(this);
    m_grid->viewport()->installEventFilter(this);
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { showPanelMenu(m_grid->viewport()->mapToGlobal(at)); });
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (m_hooks.rowDoubleClicked)
            m_hooks.rowDoubleClicked(index.row() + 1);
    });
    // The delete button's state follows each change of current row.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this]() { updateDeleteButton(); });
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { showPanelMenu(mapToGlobal(at)); });
    // Starting widths: the -1 hides column 4, and column 0's value is replaced by setColumnWidths
    // anyway.
    setColumnWidths({kReminderIconColumnWidth, 288, 36, 211, -1, 150});
    updateDeleteButton();
}

TReminderPanel::~TReminderPanel() = default;

void TReminderPanel::setRows(std::vector<TReminderRow> rows)
{
    // The widths are read before the reset and written back after it, so the columns look the same
    // with the new rows.
    const TReminderColumnWidths widths = columnWidths();
    m_model->setRows(std::move(rows));
    setColumnWidths(widths);
}

int TReminderPanel::recordCount() const
{
    return m_model->recordCount();
}

TReminderColumnWidths TReminderPanel::columnWidths() const
{
    TReminderColumnWidths widths{};
    for (int c = 0; c < kReminderColumnCount; ++c)
        widths[size_t(c)] = m_grid->isColumnHidden(c) ? -1 : m_grid->columnWidth(c);
    return widths;
}

void TReminderPanel::setColumnWidths(const TReminderColumnWidths& widths)
{
    for (int c = 0; c < kReminderColumnCount; ++c) {
        // Column 0 is always shown at the icon width. Any other column is hidden by a negative
        // width, and only non-negative widths are applied.
        const int width = c == 0 ? kReminderIconColumnWidth : widths[size_t(c)];
        m_grid->setColumnHidden(c, width < 0);
        if (width >= 0)
            m_grid->setColumnWidth(c, width);
    }
}

bool TReminderPanel::columnVisible(int column) const
{
    return !m_grid->isColumnHidden(column);
}

void TReminderPanel::spreadColumnsEvenly()
{
    // A panel that is not visible keeps its widths untouched.
    if (!isVisible())
        return;
    const bool scrollBar = m_grid->verticalScrollBar()->isVisible();
    setReadableColumnWidths(adjustAllColumnWidthsWithEvenSpace(columnWidths(), m_grid->width(), scrollBar));
}

TReminderColumnWidths TReminderPanel::headerWidths() const
{
    TReminderColumnWidths widths{};
    const QHeaderView* header = m_grid->horizontalHeader();
    const QFontMetrics head(header->font());
    const QStringList headers = reminderHeaderTexts();
    // The header's own margins on both sides, and the grid line.
    const int margins = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header) + 2;
    // Column 0 stays 0, since its width is fixed elsewhere.
    for (int c = 1; c < kReminderColumnCount; ++c)
        widths[size_t(c)] = head.horizontalAdvance(headers.value(c)) + margins;
    return widths;
}

void TReminderPanel::setReadableColumnWidths(const TReminderColumnWidths& widths)
{
    const bool scrollBar = m_grid->verticalScrollBar()->isVisible();
    setColumnWidths(keepReminderColumnsReadable(widths, headerWidths(), m_grid->width(), scrollBar));
}

namespace {

// The widest of many texts without shaping every one: the sum of the
// characters' own advances orders the texts, the longest ones are measured
// whole, and the rest count with their sums, which kerning only shortens. A
// long list may so come out a pixel or two wide, never too narrow.
class TWidestText
{
public:
    // One cache slot per UTF-16 code unit, where -1 means not yet measured. QChar::unicode() is
    // 16-bit, so any character indexes within the 0x10000 entries.
    explicit TWidestText(const QFontMetrics& metrics) : m_metrics(metrics), m_advances(0x10000, -1) {}

    int of(const std::vector<QString>& texts)
    {
        constexpr size_t kMeasuredWhole = 64;
        std::vector<std::pair<int, const QString*>> estimates;
        estimates.reserve(texts.size());
        for (const QString& text : texts)
            estimates.emplace_back(estimate(text), &text);
        const size_t whole = std::min(kMeasuredWhole, estimates.size());
        // Only the 64 largest estimates are sorted to the front, in descending order. The order of
        // the rest does not matter.
        std::partial_sort(estimates.begin(), estimates.begin() + qsizetype(whole), estimates.end(),
                          [](const auto& a, const auto& b) { return a.first > b.first; });
        int widest = 0;
        for (size_t i = 0; i < whole; ++i)
            widest = std::max(widest, m_metrics.horizontalAdvance(*estimates[i].second));
        // Texts outside the first 64 count with their estimate, which is at least their real
        // width.
        for (size_t i = whole; i < estimates.size(); ++i)
            widest = std::max(widest, estimates[i].first);
        return widest;
    }

private:
    int estimate(const QString& text)
    {
        int sum = 0;
        for (const QChar c : text) {
            int& advance = m_advances[c.unicode()];
            if (advance < 0)
                advance = m_metrics.horizontalAdvance(c);
            sum += advance;
        }
        return sum;
    }

    const QFontMetrics& m_metrics;
    std::vector<int> m_advances;
};

}  // namespace

TReminderColumnWidths TReminderPanel::widestTexts() const
{
    TReminderColumnWidths widest{};
    const QFontMetrics body(m_grid->font());
    const QFontMetrics head(m_grid->horizontalHeader()->font());
    const QStringList headers = reminderHeaderTexts();
    // One measurer serves all columns, so advances cached for one column are reused for the next.
    TWidestText measure(body);
    std::vector<QString> texts;
    texts.reserve(m_model->rows().size());
    for (int c = 1; c < kReminderColumnCount; ++c) {
        texts.clear();
        for (const TReminderRow& row : m_model->rows())
            texts.push_back(row.cell(c));
        // A column is never narrower than its header text, so an empty list still gives each
        // column its header width.
        widest[size_t(c)] = std::max(head.horizontalAdvance(headers.value(c)), measure.of(texts));
    }
    return widest;
}

void TReminderPanel::fitColumns()
{
    const bool scrollBar = m_grid->verticalScrollBar()->isVisible();
    // A shown grid line takes 1 pixel per column, which the helpers include in the fit.
    setReadableColumnWidths(
        adjustAllColumnWidths(columnWidths(), widestTexts(), m_gridLines ? 1 : 0, m_grid->width(), scrollBar));
}

void TReminderPanel::fitColumnsAroundTheSubject()
{
    const bool scrollBar = m_grid->verticalScrollBar()->isVisible();
    setReadableColumnWidths(fitReminderColumnsAroundTheSubject(columnWidths(), widestTexts(), m_gridLines ? 1 : 0,
                                                               m_grid->width(), scrollBar));
}

void TReminderPanel::toggleColumn(int column, bool show)
{
    TReminderColumnWidths widths = columnWidths();
    // Hides or shows the column in the width set, spreads the space evenly, then reports the
    // layout change.
    toggleReminderColumn(widths, column, show);
    setColumnWidths(widths);
    spreadColumnsEvenly();
    call(m_hooks.layoutChanged);
}

void TReminderPanel::setGridLines(bool on)
{
    m_gridLines = on;
    m_grid->setShowGrid(on);
}

void TReminderPanel::setCalendarPressed(bool pressed)
{
    m_calendar->setIcon(QIcon(ReminderPictures::button(
        pressed ? ReminderPictures::TButton::CalendarPressed : ReminderPictures::TButton::Calendar, kButtonSize - 6)));
}

void TReminderPanel::setFontPointSize(int points)
{
    if (points <= 0)
        return;
    QFont font = m_grid->font();
    font.setPointSize(points);
    m_grid->setFont(font);
    font.setBold(true);
    // The header gets the same point size in bold, so header and rows keep the same size relation.
    m_grid->horizontalHeader()->setFont(font);
}

int TReminderPanel::currentRow() const
{
    const QModelIndex current = m_grid->selectionModel()->currentIndex();
    // A current index without a row selection counts as no row, so this returns 0.
    if (!current.isValid() || !m_grid->selectionModel()->isRowSelected(current.row(), QModelIndex()))
        return 0;
    return current.row() + 1;
}

int TReminderPanel::selectRow(int row)
{
    // Out-of-range rows are ignored. The return value is the row that is actually current,
    // possibly 0. rowCount includes the blank row, so row 1 can be selected even with no records.
    if (row >= 1 && row <= m_model->rowCount())
        m_grid->selectRow(row - 1);
    updateDeleteButton();
    return currentRow();
}

void TReminderPanel::clearReminderSelection()
{
    m_grid->clearSelection();
    // Clearing the current index as well makes currentRow return 0 afterwards.
    m_grid->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    updateDeleteButton();
}

bool TReminderPanel::deleteButtonEnabled() const
{
    return m_deleteDate->isEnabled();
}

void TReminderPanel::updateDeleteButton()
{
    // Example: with no records, the blank row 1 can be current, but 1 <= 0 fails, so delete stays
    // disabled.
    const bool enabled = recordCount() > 0 && currentRow() > 0 && currentRow() <= recordCount();
    m_deleteDate->setEnabled(enabled);
    m_deleteDate->setIcon(QIcon(ReminderPictures::button(enabled ? ReminderPictures::TButton::DeleteDate
                                                                 : ReminderPictures::TButton::DeleteDateDisabled,
                                                         kButtonSize - 6)));
}

QString TReminderPanel::subjectOfRow(int row) const
{
    // Row 0 or the blank row maps to m_empty, so its subject is empty.
    return m_model->rowAt(row - 1).subject;
}

QMenu* TReminderPanel::createPanelMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("pmnReminder"));
    const bool hasRecords = recordCount() > 0;
    // Each entry calls its action only when that action is set. A hook left empty gives an entry
    // that does nothing.
    const auto add = [menu](const char* name, const QString& text, QKeySequence key, bool enabled,
                            std::function<void()> action) {
        QAction* item = menu->addAction(text);
        item->setObjectName(QLatin1String(name));
        item->setShortcut(key);
        item->setEnabled(enabled);
        QObject::connect(item, &QAction::triggered, menu, [action = std::move(action)]() {
            if (action)
                action();
        });
        return item;
    };
    add("mnuReminderNewDate", QStringLiteral("&New Date"), {}, true, m_hooks.newDate);
    add("mnuReminderChange", QStringLiteral("&Change"), QKeySequence(Qt::Key_Return), hasRecords,
        [this]() { changeCurrent(); });
    add("mnuReminderDelete", QStringLiteral("&Delete"), QKeySequence(Qt::Key_Delete), hasRecords,
        [this]() { deleteCurrent(); });
    menu->addSeparator();
    static const char* const kNames[] = {"mnuReminderColumnDate", "mnuReminderColumnTime", "mnuReminderColumnSubject",
                                         "mnuReminderColumnLocation", "mnuReminderColumnPriority"};
    for (int c = 1; c <= 5; ++c) {
        // Column entries get an empty action. Their work happens in the toggled connection below,
        // which receives the new checked state.
        QAction* item = add(kNames[c - 1], QLatin1String(kColumnEntries[c - 1]), {}, true, {});
        item->setCheckable(true);
        item->setChecked(columnVisible(c));
        connect(item, &QAction::toggled, this, [this, c](bool checked) { toggleColumn(c, checked); });
    }
    menu->addSeparator();
    const bool freeform = m_hooks.freeformOn && m_hooks.freeformOn();
    // Configuration is disabled while the freeformOn hook returns true.
    add("mnuReminderConfiguration", QStringLiteral("C&onfiguration"), QKeySequence(Qt::Key_F10), !freeform,
        m_hooks.configuration);
    add("mnuReminderPrintPortrait", QStringLiteral("Print Portrait"), {}, hasRecords, [this]() {
        if (m_hooks.print)
            m_hooks.print(0);
    });
    add("mnuReminderPrintLandscape", QStringLiteral("Print Landscape"), {}, hasRecords, [this]() {
        if (m_hooks.print)
            m_hooks.print(1);
    });
    return menu;
}

void TReminderPanel::showPanelMenu(QPoint globalPosition)
{
    // The menu is built fresh for each popup, so its enabled and checked states reflect this
    // moment. WA_DeleteOnClose frees it once it closes.
    QMenu* menu = createPanelMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPosition);
}

QRect TReminderPanel::notebook() const
{
    if (m_hooks.notebookRect)
        return m_hooks.notebookRect();
    // Without a hook, the parent's rectangle is used. Without a parent, 800x600 at the origin is
    // used.
    return parentWidget() ? parentWidget()->rect() : QRect(0, 0, 800, 600);
}

void TReminderPanel::placeFrom(const TRelativeRect& stored)
{
    setGeometry(placeReminderPanel(stored, notebook()));
}

TRelativeRect TReminderPanel::storedPosition() const
{
    return storeReminderPanel(geometry(), notebook());
}

void TReminderPanel::changeCurrent()
{
    const int row = currentRow();
    // A row with an empty subject, such as the blank row, is never sent to changeDate or
    // deleteDate.
    if (row > 0 && !subjectOfRow(row).isEmpty() && m_hooks.changeDate)
        m_hooks.changeDate(row);
}

void TReminderPanel::deleteCurrent()
{
    const int row = currentRow();
    if (row > 0 && !subjectOfRow(row).isEmpty() && m_hooks.deleteDate)
        m_hooks.deleteDate(row);
}

bool TReminderPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_header) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
            // A left press on the header always starts zone 9, the move zone.
            beginDrag(mouse->globalPosition().toPoint(), 9);
            return true;
        }
        // Moves and releases are handled only during a drag that began with a press, so a plain
        // hover over the header passes through.
        if (event->type() == QEvent::MouseMove && m_dragZone != 0) {
            dragTo(mouse->globalPosition().toPoint());
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease && m_dragZone != 0) {
            endDrag();
            return true;
        }
    } else if (watched == m_grid && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            changeCurrent();
            return true;
        }
        if (key == Qt::Key_Delete) {
            deleteCurrent();
            return true;
        }
    } else if (watched == m_grid->viewport()) {
        // A wheel turn with no selected row selects row 1 first. The event is not consumed, so the
        // grid still scrolls.
        if (event->type() == QEvent::Wheel && currentRow() == 0)
            selectRow(1);
        if (event->type() == QEvent::MouseButtonRelease)
            updateDeleteButton();
    } else if (watched == m_grid->horizontalHeader()->viewport() && event->type() == QEvent::MouseButtonRelease) {
        // The user sized a column: the others make room again.
        spreadColumnsEvenly();
        // Reports the new widths after a column has been sized by hand.
        call(m_hooks.layoutChanged);
    }
    return QWidget::eventFilter(watched, event);
}

void TReminderPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutInside();
    // Spreading runs after layoutInside, so it uses the grid's new width.
    spreadColumnsEvenly();
}

void TReminderPanel::layoutInside()
{
    const int w = width();
    m_header->setGeometry(0, 0, w, kHeaderHeight);
    // The buttons end 2 pixels above the header's bottom: 64 - 30 - 2 = 32.
    const int buttonTop = kHeaderHeight - kButtonSize - 2;
    m_newDate->move(8, buttonTop);
    m_deleteDate->move(8 + kButtonSize + 4, buttonTop);
    m_calendar->move(8 + 2 * (kButtonSize + 4), buttonTop);
    m_close->move(w - 29, 4);
    // Raising keeps the buttons above the header picture, which covers the same area.
    m_newDate->raise();
    m_deleteDate->raise();
    m_calendar->raise();
    m_close->raise();
    const int gridTop = kHeaderHeight + 4;
    // The grid fills the panel below the header with 8-pixel margins. Its size is at least 1x1.
    m_grid->setGeometry(8, gridTop, std::max(1, w - 16), std::max(1, height() - gridTop - 8));
}

void TReminderPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    ReminderPictures::drawPanelBackground(p, rect());
    p.setPen(QColor(0x2C, 0x4A, 0x78));
    // Shrinking the rectangle by 1 keeps the outline's right and bottom lines inside the widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TReminderPanel::beginDrag(QPoint globalPosition, int zone)
{
    m_dragZone = zone;
    m_dragStart = globalPosition;
    m_dragRect = geometry();
    raise();
}

void TReminderPanel::dragTo(QPoint globalPosition)
{
    const QPoint delta = globalPosition - m_dragStart;
    const QRect area = notebook();
    QRect next = dragReminderPanel(m_dragRect, m_dragZone, delta.x(), delta.y());
    if (m_dragZone == 9) {
        // A move keeps the panel inside the notebook area.
        next.moveLeft(std::clamp(next.x(), area.x(), std::max(area.x(), area.x() + area.width() - next.width())));
        next.moveTop(std::clamp(next.y(), area.y(), std::max(area.y(), area.y() + area.height() - next.height())));
        setGeometry(next);
    } else if (reminderPanelResizeAccepted(next, area)) {
        setGeometry(next);
    }
}

void TReminderPanel::endDrag()
{
    m_dragZone = 0;
    call(m_hooks.layoutChanged);
}

void TReminderPanel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        const int zone = hitZoneOfShape(event->position().toPoint(), size());
        if (zone != 0) {
            // Edge and corner zones start a resize. Zone 9 moves the panel only with Ctrl held,
            // and without Ctrl zone 0 is passed, which raises the panel but starts no drag, so the
            // press goes on to the base class.
            beginDrag(event->globalPosition().toPoint(), zone == 9 && !event->modifiers().testFlag(Qt::ControlModifier)
                                                             ? 0
                                                             : zone);
            if (m_dragZone != 0)
                return;
        }
    }
    QWidget::mousePressEvent(event);
}

void TReminderPanel::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragZone != 0) {
        dragTo(event->globalPosition().toPoint());
        return;
    }
    // Indexed by the hit zone 0 to 9: zones 1 to 8 show resize cursors, and zones 0 and 9 the
    // arrow.
    static const Qt::CursorShape kCursors[] = {Qt::ArrowCursor,    Qt::SizeFDiagCursor, Qt::SizeVerCursor,
                                               Qt::SizeBDiagCursor, Qt::SizeHorCursor,  Qt::SizeFDiagCursor,
                                               Qt::SizeVerCursor,  Qt::SizeBDiagCursor, Qt::SizeHorCursor,
                                               Qt::ArrowCursor};
    setCursor(kCursors[hitZoneOfShape(event->position().toPoint(), size())]);
    QWidget::mouseMoveEvent(event);
}

void TReminderPanel::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_dragZone != 0) {
        // A release ends the drag and reports the layout change, and the base class does not see
        // the release.
        endDrag();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}
