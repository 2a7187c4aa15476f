/*
 * Wraps every message box of the main program in free functions that forward to the user talk of
 * storageContext(), so whatever talk object the storage context holds receives them all. The load,
 * save and rights error helpers only build their wording, through damagedFileMessage,
 * lockedFileMessage, formatText or English::fileRightsText, and pass it to showError.
 * unexpectedFailureText and saveRetryQuestion return their text instead of showing it, so callers
 * can show it or ask with it themselves.
 */
#include "AppMessages.h"

#include "CongruencySRC.h"
#include "English.h"
#include "FolivoSettings.h"
#include "GeneralHelperLibrary.h"
#include "XMLHelperLibrary.h"

namespace AppMessages {

void showInformation(const QString& text)
{
    storageContext().talk().showInformation(text);
}

void showError(const QString& text)
{
    storageContext().talk().showError(text);
}

TAnswer askQuestion(const QString& text)
{
    return storageContext().talk().askQuestion(text);
}

bool askYesNo(const QString& text)
{
    // Any answer other than TAnswer::Yes, including No or a cancelled box, counts as false.
    return askQuestion(text) == TAnswer::Yes;
}

bool askOkIgnore(const QString& text)
{
    return storageContext().talk().askOkIgnore(text);
}

void showLoadErrorFileDamaged(const QString& fileName)
{
    showError(damagedFileMessage(fileName));
}

void showLoadErrorFileLocked(const QString& fileName)
{
    showError(lockedFileMessage(fileName));
}

void showSaveErrorFileLocked(const QString& fileName)
{
    // formatText puts the file name from the list in place of the %s.
    showError(formatText(QStringLiteral("Save Error! File %s is in use and locked.\r\nSaving to this file is not "
                                        "possible. Find out which progam locks the file and turn it off."),
                         {fileName}));
}

void showFileRightsError(int code, const QString& folder)
{
    // The code and folder go unchanged to English::fileRightsText, with the program's fixed
    // language index choosing the wording.
    showError(English::fileRightsText(code, kLanguageIndex, folder));
}

QString unexpectedFailureText(const QString& routine)
{
    // The routine name leads the text, so the report names where the exception was caught.
    return QStringLiteral("Exception in ") + routine +
           QStringLiteral(": This is - likely - an undiscovered bug!\r\nPlease report the bug to the Folivo team "
                          "at:\r\n") +
           FolivoSettings::supportEmail() + QStringLiteral("    Thank you!");
}

void reportUnexpectedFailure(const QString& routine)
{
    showError(unexpectedFailureText(routine));
}

QString saveRetryQuestion(const QString& fileName)
{
    return formatText(QStringLiteral("Could not save the file %s\r\nThe possible reasons: The file is locked by a "
                                     "different process, the target folder is full or write-protected, a network "
                                     "connection failed.\r\nDo you want to try to save to it again?"),
                      {fileName});
}

}  // namespace AppMessages
