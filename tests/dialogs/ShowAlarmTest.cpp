/*
 * Tests the ShowAlarm export and the TShowAlarmDialog window it opens. The tests cover texts and
 * their layout, control geometry, window flags and font, flashing, keys and mouse, cascading
 * placement, dragging and optional screenshots. Most tests call the export through callShowAlarm
 * and then find the resulting windows with openAlarms among the visible top-level widgets. A few
 * build the dialog directly from TAlarmArguments. Closing an alarm only schedules its deletion, so
 * tests send the posted DeferredDelete events and then watch a QPointer turn null.
 */
#include "DialogFrame.h"
#include "Exports.h"
#include "ShowAlarmSRC.h"
#include "TestContext.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QWindow>

namespace {

// Hands the QString's own UTF-16 buffer to the export. The pointer is valid only while that
// QString lives, so each use stays inside the single ShowAlarm call expression.
const char16_t* u16(const QString& text)
{
    return reinterpret_cast<const char16_t*>(text.utf16());
}

// Only visible alarms count, so a closed window drops out at once even before it is deleted. Tests
// never rely on the order of the list; they pick windows by subject.
QList<TShowAlarmDialog*> openAlarms()
{
    QList<TShowAlarmDialog*> windows;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* alarm = qobject_cast<TShowAlarmDialog*>(window);
        if (alarm && alarm->isVisible())
            windows.append(alarm);
    }
    return windows;
}

// Date, time and location are fixed so each test varies only type, subject, repeat count,
// flashing, font and caller window. The flag is passed as 1 or 0 and the window handle as an
// integer.
void callShowAlarm(const QString& type, const QString& subject, int repeatCount = 0, bool flash = true,
                   const QString& font = QString(), WId window = 0)
{
    ShowAlarm(u16(type), u16(subject), u16(QStringLiteral("Friday, 14 June 2024")), u16(QStringLiteral("09:30")),
              u16(QStringLiteral("at work")), repeatCount, 0, flash ? 1 : 0, u16(font), uintptr_t(window));
}

// Looks a label up by object name, so these tests depend on the dialog's child names as written
// here.
QLabel* label(QWidget& window, const char* name)
{
    return window.findChild<QLabel*>(QString::fromLatin1(name));
}

}  // namespace

// Qt Test runs each private slot as a test, with init before it and cleanup after it, and a slot
// ending in _data supplies its rows.
class ShowAlarmTest : public QObject
{
    Q_OBJECT

    TTestContext m_context;  // the library's boxes go to the script, never to the screen

