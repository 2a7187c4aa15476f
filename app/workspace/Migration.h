#pragma once

#include "OldDatabaseMigration.h"
#include "StorageContext.h"

#include <QByteArray>
#include <QString>

#include <functional>

// Taking over the predecessor's database at start-up: the settings file when
// the window is made, the categories in the first start-up stage. Both talk
// to the user through the program's message seam and can be run again after
// any stop; see OldDatabaseMigration for the file work.
namespace Migration {

// The rich text a field stores for plain text, in the given font at 10 points,
// as the field's own writer makes it.
QByteArray plainTextToFieldRtf(const QString& text, const QString& fontFamily);

// "Config.zq8" into the column, backup, plug-in and user settings files (each
// only where it is missing). Tells the user when the file could not be
// converted completely, and keeps it then. True when an old settings file was found.
bool migrationMode(const QString& dataFolder, TUserTalk& talk);

enum class TCategoriesOutcome {
    NothingToDo,  // no old category waits for its conversion
    Converted,    // the run went through; the final message has been shown
    Stopped,      // the run stopped at a file it named; the program goes on, the next start resumes
    Declined,     // the user refused: the program must end without saving anything
};

// Whether the first start-up stage has old categories to convert.
bool categoriesWaiting(const QString& dataFolder, const QString& fontFamily);

// Asks, converts every old category file that waits and tells the result.
// completeAllMissingFiles runs after the answer yes and before the
// conversion, so that every category and column file exists afterwards.
TCategoriesOutcome migrationModeCategories(const QString& dataFolder, TUserTalk& talk, const QString& fontFamily,
                                           const std::function<void()>& completeAllMissingFiles);

}  // namespace Migration
