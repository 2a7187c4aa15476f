#pragma once

#include "FileOperations.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

// The settings half of the reminder files: ReminderConfig.xml keeps the
// columns of the reminder list, the places of the reminder panel and of the
// date preview strip, and their font sizes. The appointments are in
// ReminderData.xml (LoadSaveReminder).

enum class TPreviewMode : uint8_t { ALWAYSVISIBLE = 0, INTELLIGENTVISIBLE = 1, NEVERVISIBLE = 2 };
enum class TPreviewEntry : uint8_t {
    TOPENTRY = 0,
    TOPENTRYMEDIUM = 1,
    TOPENTRYHIGH = 2,
    NEXTDUEENTRY = 3,
    NEXTDUEENTRYMEDIUM = 4,
    NEXTDUEENTRYHIGH = 5
};

// One of the grid columns 1 to 5: Date, Time, Subject, Location, Priority.
struct TReminderColumnConfig
{
    bool visible = true;
    qint32 width = 0;  // a hidden column keeps its last width here
    uint8_t sequenceNumber = 1;
    bool operator==(const TReminderColumnConfig&) const = default;
};

// A rectangle in 1/10000 of its container.
struct TRelativeRect
{
    qint32 left = 0;
    qint32 top = 0;
    qint32 width = 0;
    qint32 height = 0;
    bool operator==(const TRelativeRect&) const = default;
};

struct TReminderConfig
{
    std::array<TReminderColumnConfig, 5> columns{{{true, 288, 1}, {true, 36, 2}, {true, 211, 3}, {false, -1, 4},
                                                  {true, 150, 5}}};
    bool gridLines = true;
    // Relative to the notebook area.
    TRelativeRect mainReminderPosition{5262, 0, 4621, 10000};
    uint8_t fontSizeMainReminder = 0;
    uint8_t fontSizeAlarmDialog = 0;
    bool reminderVisible = false;
    // Relative to the main window.
    TRelativeRect previewPosition{2350, 9722, 5434, 278};
    TPreviewMode previewMode = TPreviewMode::ALWAYSVISIBLE;
    TPreviewEntry previewEntry = TPreviewEntry::TOPENTRYMEDIUM;
    uint8_t previewBeforeMinutes = 0;
    uint8_t previewBeforeHours = 0;
    uint8_t previewBeforeDays = 2;
    uint8_t previewFontSize = 0;
    TInternalLoadSaveState reminderConfigInternalLoadSaveState = RESULT_LOADSAVEOKAY;

    bool sameSettings(const TReminderConfig& other) const;
};

QString previewModeWord(TPreviewMode mode);
QString previewEntryWord(TPreviewEntry entry);
// Anything but the file's words: ALWAYSVISIBLE and TOPENTRY.
TPreviewMode previewModeFromWord(const QString& word);
TPreviewEntry previewEntryFromWord(const QString& word);

// Reads the file into config, which first gets the defaults of a missing file.
// The panel and preview sections are optional: without them those values
// keep their defaults.
void loadReminderConfigFile(const QString& fileName, int retryDelayMs, TReminderConfig& config);
QStringList reminderConfigFileLines(const TReminderConfig& config);
// True when the file was written. A failed first attempt is repeated once,
// after a 1 ms wait unless noWait is set.
bool saveReminderConfigFile(const TReminderConfig& config, const QString& fileName, bool noWait);

QString reminderConfigFileDescription();
