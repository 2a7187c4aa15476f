/*
 * Checks how TDialogCalls wraps each library dialog: what it saves before the call, whether the
 * main window leaves the stay-on-top band, whether the pressed button is disabled and the busy
 * cursor shown, and that all of this is undone afterwards, even when the dialog throws. A
 * recording library and recording hooks append to one shared list, so each test compares the full
 * order of hook steps and library calls with an expected list. Each library call also records the
 * window's state at that moment. The configuration rows check which answers restart the program
 * and which reactions are applied.
 */
#include "TestContext.h"
#include "shell/DialogCalls.h"

#include <QTest>
#include <QToolButton>
#include <QWidget>
#include <QWindow>

#include <stdexcept>

// Registered so the configuration rows can carry reaction sets in a data column.
Q_DECLARE_METATYPE(TConfigReactions)

namespace {

// Records every step of a call in one list, the library's call among them,
// with what the user would see at that moment.
class TRecordingLibrary : public TDialogLibrary
{
public:
    // Keeps references to the fixture's list, window, button and context. The fixture owns all of
    // them and declares them before the library, so they outlive it.
    TRecordingLibrary(QStringList& steps, QWidget& window, QAbstractButton& button, TTestContext& context)
        : m_steps(steps), m_window(window), m_button(button), m_context(context)
    {
    }

    void ShowAbout(bool stayOnTop, QWidget* window) override
    {
        // Every override notes its call with the arguments in order. bool arguments print as 1 or
        // 0 through arg, which the expected strings rely on.
        note(QStringLiteral("ShowAbout(%1)").arg(stayOnTop), window);
    }
    void Backup(const QString& folder, const QString& font, bool stayOnTop, QWidget* window) override
    {
        note(QStringLiteral("Backup(%1,%2,%3)").arg(folder, font).arg(stayOnTop), window);
        // The throw comes after the note, so the call is still recorded and
        // failedCallRestoresTheWindow can check what is restored after an exception.
        if (failInside)
            throw std::runtime_error("dialog broke");
    }
    int ConfigIt(const QString& folder, int startPage, QWidget* window) override
    {
        note(QStringLiteral("ConfigIt(%1,%2)").arg(folder).arg(startPage), window);
        return configAnswer;
    }
    void PrintIt(int width, int height, const QString& folder, const QString& fieldFile, int category,
                 const QString& name, bool fieldOnly, const QString& font, bool stayOnTop, const QString& title,
                 QWidget* window) override
    {
        // The field file and the title print in brackets, so empty strings still show as [] in the
        // expected text.
        note(QStringLiteral("PrintIt(%1,%2,%3,[%4],%5,%6,%7,%8,%9,[%10])")
                 .arg(width)
                 .arg(height)
                 .arg(folder, fieldFile)
                 .arg(category)
                 .arg(name)
                 .arg(fieldOnly)
                 .arg(font)
                 .arg(stayOnTop)
                 .arg(title),
             window);
    }
    std::optional<int> GetDesignPage(int current, const QString& font, bool stayOnTop, QWidget* window) override
    {
        note(QStringLiteral("GetDesignPage(%1,%2,%3)").arg(current).arg(font).arg(stayOnTop), window);
        // Fixed answers, which pickersAndAboutOnlyStepOutOfTheTopmostBand compares against the
        // values TDialogCalls passes back.
        return 9;
    }
    std::optional<int> GetDesignCategory(int current, const QString& font, bool stayOnTop, QWidget* window) override
    {
        note(QStringLiteral("GetDesignCategory(%1,%2,%3)").arg(current).arg(font).arg(stayOnTop), window);
        return 3;
    }
    TReminderDataRecord GetDate(bool isNew, const QString& font, bool stayOnTop, QWidget* window,
                                const TReminderDataRecord& record) override
    {
        note(QStringLiteral("GetDate(%1,%2,%3,%4)").arg(isNew).arg(font).arg(stayOnTop).arg(record.reminderSubject.toString()),
             window);
        // Returns a copy with a new subject, so the test can tell that the caller handed back the
        // library's record and not its own.
        TReminderDataRecord edited = record;
        edited.reminderSubject = QStringLiteral("edited");
        return edited;
    }
    void ShowAlarm(const QString& type, const QString& subject, const QString& date, const QString& time,
                   const QString& location, int count, bool flash, const QString& font, QWidget* window) override
    {
        note(QStringLiteral("ShowAlarm(%1,%2,%3,%4,%5,%6,%7,%8)")
                 .arg(type, subject, date, time, location)
                 .arg(count)
                 .arg(flash)
                 .arg(font),
             window);
    }

