/*
 * Prepares a data folder on its first start: it moves the shipped tutorial categories into place,
 * writes empty files for categories that still have none, and looks for databases that an earlier
 * installation may have left. previousDatabaseCandidates builds the ordered list of folders to
 * look at, and previousDatabaseNotices turns that list into at most one notice per folder. Where a
 * folder holds no database itself, its Backup subfolder is checked instead. The functions share no
 * state and work only from the paths passed in.
 */
#include "workspace/FirstStart.h"

#include "CategoryFile.h"
#include "CodePage1252.h"
#include "FileOperations.h"
#include "GeneralHelperLibrary.h"
#include "LoadSaveColumn.h"
#include "OldDatabaseMigration.h"
#include "StorageContext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace FirstStart {

void copyTutorialFiles(const QString& dataFolder)
{
    const QString folder = withTrailingSeparator(dataFolder);
    const QString tutorial = folder + QStringLiteral("Tutorial/");
    // An old file in any spelling: its category is converted, and a tutorial
    // there would be a filled category the conversion must not write over.
    const TOldDatabaseFiles old = findOldDatabaseFiles(folder);
    // Only the first category of rows 1 to 3 is covered. old.categories is indexed by the row
    // itself.
    for (int row = 1; row <= 3; ++row) {
        const QString category = categoryFileName(1, row);
        // In Tutorial/ the shipped file carries a 't' before the category's own file name.
        const QString shipped = tutorial + u't' + category;
        const QString intermediate = tutorial + category;
        // A row is skipped when its category file already exists, when an old database file for
        // that row will be converted there, or when nothing was shipped for it.
        if (QFileInfo::exists(folder + category) || !old.categories[size_t(row)].isEmpty() ||
            !QFileInfo::exists(shipped))
            continue;
        // The shipped file is made writable before it is moved.
        setFileReadOnly(shipped, false);
        // The move is done in two renames: first inside Tutorial/ to drop the prefix, then into
        // the data folder. If the first rename fails, the row is left as it was.
        if (!storageContext().renameFile(shipped, intermediate))
            continue;
        // If this rename fails, the file stays in Tutorial/ under its plain name, so the rmdir
        // below leaves the folder.
        storageContext().renameFile(intermediate, folder + category);
    }
    QDir().rmdir(tutorial);  // only succeeds when empty
}

bool completeMissingCategoryFiles(const QString& dataFolder)
{
    const QString folder = withTrailingSeparator(dataFolder);
    // All the missing categories get the same bytes, built once.
    const QByteArray emptyCategory = CodePage1252::joinLines(emptyCategoryFileLines(true));
    for (int index = 1; index <= kCategoryCount; ++index) {
        const QString file = folder + getCategoryFilenameFromIndex1to60(index);
        // Never over a file another instance has just written.
        if (createFileExclusively(file, emptyCategory) == TCreateResult::Failed)
            return false;
    }
    // Reached only when no index failed.
    syncFolder(folder);
    return true;
}

QStringList previousDatabaseCandidates(const QString& dataFolder, const QString& homeFolder)
{
    const QString home = withTrailingSeparator(homeFolder);
    const QStringList folivoGroup{QStringLiteral("/opt/Folivo/"), home + QStringLiteral("Folivo/")};
    const QString programFilesZq8 = QStringLiteral("/opt/ZQ8/");
    const QStringList zq8Group{programFilesZq8, home + QStringLiteral("ZQ8/")};

    QStringList candidates;
    for (const QStringList* group : {&folivoGroup, &zq8Group}) {
        for (int i = 0; i < group->size(); ++i) {
            // This skips an entry equal to its group's first. For example, with homeFolder "/opt",
            // home + "Folivo/" gives "/opt/Folivo/" and is listed only once.
            if (i > 0 && (*group)[i] == group->first())
                continue;
            candidates << (*group)[i];
        }
    }
    QDir parent(QFileInfo(QDir::cleanPath(dataFolder)).absolutePath());
    // This is a ZQ8 folder next to the data folder. For example, dataFolder "/data/Folivo" has the
    // parent "/data" and gives "/data/ZQ8/".
    const QString besideDataFolder = withTrailingSeparator(QDir::cleanPath(parent.absolutePath())) + QStringLiteral("ZQ8/");
    if (besideDataFolder != programFilesZq8)
        candidates << besideDataFolder;
    return candidates;
}

namespace {

bool sameFolder(const QString& a, const QString& b)
{
    // Both paths are made absolute, cleaned and ended with a separator, then compared without
    // case. So "a/b" and "A/b/" count as the same folder.
    return QString::compare(withTrailingSeparator(QDir::cleanPath(QFileInfo(a).absoluteFilePath())),
                            withTrailingSeparator(QDir::cleanPath(QFileInfo(b).absoluteFilePath())),
                            Qt::CaseInsensitive) == 0;
}

bool holdsDatabase(const QString& folder)
{
    // folder must end with a separator, because the file names are appended directly.
    return QFileInfo::exists(folder + QStringLiteral("01-01-Category.nbw")) ||
           QFileInfo::exists(folder + QStringLiteral("01 Site.ZQ8"));
}

QString notice(const QString& folder)
{
    return formatText(QStringLiteral("Attention! Folivo detected a database of a previous installation in %s\r\nThis "
                                     "database will not be imported automatically, but you can restore it if you "
                                     "need it with the Restore Facillity (in the Configuraration -> Backup)."),
                      {folder});
}

}  // namespace

QStringList previousDatabaseNotices(const QString& dataFolder, const QStringList& candidates)
{
    QStringList notices;
    for (const QString& candidate : candidates) {
        // The current data folder is never reported as a previous installation.
        if (!QFileInfo(candidate).isDir() || sameFolder(candidate, dataFolder))
            continue;
        if (holdsDatabase(candidate)) {
            notices << notice(candidate);
            // A folder holding a database gives its notice, and its Backup is not looked at.
            continue;
        }
        const QString backup = candidate + QStringLiteral("Backup/");
        if (QFileInfo(backup).isDir() && !sameFolder(backup, dataFolder) && holdsDatabase(backup))
            notices << notice(backup);
    }
    return notices;
}

}  // namespace FirstStart
