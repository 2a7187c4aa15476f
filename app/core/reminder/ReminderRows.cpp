/*
 * Turns appointment records into the texts and looks of the reminder grid, and shares the grid's
 * width among its columns. A record's priority, alarm and repetition collapse into one icon code,
 * stored as the row's first cell text and expanded again into icons or words. The date cell
 * carries relative day words that reminderCellLook searches for to choose colours, so both must
 * use the same words. The width functions take and return the whole width array, with -1 marking a
 * hidden column.
 */
#include "reminder/ReminderRows.h"

#include "reminder/Occurrences.h"

#include <algorithm>

namespace {

enum class TPriorityKind { Normal, High, Low, Other };

// Exact, case-sensitive words; any other text, including an empty one, counts as Other.
TPriorityKind priorityKind(QStringView word)
{
    if (word == u"Normal")
        return TPriorityKind::Normal;
    if (word == u"High")
        return TPriorityKind::High;
    if (word == u"Low")
        return TPriorityKind::Low;
    return TPriorityKind::Other;
}

// Codes by priority (Normal, High, Low), then: plain, alarm, repetition,
// alarm and repetition, anniversary, alarm and anniversary.
constexpr int kCodes[3][6] = {{0, 1, 2, 5, 12, 13}, {3, 6, 7, 8, 14, 15}, {4, 9, 10, 11, 16, 17}};

QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

}  // namespace

int reminderIconCode(const TReminderDataRecord& record)
{
    const TPriorityKind kind = priorityKind(record.reminderPriority.view());
    // A priority outside the three words gives code 0, no icons, even with an alarm set.
    if (kind == TPriorityKind::Other)
        return 0;
    const bool alarm = record.reminderAlarmType != TReminderAlarmType::OFF;
    const bool repetition = record.reminderRepetitionTerm != TReminderRepetitionTerm::NONE;
    const bool anniversary =
        record.reminderRepetitionTerm == TReminderRepetitionTerm::YEARLY && record.reminderBirthYear != 0;
    // Anniversary is tested before repetition because a yearly term is a repetition too. A High
    // record with an alarm and a yearly term but no birth year takes column 3, code 8, which
    // reminderIconsOfCode turns into High, Alarm and Repetition.
    const int column = anniversary ? 4 + int(alarm) : repetition ? 2 + int(alarm) : int(alarm);
    return kCodes[int(kind)][column];
}

std::vector<TReminderIcon> reminderIconsOfCode(int code)
{
    using I = TReminderIcon;
    static const std::vector<TReminderIcon> kIcons[18] = {
        {},
        {I::Alarm},
        {I::Repetition},
        {I::High},
        {I::Low},
        {I::Alarm, I::Repetition},
        {I::High, I::Alarm},
        {I::High, I::Repetition},
        {I::High, I::Alarm, I::Repetition},
        {I::Low, I::Alarm},
        {I::Low, I::Repetition},
        {I::Low, I::Alarm, I::Repetition},
        {I::Anniversary},
        {I::Alarm, I::Anniversary},
        {I::High, I::Anniversary},
        {I::High, I::Alarm, I::Anniversary},
        {I::Low, I::Anniversary},
        {I::Low, I::Alarm, I::Anniversary},
    };
    return code >= 0 && code < 18 ? kIcons[code] : std::vector<TReminderIcon>();
}

QString reminderIconWords(int code)
{
    static const char* const kWords[] = {"High", "Low", "Alarm", "Repetition", "Anniversary"};
    QStringList words;
    // kWords is indexed by the icon's enumerator value, so its order must follow TReminderIcon's
    // declaration.
    for (const TReminderIcon icon : reminderIconsOfCode(code))
        words << QLatin1String(kWords[int(icon)]);
    return words.join(QStringLiteral(", "));
}

