#pragma once

#include <QString>

// Language and version names that the program and its dialog library compare
// at start-up to make sure they belong to the same build.

constexpr int kLanguageIndex = 1;  // this build speaks English

QString languageNameGerman(int languageIndex);
QString languageNameEnglish(int languageIndex);

QString incompatibleLibraryMessage();

// Empty when the caller's version and language match the library's own (ownVersion,
// ownLanguageIndex); else the message to show. tableLanguage is the English-form
// language name of the library's built-in text table.
QString checkCongruency(const QString& version, const QString& languageGerman, const QString& ownVersion,
                        int ownLanguageIndex, const QString& tableLanguage);