    // Closing only schedules deletion for windows that delete on close. Flushing DeferredDelete
    // actually frees them, so no window carries over into the next test.
    static void closeAll()
    {
        for (TShowAlarmDialog* alarm : openAlarms())
            alarm->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

private Q_SLOTS:
    // Starts each test with no scripted boxes, so the check in cleanup sees only boxes raised by
    // this test.
    void init() { m_context.scripted.clear(); }
    void cleanup()
    {
        closeAll();
        QVERIFY(openAlarms().isEmpty());
        QCOMPARE(m_context.scripted.boxes().size(), 0);  // no export failed on the way
    }

    // line2Top is 70 when the subject fits on the second line alone and 89 when the first line is
    // in use. For example, a 31-character subject puts 30 characters on lblTermin1 and the 31st on
    // lblTermin2 at 89.
    void texts_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<int>("repeatCount");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("repetitionPicture");
        QTest::addColumn<QString>("line1");  // empty: the first line is hidden
        QTest::addColumn<QString>("line2");
        QTest::addColumn<int>("line2Top");

        const QString thirty = QStringLiteral("Dentist at the corner of Main!");  // 30 characters
        const QString ninetyFive = QString(30, u'a') + QString(60, u'b') + QStringLiteral("12345");
        QTest::newRow("advance warning, short subject")
            << "VORALARM" << "Dentist" << 0 << "Advance Warning" << false << "" << "Dentist" << 70;
        QTest::newRow("alarm, exactly thirty characters")
            << "ALARM" << thirty << 0 << "Reminder" << false << "" << thirty << 70;
        QTest::newRow("missed, thirty-one characters split 30 + 1")
            << "MISSED" << thirty + "X" << 0 << "Missed" << false << thirty << "X" << 89;
        QTest::newRow("long subject loses what is beyond ninety")
            << "ALARM" << ninetyFive << 0 << "Reminder" << false << QString(30, u'a') << QString(60, u'b') << 89;
        QTest::newRow("empty subject") << "ALARM" << "" << 0 << "Reminder" << false << "" << "" << 70;
        QTest::newRow("repetition once")
            << "REPETITION" << "Pay rent" << 1 << "Repetition" << true << "A date will be repeated: " << "Pay rent"
            << 89;
        QTest::newRow("repetition twice")
            << "REPETITION" << "Pay rent" << 2 << "Repetition" << true
            << QString::fromUtf8("A date will be repeated 2\u00D7:") << "Pay rent" << 89;
        QTest::newRow("repetition keeps a long subject whole")
            << "REPETITION" << ninetyFive << 12 << "Repetition" << true
            << QString::fromUtf8("A date will be repeated 12\u00D7:") << ninetyFive << 89;
        // A type outside the known set keeps the window's design-time title "Repetition" but shows
        // the alarm picture, not the repetition picture.
        QTest::newRow("unknown type: design-time title, alarm picture")
            << "SNOOZE" << "Call back" << 0 << "Repetition" << false << "" << "Call back" << 70;
        // Type matching is case-sensitive, so "alarm" falls into the unknown case.
        QTest::newRow("type in small letters is unknown")
            << "alarm" << "Call back" << 0 << "Repetition" << false << "" << "Call back" << 70;
    }
    void texts()
    {
        QFETCH(QString, type);
        QFETCH(QString, subject);
        QFETCH(int, repeatCount);
        QFETCH(QString, title);
        QFETCH(bool, repetitionPicture);
        QFETCH(QString, line1);
        QFETCH(QString, line2);
        QFETCH(int, line2Top);

        // Calls the real export, not the constructor, so the text routing from the export's
        // parameters is checked too.
        callShowAlarm(type, subject, repeatCount);
        const QList<TShowAlarmDialog*> windows = openAlarms();
        QCOMPARE(windows.size(), 1);
        TShowAlarmDialog& alarm = *windows.first();
        QCOMPARE(alarm.windowTitle(), title);
        QCOMPARE(label(alarm, "lblDefinitionTermin")->text(), title);
        QCOMPARE(label(alarm, "lblUhrzeit")->text(), QStringLiteral("09:30"));
        QCOMPARE(label(alarm, "lblDatum")->text(), QStringLiteral("Friday, 14 June 2024"));
        // Exactly one of the two background pictures is visible, depending on whether the type is
        // a repetition.
        QCOMPARE(alarm.findChild<QWidget*>("imgRepetition")->isVisible(), repetitionPicture);
        QCOMPARE(alarm.findChild<QWidget*>("imgAlarm")->isVisible(), !repetitionPicture);
        QLabel* first = label(alarm, "lblTermin1");
        QCOMPARE(first->isVisible(), !line1.isEmpty());
        if (!line1.isEmpty())
            QCOMPARE(first->text(), line1);
        QLabel* second = label(alarm, "lblTermin2");
        QVERIFY(second->isVisible());
        QCOMPARE(second->text(), line2);
        // Only the top of the second line moves; its left edge, width and height stay fixed.
        QCOMPARE(second->geometry(), QRect(100, line2Top, 290, 24));
        // The location is taken over, never shown.
        for (QLabel* any : alarm.findChildren<QLabel*>())
            QVERIFY(!any->text().contains(QStringLiteral("at work")));
    }