QString reminderDateText(const TReminderDataRecord& record, const QDate& today, const QLocale& locale)
{
    TReminderDataRecord repaired = record;
    // Repaired on a copy, so the caller's record is untouched.
    repairDate(repaired);
    const QDate date(repaired.reminderYear, repaired.reminderMonth, repaired.reminderDay);
    const QString weekday = locale.dayName(date.dayOfWeek(), QLocale::LongFormat);
    const QString shortWeekday = locale.dayName(date.dayOfWeek(), QLocale::ShortFormat);
    const QString month = locale.monthName(date.month(), QLocale::ShortFormat);
    const QString day = twoDigits(date.day());
    const QString dayAndMonth = QStringLiteral(", ") + weekday + QStringLiteral(" (") + month + u'.' + day + u')';

    // The plain form is short month, dash, two-digit day and short weekday. The relative words
    // that may replace it are English; only the names come from the locale.
    QString text = month + u'-' + day + QStringLiteral(" (") + shortWeekday + u')';
    const qint64 offset = today.daysTo(date);
    if (offset == 0)
        text = QStringLiteral("Today") + dayAndMonth;
    else if (offset == 1)
        text = QStringLiteral("Tomorrow") + dayAndMonth;
    else if (offset == 2)
        text = QStringLiteral("Day after tomorrow") + dayAndMonth;
    else if (offset == -1)
        text = QStringLiteral("Yesterday") + dayAndMonth;
    else if (offset == -2)
        text = QStringLiteral("Day before yesterday") + dayAndMonth;
    // A later year wins over the relative words: on 31 December an appointment on 1 January shows
    // its year form, not "Tomorrow". Earlier years keep the plain form without a year.
    if (date.year() > today.year())
        text = QString::number(date.year()) + u'-' + month + u'-' + day + QStringLiteral(" (") + shortWeekday + u')';
    return text;
}

QString reminderSubjectText(const TReminderDataRecord& record)
{
    QString subject = record.reminderSubject.toString();
    if (record.reminderRepetitionTerm == TReminderRepetitionTerm::YEARLY && record.reminderBirthYear != 0)
        subject += QStringLiteral(" (%1 Years)").arg(qint64(record.reminderYear) - record.reminderBirthYear);
    return subject;
}

QString TReminderRow::cell(int column) const
{
    switch (column) {
    case 0: return iconCode;
    case 1: return date;
    case 2: return time;
    case 3: return subject;
    case 4: return location;
    case 5: return priority;
    default: return QString();
    }
}

TReminderRow reminderRow(const TReminderDataRecord& record, const QDate& today, const QLocale& locale)
{
    TReminderRow row;
    // A record with no year still gets a row, with all its texts empty, so row i stays record i in
    // reminderRows.
    if (record.reminderYear <= 0)
        return row;
    row.iconCode = QString::number(reminderIconCode(record));
    row.date = reminderDateText(record, today, locale);
    row.time = formatTimeText(record.reminderHour, record.reminderMinute);
    row.subject = reminderSubjectText(record);
    row.location = record.reminderLocation.toString();
    row.priority = record.reminderPriority.toString();
    return row;
}

std::vector<TReminderRow> reminderRows(const ReminderRecords& records, const QDate& today, const QLocale& locale)
{
    std::vector<TReminderRow> rows;
    rows.reserve(records.size());
    for (const TReminderDataRecord& record : records)
        rows.push_back(reminderRow(record, today, locale));
    return rows;
}

QStringList reminderHeaderTexts()
{
    return {QString(), QStringLiteral("Date"), QStringLiteral("Time"), QStringLiteral("Subject"),
            QStringLiteral("Loc."), QStringLiteral("Prio.")};
}

// ---- Painting ---------------------------------------------------------------

uint32_t ReminderColours::rgb(TColor color)
{
    return colorToRgb(color);
}

TReminderCellLook reminderCellLook(const TReminderRow& row, int column, bool selected)
{
    using namespace ReminderColours;
    TReminderCellLook look;
    // The day is read back from the date text, so a date in the year form never gets day colours.
    // Matching is case-sensitive: "Day after tomorrow" does not contain "Tomorrow", which keeps
    // the branches below apart.
    const bool today = row.date.contains(u"Today");
    if (today) {
        // A selected cell gets no background here; its font colour still applies.
        if (!selected)
            look.background = rgb(kTodayBackground);
        look.font = rgb(kRed);
    }
    if (row.date.contains(u"Tomorrow")) {
        if (!selected)
            look.background = rgb(kTomorrowBackground);
        if (column == 1)
            look.font = rgb(kGreen);
    } else if (row.date.contains(u"Day after tomorrow")) {
        if (!selected)
            look.background = rgb(kDayAfterTomorrowBackground);
        if (column == 1)
            look.font = rgb(kGreen);
    } else if (row.date.contains(u"Yesterday") || row.date.contains(u"Day before yesterday")) {
        look.font = rgb(kGray);
    }
    const TPriorityKind kind = priorityKind(row.priority);
    // High priority is applied after the day, so its background replaces the day's and every cell
    // turns bold.
    if (kind == TPriorityKind::High) {
        if (!selected)
            look.background = rgb(kHighBackground);
        look.bold = true;
        if (column == 5)
            look.bar = TPriorityBar::High;
    } else if (kind == TPriorityKind::Low) {
        // Low priority greys columns 2 to 5, but not on today's row, whose red stays.
        if (column >= 2 && column <= 5 && !today)
            look.font = rgb(kGray);
        if (column == 5)
            look.bar = TPriorityBar::Low;
    } else if (kind == TPriorityKind::Normal && column == 5) {
        look.bar = TPriorityBar::Normal;
    }
    return look;
}

