// The export table of the dialog library: what each export answers when its
// dialog fails inside or is not in this build, and that the shipped library
// offers exactly these ten names.

#include "DialogFrame.h"
#include "Exports.h"
#include "ShowAlarmSRC.h"
#include "TestContext.h"

#include <QApplication>
#include <QProcess>
#include <QTest>

#include <stdexcept>

namespace {

TReminderDataRecord sampleRecord()
{
    TReminderDataRecord record;
    record.reminderYear = 2024;
    record.reminderMonth = 6;
    record.reminderDay = 14;
    record.reminderHour = 9;
    record.reminderMinute = 30;
    record.reminderSubject = QStringLiteral("Dentist");
    record.reminderLocation = QStringLiteral("at work");
    record.reminderPriority = QStringLiteral("High");
    record.reminderAlarmType = TReminderAlarmType::POPUP;
    record.reminderAlarmBeforeHours = 2;
    record.reminderAlarmRepeat = TReminderAlarmTiming::BOTH;
    record.reminderRepetitionTerm = TReminderRepetitionTerm::WEEKLY;
    record.reminderBirthYear = 1970;
    return record;
}

int openAlarmCount()
{
    int count = 0;
    for (QWidget* window : QApplication::topLevelWidgets())
        count += qobject_cast<TShowAlarmDialog*>(window) && window->isVisible() ? 1 : 0;
    return count;
}

// Calls one export with ordinary arguments and writes its answer as text ("-" for none).
QString callExport(const QString& name)
{
    if (name == "ShowWelcome") {
        ShowWelcome();
    } else if (name == "ShowAbout") {
        ShowAbout(1, 0);
    } else if (name == "Backup") {
        Backup(u"/tmp/db/", u"DejaVu Sans", 0, 0);
    } else if (name == "ConfigIt") {
        return QString::number(ConfigIt(u"/tmp/db/", 3, 0));
    } else if (name == "PrintIt") {
        PrintIt(800, 600, u"/tmp/db/", u"", 7, u"Ideas", 0, u"DejaVu Sans", 0, u"", 0);
    } else if (name == "GetDate") {
        const TReminderDataRecord in = sampleRecord();
        return GetDate(1, u"DejaVu Sans", 0, 0, &in).reminderSubject.toString();
    } else if (name == "ShowAlarm") {
        ShowAlarm(u"ALARM", u"Dentist", u"today", u"09:30", u"", 0, 0, 1, u"", 0);
        return QString::number(openAlarmCount());
    } else if (name == "GetDesignCategory") {
        return QString::number(GetDesignCategory(4, u"", 0, 0));
    } else if (name == "GetDesignPage") {
        return QString::number(GetDesignPage(11, u"", 0, 0));
    }
    return QStringLiteral("-");
}

}  // namespace

class DialogExportsTest : public QObject
{
    Q_OBJECT

    TTestContext m_context;  // the library's boxes go to the script, never to the screen

private Q_SLOTS:
    void init() { m_context.scripted.clear(); }
    void cleanup()
    {
        setExportProbe({});
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (qobject_cast<TShowAlarmDialog*>(window))
                window->close();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!QApplication::activeModalWidget());
    }

    // Something thrown inside an export stays in the library: its own error
    // box reports it, and the export gives the answer of a cancelled dialog.
    void failureInsideAnExportStaysInside_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("standardException");
        QTest::newRow("ShowWelcome") << "ShowWelcome" << "-" << true;
        QTest::newRow("ShowAbout") << "ShowAbout" << "-" << true;
        QTest::newRow("Backup") << "Backup" << "-" << false;
        QTest::newRow("ConfigIt: cancelled") << "ConfigIt" << "1" << true;
        QTest::newRow("PrintIt") << "PrintIt" << "-" << true;
        QTest::newRow("GetDate: the caller's record, cancelled") << "GetDate" << "*Cancel*" << false;
        QTest::newRow("ShowAlarm: no window") << "ShowAlarm" << "0" << true;
        QTest::newRow("GetDesignCategory: current design") << "GetDesignCategory" << "4" << true;
        QTest::newRow("GetDesignPage: current design") << "GetDesignPage" << "11" << false;
    }
    void failureInsideAnExportStaysInside()
    {
        QFETCH(QString, name);
        QFETCH(QString, answer);
        QFETCH(bool, standardException);
        setExportProbe([name, standardException](const QString& exportName) {
            if (exportName != name)
                return;
            if (standardException)
                throw std::runtime_error("broken inside");
            throw 42;  // not every failure is a std::exception
        });
        QString returned;
        try {
            returned = callExport(name);
        } catch (...) {
            QFAIL("a failure crossed the library boundary");
        }
        QCOMPARE(returned, answer);
        QCOMPARE(m_context.scripted.texts(TScriptedTalk::TKind::Error), QStringList{exportFailureText(name)});
        QCOMPARE(m_context.scripted.boxes().size(), 1);  // the dialog's own message never came
    }

    // Dialogs that this build does not have yet say so and change nothing.
    void pendingDialogsSaySoAndChangeNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("answer");
        QTest::newRow("ShowWelcome") << "ShowWelcome" << "The welcome box" << "-";
        QTest::newRow("ShowAbout") << "ShowAbout" << "The about box" << "-";
    }
    void pendingDialogsSaySoAndChangeNothing()
    {
        QFETCH(QString, name);
        QFETCH(QString, what);
        QFETCH(QString, answer);
        QCOMPARE(callExport(name), answer);
        QCOMPARE(m_context.scripted.texts(TScriptedTalk::TKind::Information), QStringList{pendingDialogText(what)});
        QCOMPARE(m_context.scripted.boxes().size(), 1);
    }

    // The shipped library, as the program loads it: the ten names and nothing else.
    void libraryOffersExactlyTheTenNames()
    {
        QProcess nm;
        nm.start(QStringLiteral("nm"), {QStringLiteral("-D"), QStringLiteral("--defined-only"),
                                        QStringLiteral(FV_DIST_DIR "/System/libfv.so")});
        if (!nm.waitForStarted())
            QSKIP("nm is not installed");
        QVERIFY(nm.waitForFinished());
        QCOMPARE(nm.exitCode(), 0);
        QStringList names;
        for (const QByteArray& line : nm.readAllStandardOutput().split('\n')) {
            const QList<QByteArray> words = line.simplified().split(' ');
            if (words.size() == 3)
                names << QString::fromLatin1(words[2]);
        }
        names.sort();
        const QStringList expected{"Backup",    "ConfigIt",          "GetDate",       "GetDesignCategory",
                                   "GetDesignPage", "PrintIt",       "ShowAbout",     "ShowAlarm",
                                   "ShowWelcome",   "TestCongruency"};
        QCOMPARE(names, expected);
    }
};

QTEST_MAIN(DialogExportsTest)
#include "DialogExportsTest.moc"
