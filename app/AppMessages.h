#pragma once

#include "StorageContext.h"

#include <QString>

// How every part of the main program talks to the user. All boxes go through
// the user talk of the storage context, so tests can script them.
namespace AppMessages {

void showInformation(const QString& text);
void showError(const QString& text);
TAnswer askQuestion(const QString& text);
bool askYesNo(const QString& text);
// OK and Ignore; true when the user chose Ignore.
bool askOkIgnore(const QString& text);

void showLoadErrorFileDamaged(const QString& fileName);
void showLoadErrorFileLocked(const QString& fileName);
void showSaveErrorFileLocked(const QString& fileName);
void showFileRightsError(int code, const QString& folder);
QString unexpectedFailureText(const QString& routine);
void reportUnexpectedFailure(const QString& routine);
QString saveRetryQuestion(const QString& fileName);

}  // namespace AppMessages