// ---- Column widths ------------------------------------------------------------

namespace {

// Smallest widths of the columns that give way before the subject does.
constexpr int kMinimumWidths[kReminderColumnCount] = {0, 28, 5, 0, 20, 15};
constexpr int kSubject = 3;

bool visible(const TReminderColumnWidths& widths, int column)
{
    return widths[size_t(column)] >= 0;
}

// The grid's width left for the columns after the icon column, the grid lines
// and, when shown, the scroll bar.
int usableGridWidth(int gridWidth, bool scrollBarShown)
{
    return gridWidth - (scrollBarShown ? 116 : 94);
}

}  // namespace

TReminderColumnWidths adjustAllColumnWidthsWithEvenSpace(TReminderColumnWidths w, int gridWidth, bool scrollBarShown)
{
    const int usable = usableGridWidth(gridWidth, scrollBarShown);
    // The sum skips the icon column but adds a hidden column's -1; only visible columns count
    // toward the share.
    int sum = 0;
    int count = 0;
    for (int c = 1; c < kReminderColumnCount; ++c) {
        sum += w[size_t(c)];
        count += visible(w, c) ? 1 : 0;
    }
    w[0] = kReminderIconColumnWidth;
    if (count == 0 || sum == usable)
        return w;
    const int difference = sum > usable ? sum - usable : usable - sum;
    // The difference is split evenly over the visible columns; the remainder goes to the subject.
    const int h = difference / count;
    int rest = difference % count;
    const bool subjectShown = visible(w, kSubject);
    // Usable 500 and widths 100, 60, 300, 80, 60 (sum 600) give h 20: each other column loses 20,
    // staying above its minimum, and the subject drops to 280, for a total of 500.
    if (sum > usable) {
        for (int c : {1, 2, 4, 5}) {
            if (!visible(w, c))
                continue;
            const int target = std::max(w[size_t(c)] - h, std::min(w[size_t(c)], kMinimumWidths[c]));
            // A column its minimum stops short adds the share it could not give to rest, which the
            // subject then gives up.
            rest += h - (w[size_t(c)] - target);
            w[size_t(c)] = target;
        }
        if (subjectShown) {
            const int shrunk = w[kSubject] - h - rest;
            w[kSubject] = shrunk;
            // The subject never goes below 15; the priority column narrows instead, to no less
            // than 1.
            if (shrunk < 15) {
                w[kSubject] = 15;
                if (visible(w, 5))
                    w[5] = std::max(1, w[5] + shrunk - rest - 15);
            }
        }
        // Columns that were already narrower than their minimum never turn invisible.
        for (int c = 1; c < kReminderColumnCount; ++c) {
            if (visible(w, c) && w[size_t(c)] < 1)
                w[size_t(c)] = 1;
        }
    } else {
        // Growing gives each other visible column h and the subject h plus the remainder; with the
        // subject hidden, the remainder is not used.
        for (int c : {1, 2, 4, 5}) {
            if (visible(w, c))
                w[size_t(c)] += h;
        }
        if (subjectShown)
            w[kSubject] += h + rest;
    }
    return w;
}

namespace {

// Every shown column as wide as its widest text, before the room is shared out.
TReminderColumnWidths fittedToTexts(TReminderColumnWidths w, const TReminderColumnWidths& widestTexts,
                                    int gridLineWidth)
{
    w[0] = kReminderIconColumnWidth + gridLineWidth + 5;
    for (int c = 1; c < kReminderColumnCount; ++c) {
        // A column whose widest text is 10 or less keeps its width; the others get the text plus
        // the grid line and 5 pixels.
        if (visible(w, c) && widestTexts[size_t(c)] > 10)
            w[size_t(c)] = widestTexts[size_t(c)] + gridLineWidth + 5;
    }
    return w;
}

}  // namespace

