/*
 * Reads and writes the reminder settings as a fixed sequence of XML-like lines. Loading resets
 * config to the defaults and gets the lines from loadXmlFile. It then reads the column block at
 * fixed indices and the panel and preview sections at fixed offsets from their heading lines, all
 * into a scratch record. That record replaces config only when the line reader reports no failure.
 * Saving builds the same sequence with reminderConfigFileLines and replaces the file with its code
 * page 1252 bytes.
 */
#include "LoadSaveReminderConfig.h"

#include "CodePage1252.h"
#include "SettingsLines.h"
#include "XMLHelperLibrary.h"

namespace {

// Indexed by the TPreviewMode value, so position 0 must stay ALWAYSVISIBLE, 1 INTELLIGENTVISIBLE
// and 2 NEVERVISIBLE.
const char* const kModeWords[] = {"ALWAYSVISIBLE", "INTELLIGENTVISIBLE", "NEVERVISIBLE"};
// Indexed by the TPreviewEntry value 0 to 5, and both directions of the word mapping depend on
// this order.
const char* const kEntryWords[] = {"TOPENTRY",     "TOPENTRYMEDIUM",     "TOPENTRYHIGH",
                                   "NEXTDUEENTRY", "NEXTDUEENTRYMEDIUM", "NEXTDUEENTRYHIGH"};
// Widths a column gets when its line cannot be read.
const qint32 kUnreadableWidths[] = {188, 36, 111, 65, 45};

uint8_t readByte(const QString& line, int defaultValue, int minimum, int maximum)
{
    return uint8_t(getXmlValueAsInteger(line, defaultValue, minimum, maximum));
}

// Reads four consecutive lines from index at as left, top, width and height, the order in which
// the rect lambda of reminderConfigFileLines writes them.
TRelativeRect readRect(TLineReader& in, int at, qint32 minimum, qint32 maximum)
{
    return {getXmlValueAsInteger(in.at(at), 0, minimum, maximum), getXmlValueAsInteger(in.at(at + 1), 0, minimum, maximum),
            getXmlValueAsInteger(in.at(at + 2), 0, minimum, maximum),
            getXmlValueAsInteger(in.at(at + 3), 0, minimum, maximum)};
}

// Each column takes five loaded lines from 5i+1: opening tag, visible, width, sequence number and
// closing tag. So column 5 (i = 4) reads visible from 22 and width from 23, and the grid flag
// follows at 26. The stored sequence number is fetched but ignored, so columns always come back
// numbered 1 to 5 in file order.
void readColumns(TLineReader& in, TReminderConfig& c)
{
    for (int i = 0; i < 5; ++i) {
        TReminderColumnConfig& column = c.columns[size_t(i)];
        column.visible = getXmlValueAsBoolean(in.at(5 * i + 2), true);
        column.width = getXmlValueAsInteger(in.at(5 * i + 3), kUnreadableWidths[i], 0, 500);
        (void)in.at(5 * i + 4);
        column.sequenceNumber = uint8_t(i + 1);
    }
    c.gridLines = getXmlValueAsBoolean(in.at(26), true);
}

// Offsets count from the <MainReminderPosition> line: the rect at 1 to 4, closing tag at 5,
// <Fonts> at 6, the two font sizes at 7 and 8, then </Fonts> and <General> before the visibility
// flag at 11.
void readMainReminder(TLineReader& in, int at, TReminderConfig& c)
{
    c.mainReminderPosition = readRect(in, at + 1, 0, 10000);
    c.fontSizeMainReminder = readByte(in.at(at + 7), 0, 0, 26);
    c.fontSizeAlarmDialog = readByte(in.at(at + 8), 0, 0, 26);
    c.reminderVisible = getXmlValueAsBoolean(in.at(at + 11), true);
}

// Offsets count from the <Preview> line: <PreviewPosition> at 1, the rect at 2 to 5, two structure
// lines, then the six preview values at 8 to 13. The rect range here, -1000 to 20000, is wider
// than the panel's 0 to 10000.
void readPreview(TLineReader& in, int at, TReminderConfig& c)
{
    c.previewPosition = readRect(in, at + 2, -1000, 20000);
    c.previewMode = previewModeFromWord(getXmlValueAsString(in.at(at + 8), QString()));
    c.previewEntry = previewEntryFromWord(getXmlValueAsString(in.at(at + 9), QString()));
    c.previewBeforeMinutes = readByte(in.at(at + 10), 0, 0, 59);
    c.previewBeforeHours = readByte(in.at(at + 11), 0, 0, 23);
    c.previewBeforeDays = readByte(in.at(at + 12), 2, 0, 14);
    c.previewFontSize = readByte(in.at(at + 13), 0, 0, 26);
}

}  // namespace

