/*
 * Loads and saves the calendar window's settings as a small XML file whose values are read by
 * position. The first value is the start day of the week as a word, then the font size, the four
 * position values and two flags. A load resets the config first and takes over the values it read
 * only when every line parsed. sameSettings compares every setting but not the load state.
 */
#include "LoadSaveCalendar.h"

#include "CodePage1252.h"
#include "SettingsLines.h"
#include "XMLHelperLibrary.h"

namespace {

// The index of each word is its TStartOfWeek value, with MONDAY at 0 and SUNDAY at 6.
const char* const kDayWords[] = {"MONDAY", "TUESDAY", "WEDNESDAY", "THURSDAY", "FRIDAY", "SATURDAY", "SUNDAY"};

}  // namespace

bool TCalendarConfig::sameSettings(const TCalendarConfig& o) const
{
    return calendarStartOfWeek == o.calendarStartOfWeek && calendarFontSize == o.calendarFontSize &&
           calendarPositionLeft == o.calendarPositionLeft && calendarPositionTop == o.calendarPositionTop &&
           calendarPositionWidth == o.calendarPositionWidth && calendarPositionHeight == o.calendarPositionHeight &&
           calendarShowCalendarWeek == o.calendarShowCalendarWeek && calendarVisible == o.calendarVisible;
}

// A value outside 0..6 is written as SUNDAY.
QString startOfWeekWord(TStartOfWeek day)
{
    const int index = int(day);
    return QLatin1String(kDayWords[index >= 0 && index <= 6 ? index : 6]);
}

// A word that matches none of the seven, in case as well, gives SUNDAY.
TStartOfWeek startOfWeekFromWord(const QString& word)
{
    for (int i = 0; i < 7; ++i) {
        if (word == QLatin1String(kDayWords[i]))
            return TStartOfWeek(i);
    }
    return TStartOfWeek::SUNDAY;
}

void loadCalendarFile(const QString& fileName, int retryDelayMs, TCalendarConfig& config)
{
    // Reset first, so a failed load leaves the defaults with only the state set.
    config = TCalendarConfig();
    QStringList lines;
    const TInternalLoadSaveState state = loadXmlFile(fileName, QStringLiteral("FolivoCalendar"), retryDelayMs, lines);
    if (state != RESULT_LOADSAVEOKAY) {
        config.calendarInternalLoadSaveState = state;
        return;
    }
    TLineReader in(lines);
    TCalendarConfig read;
    read.calendarStartOfWeek = startOfWeekFromWord(getXmlValueAsString(in.at(0), QStringLiteral("MONDAY")));
    read.calendarFontSize = uint8_t(getXmlValueAsInteger(in.at(1), 0, 0, 26));
    read.calendarPositionLeft = getXmlValueAsInteger(in.at(2), 0, 0, 10000);
    read.calendarPositionTop = getXmlValueAsInteger(in.at(3), 0, 0, 10000);
    read.calendarPositionWidth = getXmlValueAsInteger(in.at(4), 0, 0, 10000);
    read.calendarPositionHeight = getXmlValueAsInteger(in.at(5), 0, 0, 10000);
    read.calendarShowCalendarWeek = getXmlValueAsBoolean(in.at(6), false);
    read.calendarVisible = getXmlValueAsBoolean(in.at(7), true);
    // On a parse failure the defaults stay and only the state records the error.
    if (in.failed()) {
        config.calendarInternalLoadSaveState = RESULT_ERRORPARSE;
        return;
    }
    config = read;
}

QStringList calendarFileLines(const TCalendarConfig& c)
{
    using SettingsLines::valueLine;
    return {QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"),
            QStringLiteral("<!-- Folivo Calendar-Format 1.0 - Do not change! -->"),
            QStringLiteral("<FolivoCalendar>"),
            valueLine(4, "StartOfWeek", 6, startOfWeekWord(c.calendarStartOfWeek)),
            valueLine(4, "FontSize", 9, c.calendarFontSize),
            valueLine(4, "PositionLeft", 5, c.calendarPositionLeft),
            valueLine(4, "PositionTop", 6, c.calendarPositionTop),
            valueLine(4, "PositionWidth", 4, c.calendarPositionWidth),
            valueLine(4, "PositionHeight", 3, c.calendarPositionHeight),
            valueLine(4, "ShowCalendarWeek", 1, xmlBoolText(c.calendarShowCalendarWeek)),
            valueLine(4, "CalendarVisible", 2, xmlBoolText(c.calendarVisible)),
            QStringLiteral("</FolivoCalendar>")};
}

bool saveCalendarFile(const TCalendarConfig& config, const QString& fileName, bool noWait)
{
    // Waits 1 ms before the single retry, unless noWait is set.
    return replaceFileWithOneRetry(fileName, CodePage1252::joinLines(calendarFileLines(config)), noWait, 1);
}

QString calendarFileDescription()
{
    // The two %s places are filled in order, as formatText does.
    return QStringLiteral("File \"%s\" is unimportant and contains only settings of the calendar, e.g. the position "
                          "of the calendar and the start day of the week.\r\n\r\nThis error has been found:\r\n%s");
}