TReminderColumnWidths adjustAllColumnWidths(TReminderColumnWidths w, const TReminderColumnWidths& widestTexts,
                                            int gridLineWidth, int gridWidth, bool scrollBarShown)
{
    return adjustAllColumnWidthsWithEvenSpace(fittedToTexts(w, widestTexts, gridLineWidth), gridWidth,
                                              scrollBarShown);
}

TReminderColumnWidths fitReminderColumnsAroundTheSubject(TReminderColumnWidths w,
                                                         const TReminderColumnWidths& widestTexts, int gridLineWidth,
                                                         int gridWidth, bool scrollBarShown)
{
    if (!visible(w, kSubject))
        return adjustAllColumnWidths(w, widestTexts, gridLineWidth, gridWidth, scrollBarShown);
    const int usable = usableGridWidth(gridWidth, scrollBarShown);
    w = fittedToTexts(w, widestTexts, gridLineWidth);
    int others = 0;
    int count = 0;
    for (int c = 1; c < kReminderColumnCount; ++c) {
        count += visible(w, c) ? 1 : 0;
        // Counted as the spreading counts them, a hidden column as -1.
        if (c != kSubject)
            others += w[size_t(c)];
    }
    // A subject is often far longer than the room there is; fitted whole, the
    // even shrinking that follows would squeeze the date and time to nothing.
    w[kSubject] = std::max({usable - others, usable / count, 15});
    // The subject now holds what remains, at least an even share and 15. Usable 600, others 350
    // and five columns give max(250, 120, 15) = 250; with others at 560 it gets 120, and the
    // spreading then narrows the others. count is at least 1, as the subject is visible.
    return adjustAllColumnWidthsWithEvenSpace(w, gridWidth, scrollBarShown);
}

TReminderColumnWidths keepReminderColumnsReadable(TReminderColumnWidths w, const TReminderColumnWidths& floors,
                                                  int gridWidth, bool scrollBarShown)
{
    const int usable = usableGridWidth(gridWidth, scrollBarShown);
    w[0] = kReminderIconColumnWidth;
    auto floorOf = [&](int c) { return std::max(kMinimumWidths[c], floors[size_t(c)]); };
    int count = 0;
    for (int c = 1; c < kReminderColumnCount; ++c) {
        if (!visible(w, c))
            continue;
        ++count;
        // Each visible column is raised to the larger of its built-in minimum and the caller's
        // floor; none is narrowed here.
        w[size_t(c)] = std::max(w[size_t(c)], floorOf(c));
    }
    if (!visible(w, kSubject))
        return w;
    // Counted as the spreading counts them, a hidden column as -1.
    auto others = [&]() {
        int sum = 0;
        for (int c = 1; c < kReminderColumnCount; ++c)
            sum += c == kSubject ? 0 : w[size_t(c)];
        return sum;
    };
    const int subjectFloor = std::max(floorOf(kSubject), usable / count);
    // Usable 600, five columns and others at 500 give a subject floor of 120 and 20 missing. A
    // location column 20 above its floor gives all of it.
    int missing = subjectFloor - (usable - others());
    // The least needed columns give up their room first.
    for (int c : {4, 5, 1, 2}) {
        if (missing <= 0)
            break;
        if (!visible(w, c))
            continue;
        // A column gives only what it holds above its floor, so something can still be missing
        // once every donor is at its floor.
        const int given = std::min(missing, w[size_t(c)] - floorOf(c));
        w[size_t(c)] -= given;
        missing -= given;
    }
    // The subject takes all that is left, but at least its floor, so the total can then exceed the
    // usable width.
    w[kSubject] = std::max(floorOf(kSubject), usable - others());
    return w;
}

bool toggleReminderColumn(TReminderColumnWidths& w, int column, bool show)
{
    // The return value tells whether the column is shown afterwards; the icon column and columns
    // out of range give false.
    if (column < 1 || column >= kReminderColumnCount)
        return false;
    if (!show) {
        int shown = 0;
        for (int c = 1; c < kReminderColumnCount; ++c)
            shown += visible(w, c) ? 1 : 0;
        // The last visible column refuses to hide. A column already hidden is set to -1 again.
        if (shown <= 1 && visible(w, column))
            return true;
        w[size_t(column)] = -1;
        return false;
    }
    if (visible(w, column))
        return true;
    // A newly shown column gets 100 pixels, and its left neighbour gives up 20 if wider than 25.
    // Column 1's neighbour, the icon column, is left alone.
    w[size_t(column)] = 100;
    if (column > 1 && w[size_t(column - 1)] > 25)
        w[size_t(column - 1)] -= 20;
    return true;
}