// Compares every stored setting but not reminderConfigInternalLoadSaveState, so a config that
// failed to load still equals a fresh default one.
bool TReminderConfig::sameSettings(const TReminderConfig& o) const
{
    return columns == o.columns && gridLines == o.gridLines && mainReminderPosition == o.mainReminderPosition &&
           fontSizeMainReminder == o.fontSizeMainReminder && fontSizeAlarmDialog == o.fontSizeAlarmDialog &&
           reminderVisible == o.reminderVisible && previewPosition == o.previewPosition &&
           previewMode == o.previewMode && previewEntry == o.previewEntry &&
           previewBeforeMinutes == o.previewBeforeMinutes && previewBeforeHours == o.previewBeforeHours &&
           previewBeforeDays == o.previewBeforeDays && previewFontSize == o.previewFontSize;
}

// An enum value outside 0 to 2 writes the first word instead of reading past the table;
// previewEntryWord guards its six words the same way.
QString previewModeWord(TPreviewMode mode)
{
    const int index = int(mode);
    return QLatin1String(kModeWords[index >= 0 && index <= 2 ? index : 0]);
}

QString previewEntryWord(TPreviewEntry entry)
{
    const int index = int(entry);
    return QLatin1String(kEntryWords[index >= 0 && index <= 5 ? index : 0]);
}

// The comparison is exact and case-sensitive, so "intelligentvisible" also falls to the default.
TPreviewMode previewModeFromWord(const QString& word)
{
    for (int i = 0; i < 3; ++i) {
        if (word == QLatin1String(kModeWords[i]))
            return TPreviewMode(i);
    }
    return TPreviewMode::ALWAYSVISIBLE;
}

TPreviewEntry previewEntryFromWord(const QString& word)
{
    for (int i = 0; i < 6; ++i) {
        if (word == QLatin1String(kEntryWords[i]))
            return TPreviewEntry(i);
    }
    return TPreviewEntry::TOPENTRY;
}

// config is reset before anything can fail, so the caller sees either the full read or the
// defaults with a non-okay state. A half-parsed file never reaches config, because values gather
// in read first.
void loadReminderConfigFile(const QString& fileName, int retryDelayMs, TReminderConfig& config)
{
    config = TReminderConfig();
    QStringList lines;
    const TInternalLoadSaveState state =
        loadXmlFile(fileName, QStringLiteral("FolivoReminderConfiguration"), retryDelayMs, lines);
    if (state != RESULT_LOADSAVEOKAY) {
        config.reminderConfigInternalLoadSaveState = state;
        return;
    }
    TReminderConfig read;
    TLineReader in(lines);
    readColumns(in, read);
    // The search strings carry the writer's indentation, eight blanks for the panel and four for
    // the preview heading. A section not found keeps the defaults read started with.
    const int main = findLineIndex(lines, QStringLiteral("        <MainReminderPosition>"));
    if (main >= 0)
        readMainReminder(in, main, read);
    const int preview = findLineIndex(lines, QStringLiteral("    <Preview>"));
    if (preview >= 0)
        readPreview(in, preview, read);
    if (in.failed()) {
        config.reminderConfigInternalLoadSaveState = RESULT_ERRORPARSE;
        return;
    }
    config = read;
}

