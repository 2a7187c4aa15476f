#pragma once

#include "LoadSaveReminder.h"

#include <cstdint>

// The functions of System/libfv.so, the whole of its interface. Texts cross as
// NUL-terminated UTF-16 owned by the caller and copied on entry; flags are one
// byte (0 or 1); `window` is the caller's main window (its WId; 0 for none).
// Nothing is handed over for the other side to free, and no failure inside
// the library reaches the caller: a dialog reports its own errors in the
// library's boxes and returns its cancel answer.

#define FV_EXPORT extern "C" __attribute__((visibility("default")))

// Empty when the library belongs to the caller's version and language, else a
// message to show. The text stays valid until the next call.
FV_EXPORT const char16_t* TestCongruency(const char16_t* version, const char16_t* languageGerman);

// The welcome box of a first start: topmost, centred on the primary screen.
FV_EXPORT void ShowWelcome();

FV_EXPORT void ShowAbout(uint8_t stayOnTop, uintptr_t window);

// databaseFolder ends with a separator.
FV_EXPORT void Backup(const char16_t* databaseFolder, const char16_t* fontName, uint8_t stayOnTop, uintptr_t window);

// The configuration dialog opened on startPage (0 Info .. 7 Reminder). The
// answer says what changed; 1 when nothing the program must apply did.
FV_EXPORT uint8_t ConfigIt(const char16_t* databaseFolder, uint8_t startPage, uintptr_t window);

// Print preview of a category (fieldTextFile and fieldTitle empty) or of one
// field whose text is in fieldTextFile.
FV_EXPORT void PrintIt(int32_t previewWidth, int32_t previewHeight, const char16_t* databaseFolder,
                       const char16_t* fieldTextFile, uint8_t categoryNumber, const char16_t* categoryName,
                       uint8_t fieldOnly, const char16_t* fontName, uint8_t stayOnTop, const char16_t* fieldTitle,
                       uintptr_t window);

// Edits a copy of *record. The edited record comes back, or one whose subject
// is "*Cancel*" when the user cancelled.
FV_EXPORT TReminderDataRecord GetDate(uint8_t newAppointment, const char16_t* fontName, uint8_t stayOnTop,
                                      uintptr_t window, const TReminderDataRecord* record);

// Opens a notification window and returns at once; the window stays until the
// user closes it. alarmType is "VORALARM", "ALARM", "REPETITION" or "MISSED".
// location and reserved are accepted and not used.
FV_EXPORT void ShowAlarm(const char16_t* alarmType, const char16_t* subject, const char16_t* dateText,
                         const char16_t* timeText, const char16_t* location, int32_t repeatCount, uint8_t reserved,
                         uint8_t flash, const char16_t* fontName, uintptr_t window);

// The design pickers. Each returns the design the user chose, or `current`
// when the user cancelled.
FV_EXPORT uint8_t GetDesignCategory(uint8_t current, const char16_t* fontName, uint8_t stayOnTop, uintptr_t window);
FV_EXPORT uint8_t GetDesignPage(uint8_t current, const char16_t* fontName, uint8_t stayOnTop, uintptr_t window);
