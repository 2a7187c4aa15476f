/*
 * Connects the old-database conversion to the user. Plain text is turned into a field's rich text,
 * and the settings and category conversions are run, with their results shown through TUserTalk.
 * migrationModeCategories checks for work, asks the user, fills in missing files and then
 * converts, in that order.
 */
#include "workspace/Migration.h"

#include "Rtf.h"

#include <QFont>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

namespace Migration {

QByteArray plainTextToFieldRtf(const QString& text, const QString& fontFamily)
{
    // An empty family falls back to Arial.
    const QString family = fontFamily.isEmpty() ? QStringLiteral("Arial") : fontFamily;
    QTextDocument document;
    document.setDefaultFont(QFont(family, 10));
    document.setPlainText(text);
    // The text's own format, so the bytes do not depend on the fonts of the machine.
    QTextCharFormat format;
    format.setFontFamilies(QStringList{family});
    format.setFontPointSize(10);
    QTextCursor all(&document);
    all.select(QTextCursor::Document);
    // The explicit format is merged over the whole text, so every character carries the family and
    // the 10-point size.
    all.mergeCharFormat(format);
    return Rtf::writeRtf(document);
}

bool migrationMode(const QString& dataFolder, TUserTalk& talk)
{
    const TConfigMigration run = migrateOldConfig(dataFolder);
    const QString message = MigrationTexts::configResult(run);
    // An empty message means there is nothing to tell the user.
    if (!message.isEmpty())
        talk.showError(message);
    // The result reports only whether an old file was found, not whether the conversion succeeded.
    return run.found;
}

bool categoriesWaiting(const QString& dataFolder, const QString& fontFamily)
{
    return needsCategoryMigration(dataFolder,
                                  [&fontFamily](const QString& text) { return plainTextToFieldRtf(text, fontFamily); });
}

TCategoriesOutcome migrationModeCategories(const QString& dataFolder, TUserTalk& talk, const QString& fontFamily,
                                           const std::function<void()>& completeAllMissingFiles)
{
    // Returns before asking anything, so the user is never asked when nothing waits.
    if (!categoriesWaiting(dataFolder, fontFamily))
        return TCategoriesOutcome::NothingToDo;
    if (!talk.askYesNo(MigrationTexts::conversionQuestion())) {
        talk.showInformation(MigrationTexts::conversionDeclined());
        return TCategoriesOutcome::Declined;
    }
    // The callback is optional, and an empty one is skipped.
    if (completeAllMissingFiles)
        completeAllMissingFiles();
    const TCategoryMigration run = migrateOldCategories(
        dataFolder, [&fontFamily](const QString& text) { return plainTextToFieldRtf(text, fontFamily); });
    const QString message = MigrationTexts::categoriesResult(run);
    // The same result text is shown as an error when the run stopped, and as information
    // otherwise.
    if (run.stopped()) {
        talk.showError(message);
        return TCategoriesOutcome::Stopped;
    }
    talk.showInformation(message);
    return TCategoriesOutcome::Converted;
}

}  // namespace Migration
