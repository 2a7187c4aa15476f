/*
 * Wraps each call into the dialog library. callLowered takes the window out of the stay-on-top
 * band for the call and, through a destructor, puts it back even if the call throws. callWithSaves
 * disables the starting button, ends field editing, saves what the dialog may read, and shows the
 * busy cursor around the lowered call. ConfigIt then turns the dialog's answer into reaction flags
 * and either restarts or hands the flags to a hook.
 */
#include "shell/DialogCalls.h"

#include "StorageContext.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace {

void setStaysOnTop(QWidget& window, bool onTop)
{
    // Through the window handle: the widget's own flag change would hide and re-create a shown window.
    if (QWindow* handle = window.windowHandle())
        handle->setFlag(Qt::WindowStaysOnTopHint, onTop);
    else
        window.setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
}

// Whatever happens during the call, the button comes back and the cursor is the normal one again.
class TButtonAndCursor
{
public:
    // The button is held in a QPointer, so the destructor skips it if it was deleted during the
    // call. m_repaint is kept by reference, so the function object must outlive the guard.
    TButtonAndCursor(QAbstractButton* button, const std::function<void()>& repaintToolBar)
        : m_button(button), m_repaint(repaintToolBar)
    {
        if (m_button)
            m_button->setEnabled(false);
        if (m_repaint)
            m_repaint();
    }
    // The cursor is reset only if showBusy is still in effect.
    ~TButtonAndCursor()
    {
        if (m_busy)
            storageContext().setBusyCursor(false);
        if (m_button)
            m_button->setEnabled(true);
        if (m_repaint)
            m_repaint();
    }
    TButtonAndCursor(const TButtonAndCursor&) = delete;
    TButtonAndCursor& operator=(const TButtonAndCursor&) = delete;

    void showBusy()
    {
        storageContext().setBusyCursor(true);
        m_busy = true;
    }
    // Clearing m_busy stops the destructor from resetting the cursor a second time.
    void showNormal()
    {
        if (m_busy)
            storageContext().setBusyCursor(false);
        m_busy = false;
    }

private:
    QPointer<QAbstractButton> m_button;
    const std::function<void()>& m_repaint;
    bool m_busy = false;
};

}  // namespace

void turnStayOnTopIfActive_Off(QWidget& window, bool stayOnTop)
{
    if (stayOnTop)
        setStaysOnTop(window, false);
}

void turnStayOnTopIfActive_On(QWidget& window, bool stayOnTop)
{
    if (stayOnTop)
        setStaysOnTop(window, true);
}

// Answers 2 and 3 restart, and other known answers give sets of reload flags; for example, 9 gives
// ReloadReminderConfig and RefreshReminderList.
TConfigReactions configItReactions(int answer)
{
    using R = TConfigReaction;
    switch (answer) {
    case 2:
    case 3:
        return R::Restart;
    case 5:
        return R::ReloadCalendar | R::ReloadReminderConfig | R::ReloadUser | R::ApplyConfiguration | R::ApplyLayout |
               R::RescaleFonts | R::RebuildColumns | R::RewrapTextFields;
    case 6:
        return R::ReloadUser | R::ApplyConfiguration | R::RebuildColumns;
    case 7:
        return R::ReloadUser | R::ApplyLayout | R::RebuildColumns | R::RewrapTextFields;
    case 8:
        return R::ReloadCalendar;
    case 9:
        return R::ReloadReminderConfig | R::RefreshReminderList;
    case 10:
        return R::ReloadUser | R::ApplyConfiguration | R::ApplyLayout | R::RescaleFonts | R::RebuildColumns;
    default:
        return {};  // 1: cancelled or nothing to apply; unknown answers change nothing either
    }
}

TDialogCalls::TDialogCalls(TDialogLibrary& library, QWidget& mainWindow, TRunState& state, QString dataFolder,
                           TDialogCallHooks hooks)
    : m_library(library), m_window(mainWindow), m_state(state), m_dataFolder(std::move(dataFolder)),
      m_hooks(std::move(hooks))
{
}

bool TDialogCalls::stayOnTop() const
{
    // An empty hook counts as the setting being off.
    return m_hooks.stayOnTop && m_hooks.stayOnTop();
}

QString TDialogCalls::fontName() const
{
    return m_hooks.fontName ? m_hooks.fontName() : QString();
}

void TDialogCalls::run(const std::function<void()>& hook)
{
    if (hook)
        hook();
}

