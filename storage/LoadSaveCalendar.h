#pragma once

#include "FileOperations.h"

#include <QString>
#include <QStringList>

#include <cstdint>

// The look and place of the calendar panel, Calendar.xml.

enum class TStartOfWeek : uint8_t { MONDAY = 0, TUESDAY = 1, WEDNESDAY = 2, THURSDAY = 3, FRIDAY = 4, SATURDAY = 5, SUNDAY = 6 };

struct TCalendarConfig
{
    TStartOfWeek calendarStartOfWeek = TStartOfWeek::SUNDAY;
    uint8_t calendarFontSize = 0;
    // Relative to the notebook area, in 1/10000 of its size.
    qint32 calendarPositionLeft = 8135;
    qint32 calendarPositionTop = 7442;
    qint32 calendarPositionWidth = 1865;
    qint32 calendarPositionHeight = 2558;
    bool calendarShowCalendarWeek = false;
    bool calendarVisible = true;
    TInternalLoadSaveState calendarInternalLoadSaveState = RESULT_LOADSAVEOKAY;

    bool sameSettings(const TCalendarConfig& other) const;
};

QString startOfWeekWord(TStartOfWeek day);
// The file's words, upper case only; anything else is SUNDAY.
TStartOfWeek startOfWeekFromWord(const QString& word);

// Reads the file into config; config holds the defaults of a missing file
// before the read, and the state tells what was found.
void loadCalendarFile(const QString& fileName, int retryDelayMs, TCalendarConfig& config);
QStringList calendarFileLines(const TCalendarConfig& config);
// True when the file was written. A failed first attempt is repeated once,
// after a 1 ms wait unless noWait is set.
bool saveCalendarFile(const TCalendarConfig& config, const QString& fileName, bool noWait);

QString calendarFileDescription();
