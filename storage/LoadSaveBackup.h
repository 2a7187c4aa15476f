/*
 * Declares the backup settings record and its load, save and line functions. A default TBackupInfo
 * means no repetition and no backup made yet. backupInternalLoadSaveState carries the result of
 * the last load.
 */
#pragma once

#include "FileOperations.h"

#include <QString>
#include <QStringList>

#include <cstdint>

// The values 0 to 3 are also the indexes into the term words that backupFileLines writes.
enum TBackupRepetitionTerm : uint8_t { BACKUPNONE = 0, BACKUPHOUR = 1, BACKUPDAY = 2, BACKUPWEEK = 3 };

struct TBackupInfo
{
    QString backupPath;
    bool backupDoNotChangePath = true;
    TBackupRepetitionTerm backupRepetitionTerm = BACKUPNONE;
    int8_t backupRepetitionNumber = 0;
    QString backupLastPath = QStringLiteral("-/-");
    qint32 backupLastYear = 1900;  // 1900 or less: never
    uint8_t backupLastMonth = 1;
    uint8_t backupLastDay = 1;
    uint8_t backupLastHour = 1;
    uint8_t backupLastMinute = 1;
    TInternalLoadSaveState backupInternalLoadSaveState = RESULT_LOADSAVEOKAY;
};

void setBackupDefaults(const QString& databaseFolder, TBackupInfo& info);
void loadBackupFile(const QString& fileName, TBackupInfo& info);
QStringList backupFileLines(const TBackupInfo& info);
// True when the file was written; a failed attempt is repeated once.
bool saveBackupFile(const TBackupInfo& info, const QString& fileName, bool noWait);