template <class Call>
void TDialogCalls::callLowered(Call&& call)
{
    // The setting is read once, so the window is raised with the same value it was lowered with,
    // even if the setting changes during the dialog.
    const bool onTop = stayOnTop();
    turnStayOnTopIfActive_Off(m_window, onTop);
    struct TRaiseAgain
    {
        QWidget& window;
        bool onTop;
        ~TRaiseAgain() { turnStayOnTopIfActive_On(window, onTop); }
    } raiseAgain{m_window, onTop};
    call();
}

template <class Call>
void TDialogCalls::callWithSaves(TSaves saves, QAbstractButton* startedBy, bool completeMissingFiles, Call&& call)
{
    TButtonAndCursor guard(startedBy, m_hooks.repaintToolBar);
    run(m_hooks.endFreeformAndMaximisedField);
    run(m_hooks.saveCategory);
    // The category is always saved. User and reminder data are saved for backup and configuration,
    // and the calendar only for configuration.
    if (saves != TSaves::CategoryOnly) {
        run(m_hooks.saveUserData);
        run(m_hooks.saveReminderData);
    }
    if (saves == TSaves::ForConfiguration)
        run(m_hooks.saveCalendar);
    // The busy cursor appears only after the saves, for the time the dialog runs.
    guard.showBusy();
    callLowered([&] {
        // The backup must find all sixty category files and the three column files.
        if (completeMissingFiles)
            run(m_hooks.completeAllMissingFiles);
        call();
    });
    guard.showNormal();
}

void TDialogCalls::ShowAbout()
{
    callLowered([&] { m_library.ShowAbout(stayOnTop(), &m_window); });
}

void TDialogCalls::Backup(QAbstractButton* startedBy)
{
    callWithSaves(TSaves::ForBackup, startedBy, true,
                  [&] { m_library.Backup(m_dataFolder, fontName(), stayOnTop(), &m_window); });
}

int TDialogCalls::ConfigIt(int startPage, QAbstractButton* startedBy)
{
    // If the call does not set an answer, it stays 1, which yields no reactions.
    int answer = 1;
    callWithSaves(TSaves::ForConfiguration, startedBy, false,
                  [&] { answer = m_library.ConfigIt(m_dataFolder, startPage, &m_window); });
    // The dialog may have changed the data folder's files: look for missing ones again next time.
    m_state.missingFilesCompleted = false;
    run(m_hooks.afterConfigIt);
    const TConfigReactions reactions = configItReactions(answer);
    // A restart takes precedence, and the other flags are then not applied.
    if (reactions.testFlag(TConfigReaction::Restart)) {
        m_state.restart = true;
        run(m_hooks.restart);
    } else if (reactions && m_hooks.applyConfigReactions) {
        m_hooks.applyConfigReactions(reactions);
    }
    return answer;
}

void TDialogCalls::PrintCategory(int previewWidth, int previewHeight, int categoryNumber,
                                 const QString& categoryName, QAbstractButton* startedBy)
{
    callWithSaves(TSaves::CategoryOnly, startedBy, false, [&] {
        m_library.PrintIt(previewWidth, previewHeight, m_dataFolder, QString(), categoryNumber, categoryName, false,
                          fontName(), stayOnTop(), QString(), &m_window);
    });
}

std::optional<int> TDialogCalls::GetDesignPage(int current)
{
    std::optional<int> chosen;
    callLowered([&] { chosen = m_library.GetDesignPage(current, fontName(), stayOnTop(), &m_window); });
    return chosen;
}

std::optional<int> TDialogCalls::GetDesignCategory(int current)
{
    std::optional<int> chosen;
    callLowered([&] { chosen = m_library.GetDesignCategory(current, fontName(), stayOnTop(), &m_window); });
    return chosen;
}

// Runs without lowering the window or saving anything first.
TReminderDataRecord TDialogCalls::GetDate(bool newAppointment, const TReminderDataRecord& record)
{
    return m_library.GetDate(newAppointment, fontName(), stayOnTop(), &m_window, record);
}

void TDialogCalls::ShowAlarm(const QString& alarmType, const QString& subject, const QString& dateText,
                             const QString& timeText, const QString& location, int repeatCount)
{
    // The alarm window flashes until the user turns to it.
    m_library.ShowAlarm(alarmType, subject, dateText, timeText, location, repeatCount, true, fontName(), &m_window);
}