    // Answer returned by ConfigIt. configurationAnswers sets it for each row.
    int configAnswer = 1;
    bool failInside = false;

private:
    void note(const QString& call, QWidget* window)
    {
        QStringList seen;
        const QWindow* handle = m_window.windowHandle();
        // The topmost flag is read from the native window when one exists, otherwise from the
        // widget flags. The cursor counts as busy only if the last recorded change was true, so an
        // empty list reads as normal.
        const bool onTop = handle ? handle->flags().testFlag(Qt::WindowStaysOnTopHint)
                                  : m_window.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        seen << (onTop ? "topmost" : "lowered");
        seen << (m_button.isEnabled() ? "button on" : "button off");
        const bool busy = !m_context.busyChanges.isEmpty() && m_context.busyChanges.last();
        seen << (busy ? "busy" : "normal cursor");
        // "main window" means that the library got the test window as parent.
        seen << (window == &m_window ? "main window" : "other window");
        m_steps << call + " [" + seen.join(", ") + "]";
    }

    QStringList& m_steps;
    QWidget& m_window;
    QAbstractButton& m_button;
    TTestContext& m_context;
};

}  // namespace

class DialogCallsTest : public QObject
{
    Q_OBJECT

    TTestContext m_context;
    // Receives the restart and missingFilesCompleted flags that configurationAnswers checks.
    TRunState m_state;
    QStringList m_steps;
    QWidget m_window;
    QToolButton* m_button = nullptr;
    std::unique_ptr<TRecordingLibrary> m_library;
    std::unique_ptr<TDialogCalls> m_calls;
    // Answer of the stayOnTop hook. One test turns it off to check that the window is then left
    // alone.
    bool m_stayOnTop = true;
    // Last reaction set passed to applyConfigReactions, reset in init.
    TConfigReactions m_applied;

    TDialogCallHooks recordingHooks()
    {
        TDialogCallHooks hooks;
        // step builds a hook that appends a fixed name. The inner lambda keeps only the pointer,
        // so only string literals are passed to it.
        const auto step = [this](const char* name) { return [this, name]() { m_steps << QString::fromLatin1(name); }; };
        hooks.stayOnTop = [this]() { return m_stayOnTop; };
        hooks.fontName = []() { return QStringLiteral("DejaVu Sans"); };
        hooks.repaintToolBar = step("repaint tool bar");
        hooks.endFreeformAndMaximisedField = step("end freeform and maximised field");
        hooks.saveCategory = step("save category");
        hooks.saveUserData = step("save User.xml");
        hooks.saveReminderData = step("save ReminderData.xml");
        hooks.saveCalendar = step("save Calendar.xml");
        hooks.completeAllMissingFiles = [this]() {
            // Records the band at the moment the missing files are completed. The window is shown
            // in initTestCase, so the handle exists here.
            const QWindow* handle = m_window.windowHandle();
            m_steps << QStringLiteral("complete missing files [%1]")
                           .arg(handle->flags().testFlag(Qt::WindowStaysOnTopHint) ? "topmost" : "lowered");
        };
        hooks.afterConfigIt = step("after configuration");
        hooks.applyConfigReactions = [this](TConfigReactions reactions) {
            m_applied = reactions;
            m_steps << QStringLiteral("apply");
        };
        hooks.restart = step("restart");
        return hooks;
    }

    // Reads the native flags. Tests call it after a dialog to confirm that the band was restored.
    bool windowOnTop() const { return m_window.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint); }

