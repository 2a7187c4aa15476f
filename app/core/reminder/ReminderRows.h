#pragma once

#include "LoadSaveReminder.h"
#include "VclColors.h"

#include <QDate>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

// What the reminder list shows: the texts of its rows, the icon code of the
// first column, the look of each cell and the widths of the columns. Pure
// functions of records, today and a locale, so the grid's widgets only paint
// what is decided here.

constexpr int kReminderColumnCount = 6;
constexpr int kReminderIconColumnWidth = 91;
constexpr int kReminderRowHeight = 30;
constexpr int kReminderHeaderHeight = 17;
// Icons of the first column are drawn this far apart.
constexpr int kReminderIconStep = 30;

enum class TReminderIcon : uint8_t { High, Low, Alarm, Repetition, Anniversary };

// 0 to 17 by priority, alarm, repetition and anniversary.
int reminderIconCode(const TReminderDataRecord& record);
// The icons of a code, left to right; none for a code outside 0..17.
std::vector<TReminderIcon> reminderIconsOfCode(int code);
// "High, Alarm": the icons of a code in words, for printing.
QString reminderIconWords(int code);

// The date column's text; the record's date is repaired first.
QString reminderDateText(const TReminderDataRecord& record, const QDate& today, const QLocale& locale);
// The subject, with the age appended for anniversaries.
QString reminderSubjectText(const TReminderDataRecord& record);

// One grid row; an empty slot (year 0 or less) gives an empty row.
struct TReminderRow
{
    QString iconCode;  // decimal text, "" for an empty row
    QString date;
    QString time;
    QString subject;
    QString location;
    QString priority;

    QString cell(int column) const;
    bool operator==(const TReminderRow&) const = default;
};

TReminderRow reminderRow(const TReminderDataRecord& record, const QDate& today, const QLocale& locale);
std::vector<TReminderRow> reminderRows(const ReminderRecords& records, const QDate& today, const QLocale& locale);
QStringList reminderHeaderTexts();

// ---- Painting ---------------------------------------------------------------

enum class TPriorityBar : uint8_t { None, High, Low, Normal };

// Colours as 0xRRGGBB; empty means the grid's own (its background, its text
// colour or, for a selected row, the selection's).
struct TReminderCellLook
{
    std::optional<uint32_t> background;
    std::optional<uint32_t> font;
    bool bold = false;
    TPriorityBar bar = TPriorityBar::None;
    bool operator==(const TReminderCellLook&) const = default;
};

// The look of a data cell (column 0 to 5) of a row.
TReminderCellLook reminderCellLook(const TReminderRow& row, int column, bool selected);

// The colours of the list and of the preview strip, from their 0x00BBGGRR
// values, converted here once.
namespace ReminderColours {
uint32_t rgb(TColor color);
constexpr TColor kTodayBackground = 16119295;
constexpr TColor kTomorrowBackground = 16121845;
constexpr TColor kDayAfterTomorrowBackground = 16121855;
constexpr TColor kHighBackground = 14277119;
constexpr TColor kSilver = 0xC0C0C0;
constexpr TColor kGray = 0x808080;
constexpr TColor kLime = 0x00FF00;
constexpr TColor kGreen = 0x008000;
constexpr TColor kRed = 0x0000FF;
constexpr TColor kBlue = 0xFF0000;
constexpr TColor kWhite = 0xFFFFFF;
}  // namespace ReminderColours

// ---- Column widths ------------------------------------------------------------

// Widths of the six columns; -1 is a hidden column (1 to 5 only).
using TReminderColumnWidths = std::array<int, kReminderColumnCount>;

// Spreads the grid's free width over the visible columns; column 0 is 91.
TReminderColumnWidths adjustAllColumnWidthsWithEvenSpace(TReminderColumnWidths widths, int gridWidth,
                                                         bool scrollBarShown);
// Fits every visible column to its widest text (header included), then spreads.
TReminderColumnWidths adjustAllColumnWidths(TReminderColumnWidths widths, const TReminderColumnWidths& widestTexts,
                                            int gridLineWidth, int gridWidth, bool scrollBarShown);
// Fresh settings, shown the first time: the columns around the subject fit
// their texts and the subject takes the room left, at least an even share.
TReminderColumnWidths fitReminderColumnsAroundTheSubject(TReminderColumnWidths widths,
                                                         const TReminderColumnWidths& widestTexts, int gridLineWidth,
                                                         int gridWidth, bool scrollBarShown);

// Widths stored after some use may have squeezed a column to a few letters.
// Every shown column stays as wide as its header text (floors, measured by the
// caller) and its minimum; the subject takes the rest, at least an even share,
// which the other columns give up from what they have beyond their floors.
TReminderColumnWidths keepReminderColumnsReadable(TReminderColumnWidths widths, const TReminderColumnWidths& floors,
                                                  int gridWidth, bool scrollBarShown);

// The column menu: shows or hides column 1..5. The last visible column stays
// visible; the answer says whether the column is visible afterwards. The
// widths are spread by the caller.
bool toggleReminderColumn(TReminderColumnWidths& widths, int column, bool show);
