#pragma once

#include "OldDatabaseFiles.h"

#include <QString>
#include <QStringList>

#include <array>

// The conversion of the predecessor's database into this program's files,
// without user talk. It can stop at any step and be started again: a new file
// is written before its old file is renamed, a category that holds notes is
// never written over, and an old file whose category already holds exactly its
// conversion only gets renamed. So every old category is converted once.

// The old files of a folder, found by listing it: names are compared without
// regard to letter case, and of two spellings of one name the program's own
// ("NN Site.ZQ8", "Config.zq8") is taken, the other left as it is.
struct TOldDatabaseFiles
{
    std::array<QString, 61> categories;  // by global index 1 to 60: the name as found, "" none
    QString config;                      // "" none
    QStringList otherSpellings;          // left as they are

    bool hasCategories() const;
};
TOldDatabaseFiles findOldDatabaseFiles(const QString& folder);

// The name an old file is kept under: "-deprecated-" + its own name, and a
// number in brackets before the extension when an earlier run took that name.
QString deprecatedFileName(const QString& folder, const QString& ownName);

// True while an old category file is left whose category file is missing,
// empty, or already its conversion (a run stopped before it renamed the old file).
bool needsCategoryMigration(const QString& folder, const TPlainToRtf& plainToRtf);

struct TCategoryMigration
{
    QStringList converted;      // old file names
    QStringList alreadyFilled;  // "NN Site.ZQ8 (CC-NN-Category.nbw)": not written, the old file renamed
    QStringList incomplete;     // converted with what they held; "NN Site.ZQ8: problem; ..."
    QStringList otherSpellings; // left as they are
    QString stoppedAt;          // the old file the run stopped at, "" when it ran through
    QString stopReason;

    bool stopped() const { return !stoppedAt.isEmpty(); }
};
TCategoryMigration migrateOldCategories(const QString& folder, const TPlainToRtf& plainToRtf);

struct TConfigMigration
{
    bool found = false;
    QString fileName;          // as found
    QStringList written;       // settings files the run wrote
    QStringList failed;        // "File: why"; the old file is then kept
    QString keptAs;            // the name the old file now has, "" when it was kept as it is

    bool done() const { return found && failed.isEmpty() && !keptAs.isEmpty(); }
};
// Writes Column1..3.xml, Backup.xml, Plugins.xml and User.xml from
// "Config.zq8", each only when it does not exist, and renames the old file
// only after all of that is written.
TConfigMigration migrateOldConfig(const QString& folder);

namespace MigrationTexts {
QString conversionQuestion();
QString conversionDeclined();
// What the user is told after a run over the old categories.
QString categoriesResult(const TCategoryMigration& run);
// "" when there is nothing to tell.
QString configResult(const TConfigMigration& run);
}  // namespace MigrationTexts