private Q_SLOTS:
    void initTestCase()
    {
        // Making the button a child means the window owns it and deletes it.
        m_button = new QToolButton(&m_window);
        m_window.setWindowFlag(Qt::WindowStaysOnTopHint, true);
        m_window.show();
        // Waiting for exposure makes sure windowHandle exists before flags are set on it.
        QVERIFY(QTest::qWaitForWindowExposed(&m_window));
    }

    void init()
    {
        m_steps.clear();
        m_context.busyChanges.clear();
        m_state = TRunState();
        m_applied = {};
        m_stayOnTop = true;
        // The flag is set again on the native window because a test may clear it. A new library
        // and TDialogCalls for each test use /db/ as the folder, which shows up in the Backup,
        // ConfigIt and PrintIt notes.
        m_window.windowHandle()->setFlag(Qt::WindowStaysOnTopHint, true);
        m_library = std::make_unique<TRecordingLibrary>(m_steps, m_window, *m_button, m_context);
        m_calls = std::make_unique<TDialogCalls>(*m_library, m_window, m_state, QStringLiteral("/db/"),
                                                 recordingHooks());
    }

    void backupSavesLowersAndCompletesFilesFirst()
    {
        // The library sees the window lowered, the button off and the cursor busy. Afterwards the
        // window is topmost again, the button is enabled and the cursor went busy exactly once.
        // Calendar.xml is not saved for a backup.
        m_calls->Backup(m_button);
        const QStringList expected{
            "repaint tool bar",
            "end freeform and maximised field",
            "save category",
            "save User.xml",
            "save ReminderData.xml",
            "complete missing files [lowered]",
            "Backup(/db/,DejaVu Sans,1) [lowered, button off, busy, main window]",
            "repaint tool bar",
        };
        QCOMPARE(m_steps, expected);
        QVERIFY(windowOnTop());
        QVERIFY(m_button->isEnabled());
        QCOMPARE(m_context.busyChanges, (QList<bool>{true, false}));
    }

    void configurationAlsoSavesTheCalendar()
    {
        // Unlike backup, this also saves Calendar.xml, does not complete missing files, and calls
        // afterConfigIt after the final repaint.
        m_calls->ConfigIt(5, m_button);
        const QStringList expected{
            "repaint tool bar",
            "end freeform and maximised field",
            "save category",
            "save User.xml",
            "save ReminderData.xml",
            "save Calendar.xml",
            "ConfigIt(/db/,5) [lowered, button off, busy, main window]",
            "repaint tool bar",
            "after configuration",
        };
        QCOMPARE(m_steps, expected);
        QVERIFY(windowOnTop());
        QVERIFY(m_button->isEnabled());
    }

    void printPreviewSavesOnlyTheCategory()
    {
        // With no button passed, the note shows the test button still on. Only the category is
        // saved before the preview.
        m_calls->PrintCategory(900, 700, 23, QStringLiteral("Ideas"), nullptr);
        const QStringList expected{
            "repaint tool bar",
            "end freeform and maximised field",
            "save category",
            "PrintIt(900,700,/db/,[],23,Ideas,0,DejaVu Sans,1,[]) [lowered, button on, busy, main window]",
            "repaint tool bar",
        };
        QCOMPARE(m_steps, expected);
        QCOMPARE(m_context.busyChanges, (QList<bool>{true, false}));
    }

    void pickersAndAboutOnlyStepOutOfTheTopmostBand()
    {
        // Pickers and About lower the window but save nothing, leave the button on and keep the
        // normal cursor.
        QCOMPARE(m_calls->GetDesignPage(4), std::optional<int>(9));
        QCOMPARE(m_calls->GetDesignCategory(2), std::optional<int>(3));
        m_calls->ShowAbout();
        const QStringList expected{
            "GetDesignPage(4,DejaVu Sans,1) [lowered, button on, normal cursor, main window]",
            "GetDesignCategory(2,DejaVu Sans,1) [lowered, button on, normal cursor, main window]",
            "ShowAbout(1) [lowered, button on, normal cursor, main window]",
        };
        QCOMPARE(m_steps, expected);
        QVERIFY(windowOnTop());
    }

    void withoutStayOnTopTheWindowIsLeftAsItIs()
    {
        // Both the hook answer and the real flag are off. The library sees stayOnTop as 0, and the
        // window is not raised into the band afterwards.
        m_stayOnTop = false;
        m_window.windowHandle()->setFlag(Qt::WindowStaysOnTopHint, false);
        m_calls->GetDesignPage(4);
        QCOMPARE(m_steps, QStringList{"GetDesignPage(4,DejaVu Sans,0) [lowered, button on, normal cursor, main window]"});
        QVERIFY(!windowOnTop());
    }

    void dateEditorAndAlarmGoStraightThrough()
    {
        TReminderDataRecord record;
        record.reminderSubject = QStringLiteral("Dentist");
        // The date editor and the alarm run with the window still topmost. The alarm's flash
        // argument prints as 1 although only six arguments are passed.
        const TReminderDataRecord edited = m_calls->GetDate(true, record);
        QCOMPARE(edited.reminderSubject.toString(), QStringLiteral("edited"));
        m_calls->ShowAlarm("MISSED", "Dentist", "today", "09:30", "at work", 0);
        const QStringList expected{
            "GetDate(1,DejaVu Sans,1,Dentist) [topmost, button on, normal cursor, main window]",
            "ShowAlarm(MISSED,Dentist,today,09:30,at work,0,1,DejaVu Sans) [topmost, button on, normal cursor, main "
            "window]",
        };
        QCOMPARE(m_steps, expected);
    }

    // A failure that reaches the program still leaves the button, the cursor
    // and the topmost band as they were.
    void failedCallRestoresTheWindow()
    {
        m_library->failInside = true;
        // The exception passes through TDialogCalls unchanged. The checks that follow show that
        // button, band and cursor were still put back.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, m_calls->Backup(m_button));
        QVERIFY(m_button->isEnabled());
        QVERIFY(windowOnTop());
        QCOMPARE(m_context.busyChanges, (QList<bool>{true, false}));
    }

    void configurationAnswers_data()
    {
        using R = TConfigReaction;
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("restart");
        QTest::addColumn<TConfigReactions>("reactions");
        // Answers 2 and 3 set restart. Answers 4 and 11 give neither a restart nor reactions. The
        // other rows each expect their own reaction set.
        QTest::newRow("1 cancelled") << 1 << false << TConfigReactions();
        QTest::newRow("2 restored") << 2 << true << TConfigReactions();
        QTest::newRow("3 restart needed") << 3 << true << TConfigReactions();
        QTest::newRow("4 is no answer") << 4 << false << TConfigReactions();
        QTest::newRow("5 several") << 5 << false
                                   << (R::ReloadCalendar | R::ReloadReminderConfig | R::ReloadUser |
                                       R::ApplyConfiguration | R::ApplyLayout | R::RescaleFonts | R::RebuildColumns |
                                       R::RewrapTextFields);
        QTest::newRow("6 configuration") << 6 << false
                                         << (R::ReloadUser | R::ApplyConfiguration | R::RebuildColumns);
        QTest::newRow("7 layout") << 7 << false
                                  << (R::ReloadUser | R::ApplyLayout | R::RebuildColumns | R::RewrapTextFields);
        QTest::newRow("8 calendar") << 8 << false << TConfigReactions(R::ReloadCalendar);
        QTest::newRow("9 reminder") << 9 << false << (R::ReloadReminderConfig | R::RefreshReminderList);
        QTest::newRow("10 font") << 10 << false
                                 << (R::ReloadUser | R::ApplyConfiguration | R::ApplyLayout | R::RescaleFonts |
                                     R::RebuildColumns);
        QTest::newRow("11 is no answer") << 11 << false << TConfigReactions();
    }
    void configurationAnswers()
    {
        QFETCH(int, answer);
        QFETCH(bool, restart);
        QFETCH(TConfigReactions, reactions);
        m_library->configAnswer = answer;
        // Set beforehand so every row can see ConfigIt clear it whatever the answer.
        m_state.missingFilesCompleted = true;
        QCOMPARE(m_calls->ConfigIt(0, nullptr), answer);
        QVERIFY(!m_state.missingFilesCompleted);
        QCOMPARE(m_state.restart, restart);
        QCOMPARE(m_steps.contains("restart"), restart);
        QCOMPARE(m_applied, reactions);
        // The apply hook runs only when the set is not empty, while afterConfigIt runs for every
        // answer.
        QCOMPARE(m_steps.contains("apply"), bool(reactions));
        QCOMPARE(m_steps.contains("after configuration"), true);
    }
};

QTEST_MAIN(DialogCallsTest)
#include "DialogCallsTest.moc"
