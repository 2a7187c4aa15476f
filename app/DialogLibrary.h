#pragma once

#include "LoadSaveReminder.h"

#include <QString>

#include <optional>

class QWidget;

// The main program reaches System/libfv.so only through this facade, so tests
// of the program can script what the dialogs answer. `window` is the caller's
// main window; it picks the monitor the dialog opens on.
class TDialogLibrary
{
public:
    virtual ~TDialogLibrary() = default;
    // The library's answer, or nothing when the call failed.
    virtual std::optional<QString> TestCongruency(const QString& version, const QString& languageGerman);
    virtual void ShowWelcome();
    virtual void ShowAbout(bool stayOnTop, QWidget* window);
    virtual void Backup(const QString& databaseFolder, const QString& font, bool stayOnTop, QWidget* window);
    // What the configuration dialog changed (1 when nothing the program must apply).
    virtual int ConfigIt(const QString& databaseFolder, int startPage, QWidget* window);
    virtual void PrintIt(int previewWidth, int previewHeight, const QString& databaseFolder,
                         const QString& fieldTextFile, int categoryNumber, const QString& categoryName,
                         bool fieldOnly, const QString& font, bool stayOnTop, const QString& fieldTitle,
                         QWidget* window);
    // The edited appointment; its subject is "*Cancel*" when the user cancelled.
    virtual TReminderDataRecord GetDate(bool newAppointment, const QString& font, bool stayOnTop, QWidget* window,
                                        const TReminderDataRecord& record);
    // Returns at once; the alarm window stays until the user closes it.
    virtual void ShowAlarm(const QString& alarmType, const QString& subject, const QString& dateText,
                           const QString& timeText, const QString& location, int repeatCount, bool flash,
                           const QString& font, QWidget* window);
    // The design the user picked (the current one after Cancel), or nothing
    // when the design number cannot cross the boundary.
    virtual std::optional<int> GetDesignCategory(int current, const QString& font, bool stayOnTop, QWidget* window);
    virtual std::optional<int> GetDesignPage(int current, const QString& font, bool stayOnTop, QWidget* window);
};
