#pragma once

#include "DialogLibrary.h"
#include "RunState.h"

#include <QFlags>
#include <QString>

#include <functional>
#include <optional>

class QAbstractButton;
class QWidget;

// How the main window calls the dialog library: it steps out of the topmost
// band while a dialog is open, saves what a dialog may read, shows the busy
// cursor while it waits and re-enables the tool button that started the call.

// With the stay-on-top setting on, the window leaves the topmost band
// (Off) and comes back into it (On); without it they do nothing.
void turnStayOnTopIfActive_Off(QWidget& window, bool stayOnTop);
void turnStayOnTopIfActive_On(QWidget& window, bool stayOnTop);

// What the program does after the configuration dialog, by its answer.
enum class TConfigReaction {
    Restart = 0x1,               // a restore or a setting that needs a new start; nothing is saved on the way out
    ReloadCalendar = 0x2,        // Calendar.xml, then the calendar panel's layout
    ReloadReminderConfig = 0x4,  // ReminderConfig.xml
    RefreshReminderList = 0x8,
    ReloadUser = 0x10,           // User.xml
    ApplyConfiguration = 0x20,
    ApplyLayout = 0x40,
    RescaleFonts = 0x80,
    RebuildColumns = 0x100,
    RewrapTextFields = 0x200,
};
Q_DECLARE_FLAGS(TConfigReactions, TConfigReaction)
Q_DECLARE_OPERATORS_FOR_FLAGS(TConfigReactions)

TConfigReactions configItReactions(int answer);

// What the calls need of the main window; a hook left empty does nothing.
struct TDialogCallHooks
{
    std::function<bool()> stayOnTop;  // the user's stay-on-top setting
    std::function<QString()> fontName;
    std::function<void()> repaintToolBar;
    std::function<void()> endFreeformAndMaximisedField;
    std::function<void()> saveCategory;
    std::function<void()> saveUserData;
    std::function<void()> saveReminderData;
    std::function<void()> saveCalendar;
    std::function<void()> completeAllMissingFiles;
    // After every configuration call: rebuild the plug-in menu with new pictures
    // and re-enable the configuration and skin tool buttons.
    std::function<void()> afterConfigIt;
    std::function<void(TConfigReactions)> applyConfigReactions;
    std::function<void()> restart;
};

class TDialogCalls
{
public:
    TDialogCalls(TDialogLibrary& library, QWidget& mainWindow, TRunState& state, QString dataFolder,
                 TDialogCallHooks hooks);
    const TDialogCallHooks& hooks() const { return m_hooks; }

    void ShowAbout();
    // startedBy is the tool button the user pressed, or null (menu, key).
    void Backup(QAbstractButton* startedBy);
    // The library's answer, after the program has acted on it.
    int ConfigIt(int startPage, QAbstractButton* startedBy);
    // The print preview of a category.
    void PrintCategory(int previewWidth, int previewHeight, int categoryNumber, const QString& categoryName,
                       QAbstractButton* startedBy);
    std::optional<int> GetDesignPage(int current);
    std::optional<int> GetDesignCategory(int current);
    TReminderDataRecord GetDate(bool newAppointment, const TReminderDataRecord& record);
    void ShowAlarm(const QString& alarmType, const QString& subject, const QString& dateText, const QString& timeText,
                   const QString& location, int repeatCount);

private:
    enum class TSaves { CategoryOnly, ForBackup, ForConfiguration };
    template <class Call>
    void callLowered(Call&& call);
    template <class Call>
    void callWithSaves(TSaves saves, QAbstractButton* startedBy, bool completeMissingFiles, Call&& call);
    bool stayOnTop() const;
    QString fontName() const;
    static void run(const std::function<void()>& hook);

    TDialogLibrary& m_library;
    QWidget& m_window;
    TRunState& m_state;
    QString m_dataFolder;
    TDialogCallHooks m_hooks;
};
