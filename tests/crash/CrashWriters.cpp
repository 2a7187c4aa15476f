/*
 * Produces, for each writer name, file content derived only from a version number, and saves it
 * through the program's own save routines, so that a file found after a kill can be compared byte
 * for byte with an older or newer version. `content` computes the bytes a version is expected to
 * leave, with no disk access, and `save` writes that version through the matching save call.
 * `restore` fills a sibling "-backup" folder with every file of a version and runs the program's
 * restore work on it, and `restoredContent` gives the expected bytes of each file.
 * `prepareRestore` must run first, so that Backup.xml points at that folder. `exchange` swaps two
 * categories through operations that refuse the one-step exchange.
 */
#include "CrashWriters.h"

#include "CategoryFile.h"
#include "CodePage1252.h"
#include "FileOperations.h"
#include "GeneralHelperLibrary.h"
#include "LoadSaveBackup.h"
#include "LoadSaveColumn.h"
#include "LoadSavePlugins.h"
#include "LoadSaveReminder.h"
#include "LoadSaveUser.h"
#include "PageDesignNames.h"
#include "SafeSave.h"
#include "BackupRestore.h"
#include "StorageContext.h"
#include "SwitchCategory.h"

#include <QDir>
#include <QFileInfo>

namespace CrashWriters {

namespace {

// A text whose length goes up and down with the version.
QString filler(int version, int salt)
{
    // The word count runs from 1 to 97 and moves with both inputs, so file sizes rise and fall
    // from one version to the next. For example, version 1000 with salt 0 gives 7000 % 97 = 16, so
    // 17 words, and salt 1 gives 7013 % 97 = 29, so 30 words.
    const int words = 1 + (version * 7 + salt * 13) % 97;
    QStringList parts;
    for (int i = 0; i < words; ++i)
        parts << QStringLiteral("v%1w%2").arg(version).arg(i);
    return parts.join(u' ');
}

TCategoryRecord categoryRecord(int version)
{
    TCategoryRecord record;
    record.empty = false;
    record.name = QStringLiteral("Crash %1").arg(version);
    // Gives 1 to 9 pages, each with two fields. Version 1000 gives 1000 % 9 = 1, so 2 pages.
    const int pages = 1 + version % 9;
    for (int p = 0; p < pages; ++p) {
        TCategoryPage page;
        page.name = QStringLiteral("Page %1").arg(p + 1);
        page.titleText = QStringLiteral("title %1/%2").arg(version).arg(p);
        page.design = pageDesignFromName(QStringLiteral("TWO_FIELDS_VERTICAL"));
        for (int f = 0; f < 2; ++f) {
            TCategoryField field;
            field.descriptionText = QStringLiteral("field %1").arg(f + 1);
            field.empty = false;
            // Each field gets its own salt, p*2+f, so no two fields share a text. The filler holds
            // only letters, digits and spaces, so toLatin1 loses nothing.
            field.rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\r\n\\pard\\f0\\fs20 " +
                        filler(version, p * 2 + f).toLatin1() + "\\par\r\n}\r\n";
            page.fields.push_back(field);
        }
        record.pages.push_back(page);
    }
    return record;
}

TColumn columnRecord(int version, int columnNumber = 1)
{
    TColumn column = defaultColumn(columnNumber);
    for (int i = 1; i <= kCategoriesPerColumn; ++i)
        column.category(i).categoryName = QStringLiteral("C%1-%2 ").arg(version).arg(i).repeated(1 + (version + i) % 4).trimmed();
    return column;
}

TUser userRecord(int version)
{
    TUser user;
    setUserDefaults(QStringLiteral("/crash/"), user);
    // Positions a window keeps on the test's screen: the start-up checked by the
    // harness must not move it, which would save User.xml anew.
    user.userFormPositionLeft = version % 300;
    user.userFormPositionTop = version % 200;
    // The word-wrap flag flips with each version, and both kills and saves step by two, so every
    // saved User.xml still differs through the positions.
    user.userWordWrap = version % 2 == 0;
    return user;
}

ReminderRecords reminderRecords(int version)
{
    ReminderRecords records;
    // Gives 1 to 23 reminders. Month, day and hour cycle with the index, and the year moves with
    // the version.
    const int count = 1 + version % 23;
    for (int i = 0; i < count; ++i) {
        TReminderDataRecord record;
        record.reminderYear = 2020 + version % 10;
        record.reminderMonth = uint8_t(1 + i % 12);
        record.reminderDay = uint8_t(1 + i % 28);
        record.reminderHour = uint8_t(i % 24);
        record.reminderSubject = QStringLiteral("Appointment %1/%2").arg(version).arg(i);
        record.reminderLocation = filler(version, i).left(60);
        record.reminderPriority = QStringLiteral("Normal");
        records.push_back(record);
    }
    return records;
}

TPluginList pluginList(int version)
{
    TPluginList list;
    clearPluginList(list);
    // Fills slots 1 through 1 + version % 10. The clearPluginList call above leaves every other
    // slot cleared.
    for (int i = 1; i <= 1 + version % 10; ++i) {
        list.slot(i).pluginName = QStringLiteral("Tool %1/%2").arg(version).arg(i);
        list.slot(i).pluginPath = QStringLiteral("/usr/bin/tool%1").arg(i);
    }
    return list;
}

TBackupInfo backupInfo(int version)
{
    TBackupInfo info;
    setBackupDefaults(QStringLiteral("/crash/"), info);
    // The path length is 1 to 40 filler characters, with spaces turned into underscores. Version
    // 1000 gives 1000 % 40 = 0, so one character: "/backup/v/".
    info.backupPath = QStringLiteral("/backup/%1/").arg(filler(version, 1).left(1 + version % 40).replace(u' ', u'_'));
    info.backupLastYear = 2000 + version % 50;
    return info;
}

// Nobody looks at the progress of a restore that is killed anyway.
class TUnseenProgress : public TCopyProgressView
{
public:
    void startProgress(int) override {}
    void showTargetAndSource(const QString&, const QString&) override {}
    void advanceProgressBar() override {}
};

// The user who started the restore says yes to every question on the way.
class TAgreeingTalk : public TConsoleTalk
{
public:
    TAnswer askQuestion(const QString&) override { return TAnswer::Yes; }
};

// A network share without the one-step exchange of two names, whose server
// commits every rename before it answers: most of an exchange is then spent
// between its renames, where the kills are meant to fall.
class TThreeRenameOperations : public TCategoryFileOperations
{
public:
    // Reporting Unsupported sends switchCategory down its three-rename way.
    TExchange exchange(const QString&, const QString&) override { return TExchange::Unsupported; }
    bool rename(const QString& from, const QString& to) override
    {
        const bool renamed = TCategoryFileOperations::rename(from, to);
        // The folder is synced after every rename, even a failed one, so each step is on disk
        // before the next one starts.
        syncFolder(QFileInfo(to).absolutePath());
        return renamed;
    }
};

}  // namespace

QStringList names()
{
    return {QStringLiteral("category"), QStringLiteral("column"), QStringLiteral("user"),
            QStringLiteral("reminder"), QStringLiteral("plugins"), QStringLiteral("backup")};
}

QString dataFile(const QString& writer)
{
    if (writer == QLatin1String("category"))
        return categoryFileName(1, 1);
    if (writer == QLatin1String("column"))
        return QStringLiteral("Column1.xml");
    if (writer == QLatin1String("user"))
        return QStringLiteral("User.xml");
    if (writer == QLatin1String("reminder"))
        return QStringLiteral("ReminderData.xml");
    if (writer == QLatin1String("plugins"))
        return QStringLiteral("Plugins.xml");
    if (writer == QLatin1String("backup"))
        return QStringLiteral("Backup.xml");
    // An unknown writer gets an empty name, and save then falls through to return false.
    return QString();
}

QByteArray content(const QString& writer, int version)
{
    if (writer == QLatin1String("category"))
        return writeCategoryFile(categoryRecord(version));
    if (writer == QLatin1String("column"))
        return CodePage1252::joinLines(columnFileLines(columnRecord(version)));
    if (writer == QLatin1String("user"))
        return CodePage1252::joinLines(userFileLines(userRecord(version)));
    if (writer == QLatin1String("reminder"))
        return CodePage1252::joinLines(reminderDataLines(reminderRecords(version)));
    if (writer == QLatin1String("plugins"))
        return CodePage1252::joinLines(pluginFileLines(pluginList(version)));
    if (writer == QLatin1String("backup"))
        return CodePage1252::joinLines(backupFileLines(backupInfo(version)));
    return QByteArray();
}

bool save(const QString& writer, const QString& folder, int version)
{
    const QString file = withTrailingSeparator(folder) + dataFile(writer);
    if (writer == QLatin1String("category")) {
        // As the category store does: only over the version it read.
        const TFileVersion read = getFileVersion(file);
        // Only the ok() state of the save result counts as success.
        return safeSaveBytes(file, content(writer, version), &read).ok();
    }
    if (writer == QLatin1String("column"))
        return writeColumnFile(columnRecord(version), file, false, nullptr, nullptr);
    if (writer == QLatin1String("user"))
        return saveUserFile(userRecord(version), file, false);
    if (writer == QLatin1String("reminder")) {
        double stamp = -1;
        return saveReminderDataFile(reminderRecords(version), file, false, &stamp);
    }
    if (writer == QLatin1String("plugins"))
        return savePluginFile(pluginList(version), file, false);
    if (writer == QLatin1String("backup"))
        return saveBackupFile(backupInfo(version), file, false);
    return false;
}

QString restoreBackupFolder(const QString& folder)
{
    // cleanPath drops any trailing separator first, so "/a/prog/" and "/a/prog" both give
    // "/a/prog-backup/".
    return QDir::cleanPath(folder) + QStringLiteral("-backup/");
}

QStringList restoredNames()
{
    QStringList names;
    // The categories come first, in index order. restoredContent depends on this, since it treats
    // any index below kCategoryCount as a category.
    for (int index = 1; index <= kCategoryCount; ++index)
        names << getCategoryFilenameFromIndex1to60(index);
    names << QStringLiteral("Backup.xml") << QStringLiteral("Column1.xml") << QStringLiteral("Column2.xml")
          << QStringLiteral("Column3.xml") << QStringLiteral("Plugins.xml") << QStringLiteral("ReminderData.xml")
          << QStringLiteral("User.xml");
    return names;
}

namespace {

QByteArray backupSettings(const QString& folder, int version)
{
    TBackupInfo info = backupInfo(version);
    // Only the path is replaced, so Backup.xml always points restore at this backup folder while
    // its other fields still follow the version.
    info.backupPath = restoreBackupFolder(folder);
    return CodePage1252::joinLines(backupFileLines(info));
}

}  // namespace

QByteArray restoredContent(const QString& folder, const QString& name, int version)
{
    if (name == QLatin1String("Backup.xml"))
        return backupSettings(folder, version);
    // A name outside restoredNames gives empty bytes.
    const int index = restoredNames().indexOf(name);
    if (index < 0)
        return QByteArray();
    // Folding the index into the version makes each category differ from the others and from
    // version to version. For example, version 3 at index 5 uses record 305.
    if (index < kCategoryCount)
        return writeCategoryFile(categoryRecord(version * 100 + index));
    if (name.startsWith(QLatin1String("Column")))
        return CodePage1252::joinLines(columnFileLines(columnRecord(version, name.mid(6, 1).toInt())));
    if (name == QLatin1String("Plugins.xml"))
        return content(QStringLiteral("plugins"), version);
    if (name == QLatin1String("ReminderData.xml"))
        return content(QStringLiteral("reminder"), version);
    if (name == QLatin1String("User.xml"))
        return content(QStringLiteral("user"), version);
    return QByteArray();
}

bool prepareRestore(const QString& folder)
{
    // Version 0 settings give the first restore a Backup.xml that already names the backup folder.
    return QDir().mkpath(restoreBackupFolder(folder)) &&
           writeFileDurably(withTrailingSeparator(folder) + QStringLiteral("Backup.xml"), backupSettings(folder, 0));
}

bool restore(const QString& folder, int version)
{
    const QString backup = restoreBackupFolder(folder);
    // Every file of the version is written to the backup folder before the restore starts. A
    // failed open or a short write returns false before the live folder is touched.
    for (const QString& name : restoredNames()) {
        const QByteArray bytes = restoredContent(folder, name, version);
        QFile file(backup + name);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            return false;
    }
    TUnseenProgress progress;
    TAgreeingTalk talk;
    // The progress view, talk and operations here refuse nothing and show nothing, so only a
    // failure of the restore itself makes restored() false.
    TRestoreWork work(folder, progress, talk, fileCopyOperations());
    work.run();
    return work.restored();
}

bool exchange(const QString& folder)
{
    // Fresh default columns are built on each call. The call has no version, so repeated calls
    // swap the same two categories back and forth.
    TColumn first = defaultColumn(1);
    TColumn second = defaultColumn(2);
    TColumn third = defaultColumn(3);
    TThreeRenameOperations operations;
    // The GUID makes the scratch name new on each call, so a leftover of a killed exchange never
    // collides with the next one's.
    const TSwitchRequest request{folder, withTrailingSeparator(folder) + QStringLiteral("Rename_") +
                                             createGuidString() + QStringLiteral(".tmp"),
                                 kExchangedFirst, kExchangedSecond};
    // Success is the exchanged flag of the result alone.
    return switchCategory(request, {&first, &second, &third}, operations).exchanged;
}

}  // namespace CrashWriters
