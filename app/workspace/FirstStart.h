#pragma once

#include <QString>
#include <QStringList>

// Work of the very first start in a program folder.
namespace FirstStart {

// Moves the shipped tutorial categories from Tutorial/ into place, unless a
// category file or an old database file is already there; removes Tutorial/
// when it ends up empty. Errors are ignored.
void copyTutorialFiles(const QString& dataFolder);

// Writes the empty-category file for each of the 60 categories that has no
// file yet. False when a file could not be written.
bool completeMissingCategoryFiles(const QString& dataFolder);

// Folders where an earlier installation may have left a database, in the order they are checked.
QStringList previousDatabaseCandidates(const QString& dataFolder, const QString& homeFolder);
// The notices to show, one per folder found holding a database.
QStringList previousDatabaseNotices(const QString& dataFolder, const QStringList& candidates);

}  // namespace FirstStart