// The readers depend on this exact order, structure lines included, so adding or moving a line
// shifts every fixed offset after it. The sequence number written is the loop position, not the
// stored field.
QStringList reminderConfigFileLines(const TReminderConfig& c)
{
    using SettingsLines::structureLine;
    using SettingsLines::valueLine;
    QStringList l{QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"),
                  QStringLiteral("<FolivoReminderConfiguration>"),
                  structureLine(4, QStringLiteral("<ReminderConfigColumns>"))};
    for (int i = 0; i < 5; ++i) {
        const TReminderColumnConfig& column = c.columns[size_t(i)];
        l << structureLine(8, QStringLiteral("<Column id= \"%1\">").arg(i + 1))
          << valueLine(12, "reminderConfigColumnVisible", 8, xmlBoolText(column.visible))
          << valueLine(12, "reminderConfigColumnWidth", 10, column.width)
          << valueLine(12, "reminderConfigColumnSequenceNumber", 1, i + 1)
          << structureLine(8, QStringLiteral("</Column>"));
    }
    const auto rect = [&l](const TRelativeRect& r) {
        l << valueLine(12, "Left", 3, r.left) << valueLine(12, "Top", 4, r.top) << valueLine(12, "Width", 2, r.width)
          << valueLine(12, "Height", 1, r.height);
    };
    l << valueLine(8, "reminderConfigColumnGrid", 1, xmlBoolText(c.gridLines))
      << structureLine(4, QStringLiteral("</ReminderConfigColumns>"))
      << structureLine(4, QStringLiteral("<ReminderWindows>"))
      << structureLine(8, QStringLiteral("<MainReminderPosition>"));
    rect(c.mainReminderPosition);
    l << structureLine(8, QStringLiteral("</MainReminderPosition>")) << structureLine(8, QStringLiteral("<Fonts>"))
      << valueLine(12, "reminderConfigFontSizeMainReminder", 1, c.fontSizeMainReminder)
      << valueLine(12, "reminderConfigFontSizeAlarmDialog", 2, c.fontSizeAlarmDialog)
      << structureLine(8, QStringLiteral("</Fonts>")) << structureLine(8, QStringLiteral("<General>"))
      << valueLine(12, "reminderConfigReminderVisible", 1, xmlBoolText(c.reminderVisible))
      << structureLine(8, QStringLiteral("</General>")) << structureLine(4, QStringLiteral("</ReminderWindows>"))
      << structureLine(4, QStringLiteral("<Preview>")) << structureLine(8, QStringLiteral("<PreviewPosition>"));
    rect(c.previewPosition);
    l << structureLine(8, QStringLiteral("</PreviewPosition>"))
      << structureLine(8, QStringLiteral("<PreviewConfiguration>"))
      << valueLine(12, "reminderConfigPreviewFieldShow", 10, previewModeWord(c.previewMode))
      << valueLine(12, "reminderConfigPreviewFieldShowEntry", 5, previewEntryWord(c.previewEntry))
      << valueLine(12, "reminderConfigPreviewFieldBeforeMinutes", 1, c.previewBeforeMinutes)
      << valueLine(12, "reminderConfigPreviewFieldBeforeHours", 3, c.previewBeforeHours)
      << valueLine(12, "reminderConfigPreviewFieldBeforeDays", 4, c.previewBeforeDays)
      << valueLine(12, "reminderConfigPreviewFieldFontSize", 6, c.previewFontSize)
      << structureLine(8, QStringLiteral("</PreviewConfiguration>")) << structureLine(4, QStringLiteral("</Preview>"))
      << QStringLiteral("</FolivoReminderConfiguration>");
    return l;
}

bool saveReminderConfigFile(const TReminderConfig& config, const QString& fileName, bool noWait)
{
    return replaceFileWithOneRetry(fileName, CodePage1252::joinLines(reminderConfigFileLines(config)), noWait, 1);
}

// A printf-style template with two %s slots, the first inside the quotes after File and the second
// after the error heading; it is not a QString::arg pattern.
QString reminderConfigFileDescription()
{
    return QStringLiteral("File \"%s\" is unimportant and contains only settings of the reminder, e.g. the position "
                          "and the column width, but does not contain appointments.\r\n\r\nThis error has been "
                          "found:\r\n%s");
}
