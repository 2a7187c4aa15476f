/*
 * Loads and saves the backup settings as a small XML file. Values are read by position, not by
 * tag, in the order that backupFileLines writes them. A load starts from defaults that keep the
 * backup path the caller set before. It takes over the values it read only when every line parsed;
 * otherwise only the state changes. A save encodes the lines in code page 1252 and replaces the
 * file atomically, with one retry after a short wait.
 */
#include "LoadSaveBackup.h"

#include "CodePage1252.h"
#include "GeneralHelperLibrary.h"
#include "XMLHelperLibrary.h"

void setBackupDefaults(const QString& databaseFolder, TBackupInfo& info)
{
    info = TBackupInfo();
    info.backupPath = withTrailingSeparator(databaseFolder) + QStringLiteral("Backup/");
}

void loadBackupFile(const QString& fileName, TBackupInfo& info)
{
    // Keeps the path from setBackupDefaults across the reset, so a missing or broken file still
    // leaves a usable backup folder.
    const QString defaultPath = info.backupPath;
    info = TBackupInfo();
    info.backupPath = defaultPath;
    QStringList lines;
    info.backupInternalLoadSaveState = loadXmlFile(fileName, QStringLiteral("FolivoBackup"), 1, lines);
    if (info.backupInternalLoadSaveState != RESULT_LOADSAVEOKAY)
        return;
    TLineReader in(lines);
    // Reading into a copy means a parse failure leaves info at its defaults, with only the state
    // set to RESULT_ERRORPARSE.
    TBackupInfo read = info;
    read.backupPath = getXmlValueAsString(in.at(0), QString());
    read.backupDoNotChangePath = getXmlValueAsBoolean(in.at(1), false);
    const QString term = getXmlValueAsString(in.at(2), QStringLiteral("NONE"));
    // Any word that is not NONE, HOUR or DAY, a misspelling included, gives BACKUPWEEK.
    read.backupRepetitionTerm = term == QLatin1String("NONE")   ? BACKUPNONE
                                : term == QLatin1String("HOUR") ? BACKUPHOUR
                                : term == QLatin1String("DAY")  ? BACKUPDAY
                                                                : BACKUPWEEK;
    read.backupRepetitionNumber = int8_t(getXmlValueAsInteger(in.at(3), 0, 0, 31));
    read.backupLastPath = getXmlValueAsString(in.at(4), QStringLiteral("-/-"));
    // 1900 is also the default, which means no backup has been made yet.
    read.backupLastYear = getXmlValueAsInteger(in.at(5), 1900, 1900, 3000);
    read.backupLastMonth = uint8_t(getXmlValueAsInteger(in.at(6), 1, 1, 12));
    read.backupLastDay = uint8_t(getXmlValueAsInteger(in.at(7), 1, 1, 31));
    read.backupLastHour = uint8_t(getXmlValueAsInteger(in.at(8), 1, 0, 24));
    read.backupLastMinute = uint8_t(getXmlValueAsInteger(in.at(9), 1, 0, 60));
    if (in.failed())
        info.backupInternalLoadSaveState = RESULT_ERRORPARSE;
    else
        info = read;
}

QStringList backupFileLines(const TBackupInfo& info)
{
    static const char* const kTerms[] = {"NONE", "HOUR", "DAY", "WEEK"};
    // A term value beyond BACKUPWEEK is written as WEEK, which keeps the index inside kTerms.
    const int term = info.backupRepetitionTerm <= BACKUPWEEK ? info.backupRepetitionTerm : BACKUPWEEK;
    return {QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"),
            QStringLiteral("<!-- Folivo Backup-Info 1.0 - Do not change! -->"),
            QStringLiteral("<FolivoBackup>"),
            xmlValueLine("    <BackupPath>       = \"", info.backupPath, "BackupPath"),
            xmlValueLine("    <DoNotChangePath>  = \"", xmlBoolText(info.backupDoNotChangePath), "DoNotChangePath"),
            xmlValueLine("    <RepetitionTerm>   = \"", QLatin1String(kTerms[term]), "RepetitionTerm"),
            xmlValueLine("    <RepetitionNumber> = \"", QString::number(info.backupRepetitionNumber), "RepetitionNumber"),
            xmlValueLine("    <LastPath>         = \"", info.backupLastPath, "LastPath"),
            xmlValueLine("    <LastYear>         = \"", QString::number(info.backupLastYear), "LastYear"),
            xmlValueLine("    <LastMonth>        = \"", QString::number(info.backupLastMonth), "LastMonth"),
            xmlValueLine("    <LastDay>          = \"", QString::number(info.backupLastDay), "LastDay"),
            xmlValueLine("    <LastHour>         = \"", QString::number(info.backupLastHour), "LastHour"),
            xmlValueLine("    <LastMinute>       = \"", QString::number(info.backupLastMinute), "LastMinute"),
            QStringLiteral("</FolivoBackup>")};
}

bool saveBackupFile(const TBackupInfo& info, const QString& fileName, bool noWait)
{
    const QByteArray bytes = CodePage1252::joinLines(backupFileLines(info));
    // Waits 1 ms before the single retry, unless noWait is set.
    return replaceFileWithOneRetry(fileName, bytes, noWait, 1);
}