    void controlsSitWhereTheWindowPutsThem_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("place");
        // Both pictures fill the whole 392 x 165 window, so the labels and the OK picture sit on
        // top of them.
        QTest::newRow("imgAlarm") << "imgAlarm" << QRect(0, 0, 392, 165);
        QTest::newRow("imgRepetition") << "imgRepetition" << QRect(0, 0, 392, 165);
        QTest::newRow("lblDefinitionTermin") << "lblDefinitionTermin" << QRect(100, 5, 197, 19);
        QTest::newRow("lblUhrzeit") << "lblUhrzeit" << QRect(300, 5, 93, 19);
        QTest::newRow("lblDatum") << "lblDatum" << QRect(100, 34, 290, 24);
        QTest::newRow("lblTermin1") << "lblTermin1" << QRect(100, 61, 290, 24);
        QTest::newRow("lblTermin2") << "lblTermin2" << QRect(100, 89, 290, 24);
        QTest::newRow("imgOKButton") << "imgOKButton" << QRect(311, 129, 66, 23);
    }
    void controlsSitWhereTheWindowPutsThem()
    {
        QFETCH(QString, name);
        QFETCH(QRect, place);
        // The dialog is built but never shown; geometry set at construction is enough for these
        // checks.
        TShowAlarmDialog alarm(TAlarmArguments{"REPETITION", "x", "", "", "", 3, false, false, ""});
        QCOMPARE(alarm.size(), QSize(392, 165));
        QWidget* control = alarm.findChild<QWidget*>(name);
        QVERIFY(control);
        QCOMPARE(control->geometry(), place);
    }

    void windowIsTopmostCentredAndDressedInTheFont()
    {
        QWidget caller;
        caller.resize(300, 200);
        caller.show();
        QVERIFY(QTest::qWaitForWindowExposed(&caller));
        // winId() gives the caller a native window, so the export receives a real handle. The
        // alarm must centre on that caller's screen.
        callShowAlarm("ALARM", "Dentist", 0, true, "DejaVu Serif", caller.winId());
        const QList<TShowAlarmDialog*> windows = openAlarms();
        QCOMPARE(windows.size(), 1);
        TShowAlarmDialog& alarm = *windows.first();
        // The alarm stays on top without close or minimize buttons, so it ends only through OK or
        // the keys tested below.
        QVERIFY(alarm.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(!alarm.windowFlags().testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!alarm.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(alarm.testAttribute(Qt::WA_DeleteOnClose));
        // A non-modal alarm lets the export return while the window is still open.
        QVERIFY(!alarm.isModal());
        QCOMPARE(alarm.pos(), centredTopLeft(caller.screen()->geometry(), kAlarmWindowSize));
        for (QLabel* text : alarm.findChildren<QLabel*>())
            QCOMPARE(text->font().family(), QStringLiteral("DejaVu Serif"));
        // The caller is not blocked: the export has returned and the caller still takes input.
        QVERIFY(!QApplication::activeModalWidget());
    }

    void callersTextsAreCopied()
    {
        // Writable arrays, not literals, so the test can overwrite them after the call returns.
        char16_t subject[] = u"Meeting";
        char16_t type[] = u"ALARM";
        ShowAlarm(type, subject, u"today", u"10:00", u"", 0, 0, 1, u"", 0);
        // If the dialog kept the caller's pointers, these writes would show up in the label or
        // turn the type into an unknown one.
        subject[0] = u'X';
        type[0] = u'X';
        const QList<TShowAlarmDialog*> windows = openAlarms();
        QCOMPARE(windows.size(), 1);
        QCOMPARE(label(*windows.first(), "lblTermin2")->text(), QStringLiteral("Meeting"));
        QCOMPARE(windows.first()->windowTitle(), QStringLiteral("Reminder"));
        ShowAlarm(nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0, 0, nullptr, 0);  // missing texts read as empty
        QCOMPARE(openAlarms().size(), 2);
    }

    // Three alarms due at the same moment.
    void threeAlarmsStandSideBySideAndCloseOneByOne()
    {
        // Three calls in a row without closing, like alarms that come due together; each must get
        // its own place.
        callShowAlarm("VORALARM", "Dentist");
        callShowAlarm("ALARM", "Team meeting");
        callShowAlarm("MISSED", "Call the bank");
        QList<TShowAlarmDialog*> windows = openAlarms();
        QCOMPARE(windows.size(), 3);
        QList<QPoint> places;
        for (TShowAlarmDialog* alarm : windows) {
            QVERIFY(QTest::qWaitForWindowExposed(alarm));
            QVERIFY2(!places.contains(alarm->pos()), "two alarm windows exactly on top of one another");
            places.append(alarm->pos());
        }

        QPointer<TShowAlarmDialog> first;
        QPointer<TShowAlarmDialog> second;
        QPointer<TShowAlarmDialog> third;
        // Picks out each window by its subject, since the order from openAlarms is not fixed.
        for (TShowAlarmDialog* alarm : windows) {
            const QString subject = alarm->arguments().subject;
            (subject == "Dentist" ? first : subject == "Team meeting" ? second : third) = alarm;
        }
        QVERIFY(first && second && third);

        // The OK picture closes the middle one and frees it.
        QTest::mouseClick(second->findChild<QWidget*>("imgOKButton"), Qt::LeftButton);
        // Flushes the deletion that the close scheduled, so the QPointer can report it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(second.isNull());
        QVERIFY(first && first->isVisible());
        QVERIFY(third && third->isVisible());

        // The others still flash and still answer their keys.
        const bool before = third->flashState();
        // QTRY_VERIFY polls until its timeout, which covers the next 500 ms tick of the flash
        // timer.
        QTRY_VERIFY(third->flashState() != before);
        QTest::keyClick(first, Qt::Key_Escape);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(first.isNull());
        QVERIFY(third && third->isVisible());
        QTest::keyClick(third, Qt::Key_Return);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(third.isNull());

        // A place that has become free is used again.
        callShowAlarm("ALARM", "Lunch");
        QCOMPARE(openAlarms().size(), 1);
        // centredTopLeft and kAlarmWindowSize are the same helpers the placement uses, so this
        // checks the result, not the arithmetic.
        QCOMPARE(openAlarms().first()->pos(), centredTopLeft(QGuiApplication::primaryScreen()->geometry(),
                                                             kAlarmWindowSize));
    }

    // Return, Enter and Escape close the alarm; other keys such as Space or letters leave it open.
    void keys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("closes");
        QTest::newRow("Return") << int(Qt::Key_Return) << true;
        QTest::newRow("Enter") << int(Qt::Key_Enter) << true;
        QTest::newRow("Escape") << int(Qt::Key_Escape) << true;
        QTest::newRow("Space") << int(Qt::Key_Space) << false;
        QTest::newRow("A") << int(Qt::Key_A) << false;
    }
    void keys()
    {
        QFETCH(int, key);
        QFETCH(bool, closes);
        callShowAlarm("ALARM", "Dentist");
        // value(0) yields null when no alarm opened, so the next check fails instead of crashing.
        QPointer<TShowAlarmDialog> alarm = openAlarms().value(0);
        QVERIFY(alarm);
        QTest::keyClick(alarm, Qt::Key(key));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(alarm.isNull(), closes);
    }

    void okPictureClosesOnlyOnARealClick()
    {
        callShowAlarm("ALARM", "Dentist");
        QPointer<TShowAlarmDialog> alarm = openAlarms().value(0);
        QWidget* ok = alarm->findChild<QWidget*>("imgOKButton");
        // Pressed on the button, released beside it: the user changed their mind.
        QTest::mousePress(ok, Qt::LeftButton, {}, QPoint(5, 5));
        // The release lands outside the 66 x 23 OK picture, so it must not count as a click.
        QTest::mouseRelease(ok, Qt::LeftButton, {}, QPoint(200, 5));
        QVERIFY(alarm && alarm->isVisible());
        // Only the left button closes the alarm.
        QTest::mouseClick(ok, Qt::RightButton);
        QVERIFY(alarm && alarm->isVisible());
    }

    void flashing_data()
    {
        QTest::addColumn<bool>("flash");
        QTest::newRow("flash") << true;
        QTest::newRow("no flash") << false;
    }
    // The timer runs at 500 ms whether or not flashing is on. The first tick lights the alarm only
    // when flash is set, and the second tick always ends unlit. Calling the slot directly makes
    // the test independent of timing.
    void flashing()
    {
        QFETCH(bool, flash);
        TShowAlarmDialog alarm(TAlarmArguments{"ALARM", "x", "", "", "", 0, false, flash, ""});
        auto* timer = alarm.findChild<QTimer*>("tmrAlarmTimer");
        QVERIFY(timer);
        QVERIFY(timer->isActive());
        QCOMPARE(timer->interval(), 500);
        auto* picture = static_cast<TAlarmPicture*>(alarm.findChild<QWidget*>("imgAlarm"));
        QVERIFY(!alarm.flashState());
        alarm.tmrAlarmTimerTimer();
        QCOMPARE(alarm.flashState(), flash);
        QCOMPARE(picture->isLit(), flash);
        alarm.tmrAlarmTimerTimer();
        QVERIFY(!alarm.flashState());
        QVERIFY(!picture->isLit());
    }

    void placement_data()
    {
        QTest::addColumn<QRect>("monitor");
        QTest::addColumn<QList<QPoint>>("taken");
        QTest::addColumn<QPoint>("expected");
        // 1920 x 1080 with a 400 x 210 window gives the centre ((1920-400)/2, (1080-210)/2) =
        // (760, 435).
        const QRect full(0, 0, 1920, 1080);
        const QPoint centre(760, 435);
        const QPoint step = kAlarmCascadeStep;
        QTest::newRow("first window centred") << full << QList<QPoint>{} << centre;
        QTest::newRow("second moves down the cascade") << full << QList<QPoint>{centre} << centre + step;
        // A window a few pixels off a cascade place still occupies it, so the new window steps on.
        QTest::newRow("a nudged window still holds its place")
            << full << QList<QPoint>{centre + QPoint(3, -2)} << centre + step;
        // Places are tried from the centre down, and the first free one wins, even when a later
        // one is taken.
        QTest::newRow("a gap in the cascade is filled")
            << full << QList<QPoint>{centre, centre + 2 * step} << centre + step;
        QTest::newRow("windows elsewhere do not count") << full << QList<QPoint>{QPoint(10, 10)} << centre;
        // Centre on the second monitor: 1920 + (1280-400)/2 = 2360 and (1024-210)/2 = 407.
        QTest::newRow("second monitor") << QRect(1920, 0, 1280, 1024) << QList<QPoint>{QPoint(2360, 407)}
                                        << QPoint(2360, 407) + step;
        // 400 x 210 on a 420 x 230 monitor: no room to step, the window goes to the centre again.
        QTest::newRow("no room for a cascade") << QRect(0, 0, 420, 230) << QList<QPoint>{QPoint(10, 10)}
                                               << QPoint(10, 10);
        // On 600 x 410 three places fit: (100,100), (136,136), (172,172).
        const QList<QPoint> three{QPoint(100, 100), QPoint(100, 100) + step, QPoint(100, 100) + 2 * step};
        // The fourth place (208, 208) would end at 608 > 600, so after three windows the cascade
        // starts over at the centre.
        QTest::newRow("cascade full: round starts again") << QRect(0, 0, 600, 410) << three << QPoint(100, 100);
        // The centre is now held twice, so counting by rounds the next window goes one step in.
        QTest::newRow("cascade full twice over: one step in")
            << QRect(0, 0, 600, 410) << three + QList<QPoint>{QPoint(100, 100)} << QPoint(100, 100) + step;
    }
    void placement()
    {
        QFETCH(QRect, monitor);
        QFETCH(QList<QPoint>, taken);
        QFETCH(QPoint, expected);
        QCOMPARE(alarmWindowPosition(monitor, taken), expected);
    }

    void dragsByItsBackground()
    {
        // Only the offscreen platform moves the window purely by the dialog's own handling of the
        // drag.
        if (QGuiApplication::platformName() != QLatin1String("offscreen"))
            QSKIP("a window manager moves the window itself");
        callShowAlarm("ALARM", "Dentist");
        TShowAlarmDialog* alarm = openAlarms().value(0);
        QVERIFY(alarm);
        const QPoint start = alarm->pos();
        QWidget* background = alarm->findChild<QWidget*>("imgAlarm");
        QTest::mousePress(background, Qt::LeftButton, {}, QPoint(20, 140));
        QTest::mouseMove(background, QPoint(50, 150));
        QTest::mouseRelease(background, Qt::LeftButton, {}, QPoint(50, 150));
        // The mouse moved from (20, 140) to (50, 150), so the window moves by (30, 10).
        QCOMPARE(alarm->pos(), start + QPoint(30, 10));
        QVERIFY(alarm->isVisible());
    }

    // Pictures for a person to look at: one window of each kind.
    void screenshots()
    {
        // Runs only when the environment names a folder; the pictures are written there, not
        // compared.
        const QString folder = qEnvironmentVariable("FV_SCREENSHOT_DIR");
        if (folder.isEmpty())
            QSKIP("FV_SCREENSHOT_DIR names no folder");
        QVERIFY(QDir().mkpath(folder));
        const QDir dir(folder);
        const struct
        {
            const char* type;
            const char* subject;
            int count;
        } kinds[] = {
            {"VORALARM", "Dentist appointment", 0},
            {"ALARM", "Team meeting about the new storage format in room 4", 0},
            {"REPETITION", "Pay the rent", 3},
            {"MISSED", "Call the bank", 0},
        };
        for (const auto& kind : kinds) {
            callShowAlarm(kind.type, kind.subject, kind.count, true);
            TShowAlarmDialog* alarm = openAlarms().value(0);
            QVERIFY(QTest::qWaitForWindowExposed(alarm));
            const QPixmap shot = alarm->grab();
            QVERIFY(shot.save(dir.filePath(QStringLiteral("alarm-%1.png").arg(QString::fromLatin1(kind.type)))));
            // A kind that does not light gives no lit picture.
            alarm->tmrAlarmTimerTimer();  // the flash's lit phase
            if (alarm->flashState())
                QVERIFY(alarm->grab().save(
                    dir.filePath(QStringLiteral("alarm-%1-lit.png").arg(QString::fromLatin1(kind.type)))));
            // Closes the window before the next kind, so openAlarms().value(0) finds the new one.
            closeAll();
        }
        // Three at once, as the screen shows them.
        for (const auto& kind : kinds)
            callShowAlarm(kind.type, kind.subject, kind.count, false);
        QRect area;
        for (TShowAlarmDialog* alarm : openAlarms()) {
            QVERIFY(QTest::qWaitForWindowExposed(alarm));
            // frameGeometry includes the window decorations, so the union covers each whole
            // window.
            area |= alarm->frameGeometry();
        }
        QScreen* screen = QGuiApplication::primaryScreen();
        // Window id 0 grabs that area of the whole screen, with a 10-pixel margin on every side.
        const QPixmap together = screen->grabWindow(0, area.x() - 10, area.y() - 10, area.width() + 20,
                                                    area.height() + 20);
        QVERIFY(together.save(dir.filePath(QStringLiteral("alarms-together.png"))));
    }
};

QTEST_MAIN(ShowAlarmTest)
#include "ShowAlarmTest.moc"
