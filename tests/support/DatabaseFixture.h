/*
 * Builds a database folder on disk for tests: sixty category files by default, the column files,
 * user, reminder and backup files, and optionally a calendar file. Each category, and the user's
 * main font, carries the caller's tag, so two folders built with different tags differ file by
 * file. `make` tries every write even after one fails and reports whether all of them succeeded.
 * `checksums` then takes a name-to-MD5 map of the folder, so a test can compare a folder before
 * and after an operation.
 */
#pragma once

#include "CategoryFile.h"
#include "CodePage1252.h"
#include "FileOperations.h"
#include "GeneralHelperLibrary.h"
#include "LoadSaveBackup.h"
#include "LoadSaveColumn.h"
#include "LoadSaveReminder.h"
#include "LoadSaveUser.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QString>

// A complete database folder as the program leaves it, every category with
// its own name so a file restored to the wrong place shows.
namespace DatabaseFixture {

inline bool writeFile(const QString& name, const QByteArray& bytes)
{
    QFile file(name);
    // Counts as success only if the file opens and every byte is written, so a short write is a
    // failure too.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

inline TCategoryRecord namedCategory(const QString& name)
{
    TCategoryRecord record;
    record.empty = false;
    record.name = name;
    TCategoryPage page;
    page.name = QStringLiteral("Page");
    page.titleText = name + QStringLiteral(" title");
    page.design = 2;
    TCategoryField field;
    field.empty = false;
    // The field text is the category name inside a minimal RTF body, so the content differs per
    // category as well as the name.
    field.rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\r\n\\pard\\f0\\fs20 " + name.toLatin1() + "\\par\r\n}\r\n";
    page.fields.push_back(field);
    record.pages.push_back(page);
    return record;
}

// tag goes into every category name, so two databases made with different
// tags differ in every category file.
inline bool make(const QString& folderArgument, const QString& tag = QStringLiteral("A"), int categories = 60,
                 bool optionalFiles = true)
{
    const QString folder = withTrailingSeparator(folderArgument);
    // `ok` is put after each write in the chains below, so the write still runs once `ok` is false
    // and one failure does not skip the remaining files.
    bool ok = QDir().mkpath(folder);
    // Indices run from 1 to `categories`; for example, tag "B" with index 7 writes a category
    // named "B 7".
    for (int index = 1; index <= categories; ++index)
        ok = writeFile(folder + getCategoryFilenameFromIndex1to60(index),
                       writeCategoryFile(namedCategory(QStringLiteral("%1 %2").arg(tag).arg(index)))) && ok;
    for (int column = 1; column <= kColumnCount; ++column)
        ok = writeColumnFile(defaultColumn(column), folder + QStringLiteral("Column%1.xml").arg(column), false) && ok;
    TUser user;
    setUserDefaults(folder, user);
    user.userFontMain = tag;
    ok = saveUserFile(user, folder + QStringLiteral("User.xml"), true) && ok;
    // A fixed moment keeps the reminder file's bytes the same no matter when the test runs.
    ok = saveReminderDataFile(createDefaultReminderData(QDateTime(QDate(2026, 12, 1), QTime(9, 0))),
                              folder + QStringLiteral("ReminderData.xml"), true) &&
         ok;
    TBackupInfo backup;
    setBackupDefaults(folder, backup);
    ok = saveBackupFile(backup, folder + QStringLiteral("Backup.xml"), true) && ok;
    // With `optionalFiles` false, Calendar.xml is not written, which gives a folder without it.
    if (optionalFiles) {
        ok = writeFile(folder + QStringLiteral("Calendar.xml"),
                       CodePage1252::joinLines({QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"),
                                                QStringLiteral("<!-- Folivo Calendar 1.0 - Do not change! -->"),
                                                QStringLiteral("<FolivoCalendar>"),
                                                QStringLiteral("    <StartOfWeek> = \"0\" </StartOfWeek>"),
                                                QStringLiteral("    <FontSize>    = \"0\" </FontSize>"),
                                                QStringLiteral("</FolivoCalendar>")})) &&
             ok;
    }
    return ok;
}

// MD5 of every file directly in the folder, by name.
inline QMap<QString, QString> checksums(const QString& folder)
{
    QMap<QString, QString> sums;
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden);
    for (const QFileInfo& file : files) {
        // The lock file is left out, so whether it exists has no effect on the map.
        if (file.fileName() != QLatin1String(".fv-instances.lock"))
            sums.insert(file.fileName(), getFileChecksum(file.absoluteFilePath()));
    }
    // QMap keeps its keys sorted, so two maps compare equal no matter what order the directory
    // listing used.
    return sums;
}

}  // namespace DatabaseFixture
