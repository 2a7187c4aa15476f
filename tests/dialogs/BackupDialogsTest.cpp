// The backup, restore and configuration windows of the library, driven as the
// user sees them: captions, lines, bar, success label and closing time.

#include "BackupSRC.h"
#include "ConfigSRC.h"
#include "DatabaseFixture.h"
#include "DialogFrame.h"
#include "Exports.h"
#include "RestoreSRC.h"
#include "TestContext.h"
#include "TestFiles.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

using TKind = TScriptedTalk::TKind;

namespace {

// What a progress window showed once its work had run.
struct TSeen
{
    // Every field starts at an impossible value, so a window that never hid shows up as a
    // mismatch; closingDelay below zero also tells the watcher that nothing has been recorded yet.
    QString caption;
    QString success;
    bool successShown = false;
    int maximum = -1;
    int value = -1;
    QString source;
    QString target;
    int closingDelay = -1;
};

// Notes what a progress window shows as it closes, the moment its closing
// timer has run out.
class TWatcher : public QObject
{
public:
    // Installed on the application, the filter sees events of every object, including the progress
    // forms the library creates inside a call; the destructor removes it so later tests are not
    // observed.
    TWatcher() { qApp->installEventFilter(this); }
    ~TWatcher() override { qApp->removeEventFilter(this); }
    TSeen seen;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only the first Hide of a copy-progress form is recorded; once closingDelay is set, later
        // hides and other windows are ignored.
        auto* form = qobject_cast<TCopyProgressForm*>(watched);
        if (form && event->type() == QEvent::Hide && seen.closingDelay < 0) {
            seen.caption = form->windowTitle();
            // The labels and the bar are found by their object names inside the form.
            auto* success = form->findChild<QLabel*>("lblSuccess");
            seen.success = success->text();
            // isVisibleTo asks whether the label is shown within the form, which still answers
            // correctly while the form itself is being hidden.
            seen.successShown = success->isVisibleTo(form);
            auto* bar = form->findChild<QProgressBar*>("xpbProgress");
            seen.maximum = bar->maximum();
            seen.value = bar->value();
            seen.source = form->findChild<QLabel*>("lblSource")->text();
            seen.target = form->findChild<QLabel*>("lblTarget")->text();
            seen.closingDelay = form->closingDelayMs();
        }
        // Returning false lets the event go on to the form, so watching changes nothing.
        return false;
    }
};

// The pointer belongs to the QString and stays usable only while that string lives unchanged,
// which holds for the member strings passed to the exports.
const char16_t* utf16(const QString& text)
{
    return reinterpret_cast<const char16_t*>(text.utf16());
}

// Defaults, then the current Backup.xml, are read first, so only backupPath differs in what is
// written back.
void setBackupPath(const QString& dataFolder, const QString& path)
{
    TBackupInfo info;
    setBackupDefaults(dataFolder, info);
    loadBackupFile(dataFolder + "Backup.xml", info);
    info.backupPath = path;
    QVERIFY(saveBackupFile(info, dataFolder + "Backup.xml", true));
}

// Settings as the dialogs would see them: defaults with whatever loadBackupFile reads from
// Backup.xml laid over them.
TBackupInfo readBackupSettings(const QString& dataFolder)
{
    TBackupInfo info;
    setBackupDefaults(dataFolder, info);
    loadBackupFile(dataFolder + "Backup.xml", info);
    return info;
}

}  // namespace

class BackupDialogsTest : public QObject
{
    Q_OBJECT

    TTestContext m_context;
    // The temporary folder lives as long as the test object; init rebuilds the data and backup
    // folders inside it before each test.
    QTemporaryDir m_dir;
    QString m_data;
    QString m_backup;

    QStringList errors() const { return m_context.scripted.texts(TKind::Error); }

private Q_SLOTS:
    // Runs before every test, so each one starts with a fresh database "A", an empty backup folder
    // that Backup.xml points to, no recorded boxes and no folder chooser left over from an earlier
    // test.
    void init()
    {
        // The long folder name makes the source path too wide for its label, which the
        // 40-character check below depends on.
        m_data = m_dir.path() + "/a-rather-long-folder-name-for-the-data/";
        m_backup = m_dir.path() + "/backup/";
        QDir(m_data).removeRecursively();
        QDir(m_backup).removeRecursively();
        QVERIFY(DatabaseFixture::make(m_data, "A"));
        QVERIFY(QDir().mkpath(m_backup));
        setBackupPath(m_data, m_backup);
        m_context.scripted.clear();
        TConfigForm::setFolderChooser({});
    }

    void backupWindowShowsItsWorkAndCloses()
    {
        TWatcher watcher;
        Backup(utf16(m_data), u"DejaVu Sans", 0, 0);
        QVERIFY2(m_context.scripted.boxes().isEmpty(), qPrintable(errors().join('|')));
        const TSeen& seen = watcher.seen;
        QCOMPARE(seen.caption, "Backup");
        QCOMPARE(seen.success, "     Backup successfull!");
        QVERIFY(seen.successShown);
        // The bar's maximum is fixed while its value counts files, so the two differ.
        QCOMPARE(seen.maximum, 69);
        QCOMPARE(seen.value, backupFileSet(m_data).names.size());  // one step per file the database has
        QCOMPARE(seen.closingDelay, 1300);
        QCOMPARE(seen.target, shortenedFileName(m_backup + "User.xml"));
        // The source label holds a path shortened to 40 characters with "..." in it.
        QVERIFY(seen.source.size() == 40 && seen.source.contains("..."));
        QCOMPARE(getFileChecksum(m_backup + "User.xml"), getFileChecksum(m_data + "User.xml"));
        // A year above 1900 shows that the time of this backup was written into the settings.
        QVERIFY(readBackupSettings(m_data).backupLastYear > 1900);
    }

    void backupWindowClosesAtOnceWhenItCannotStart()
    {
        // A damaged Backup.xml stops the backup before it starts: the window closes after 1 ms,
        // shows no success and reports the damaged file.
        QVERIFY(DatabaseFixture::writeFile(m_data + "Backup.xml", "damaged"));
        TWatcher watcher;
        Backup(utf16(m_data), u"", 0, 0);
        QCOMPARE(watcher.seen.closingDelay, 1);
        QVERIFY(!watcher.seen.successShown);
        QCOMPARE(errors(), QStringList{"Error: File is damaged or end of file not found: " + m_data + "Backup.xml"});
    }

    void failedBackupShowsNoSuccess()
    {
        // A file that cannot be read: the first error is the only one shown.
        QVERIFY(QFile::remove(m_data + "01-05-Category.nbw"));
        TWatcher watcher;
        Backup(utf16(m_data), u"", 0, 0);
        QCOMPARE(errors(), QStringList{"Backup was NOT created! Perhaps the target directory is not existing or "
                                       "full!\r\n" + m_backup});
        QVERIFY(!watcher.seen.successShown);
        // With a category file removed, the bar stops at 4 and the window still waits its usual
        // 1300 ms.
        QCOMPARE(watcher.seen.value, 4);
        QCOMPARE(watcher.seen.closingDelay, 1300);
        QVERIFY(!QFileInfo::exists(m_backup + "User.xml"));
    }

    void restoreWindow_data()
    {
        // Each row gives the answer to the confirmation question, whether the data are replaced
        // and how long the window waits before closing.
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("restored");
        QTest::addColumn<int>("closingDelay");
        QTest::newRow("confirmed") << "yes" << true << 1300;
        QTest::newRow("declined: no message") << "no" << false << 1;
    }
    void restoreWindow()
    {
        QFETCH(QString, answer);
        QFETCH(bool, restored);
        QFETCH(int, closingDelay);
        // The backup folder gets a different database, "OLD", so a restore visibly changes
        // checksums.
        QVERIFY(DatabaseFixture::make(m_backup, "OLD"));
        const QMap<QString, QString> before = DatabaseFixture::checksums(m_data);
        // Exactly one answer is queued, for the one question the restore asks.
        m_context.scripted.queueAnswer(TScriptedTalk::parseAnswers(answer).first());
        TWatcher watcher;
        QCOMPARE(Recover(m_data, "DejaVu Sans", false, 0), restored);
        QCOMPARE(m_context.scripted.boxes().size(), 1);  // the question only
        QCOMPARE(watcher.seen.caption, "Recover");
        // The success text is set in both cases; only its visibility differs.
        QCOMPARE(watcher.seen.success, "     Recovery successfull!");
        QCOMPARE(watcher.seen.successShown, restored);
        QCOMPARE(watcher.seen.closingDelay, closingDelay);
        QCOMPARE(getFileChecksum(m_data + "01-01-Category.nbw"),
                 restored ? getFileChecksum(m_backup + "01-01-Category.nbw") : before.value("01-01-Category.nbw"));
    }

    void lastBackupLine()
    {
        TBackupInfo info;
        QCOMPARE(lastBackupText(info), "Last Backup: ");
        info.backupLastYear = 2026;
        info.backupLastMonth = 3;
        info.backupLastDay = 5;
        info.backupLastHour = 7;
        info.backupLastMinute = 9;
        const QString text = lastBackupText(info);
        QVERIFY2(text.startsWith("Last Backup: ") && text.endsWith(".05, 07:09 "), qPrintable(text));
    }

    void backupPathChoice_data()
    {
        // expand replaces %D with the data folder and %T with the temporary folder; choosing the
        // data folder itself, through "./", or the root ends up as the data folder's Backup/
        // subfolder, and a cancelled choice keeps the old path, which is m_backup.
        QTest::addColumn<QString>("chosen");  // %D data folder, %T temporary folder; "" cancelled
        QTest::addColumn<QString>("path");
        QTest::newRow("another folder") << "%T/elsewhere" << "%T/elsewhere/";
        QTest::newRow("the data folder") << "%D" << "%DBackup/";
        QTest::newRow("the data folder through ./") << "%D./" << "%DBackup/";
        QTest::newRow("the root") << "/" << "%DBackup/";
        QTest::newRow("cancelled") << "" << "%T/backup/";
    }
    void backupPathChoice()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, path);
        auto expand = [&](QString text) { return text.replace("%D", m_data).replace("%T", m_dir.path()); };
        QString title;
        QString start;
        // The stub stands in for the folder dialog, noting its title and start folder and
        // returning the row's choice.
        TConfigForm::setFolderChooser([&](QWidget*, const QString& t, const QString& s) {
            title = t;
            start = s;
            return expand(chosen);
        });
        TConfigForm form(m_data);
        form.findChild<QPushButton*>("btnBackupPath")->click();
        QCOMPARE(title, "Please select Backup folder!");
        QCOMPARE(start, m_backup);
        // The tooltip shows the path as the dialog settled it, with the trailing slash added.
        QCOMPARE(form.findChild<QLabel*>("lblBackupPath")->toolTip(), expand(path));
        // Kept only with OK.
        form.findChild<QPushButton*>("btnOK")->click();
        // The path reaches Backup.xml only once OK is clicked; cancelKeepsTheBackupPath shows the
        // other side.
        QCOMPARE(readBackupSettings(m_data).backupPath, expand(path));
        QCOMPARE(form.resultCode(), 1);
    }

    void cancelKeepsTheBackupPath()
    {
        // The chooser returns a new folder, but Cancel leaves Backup.xml as it was, and the result
        // code is still 1.
        TConfigForm::setFolderChooser([&](QWidget*, const QString&, const QString&) { return m_dir.path(); });
        TConfigForm form(m_data);
        form.findChild<QPushButton*>("btnBackupPath")->click();
        form.findChild<QPushButton*>("btnCancel")->click();
        QCOMPARE(readBackupSettings(m_data).backupPath, m_backup);
        QCOMPARE(form.resultCode(), 1);
    }

    void makeBackupFromTheBackupPage()
    {
        const QString other = m_dir.path() + "/other/";
        QVERIFY(QDir().mkpath(other));
        // The backup made from the page goes to this new folder, so it must have been saved before
        // the backup ran.
        TConfigForm::setFolderChooser([&](QWidget*, const QString&, const QString&) { return other; });
        TConfigForm form(m_data);
        auto* last = form.findChild<QLabel*>("lblLastBackup");
        QCOMPARE(last->text(), "Last Backup: ");
        form.findChild<QPushButton*>("btnBackupPath")->click();
        form.findChild<QPushButton*>("btnMakeBackup")->click();
        QVERIFY2(errors().isEmpty(), qPrintable(errors().join('|')));
        // The new folder was saved before the backup ran, and the line shows the new time.
        QCOMPARE(getFileChecksum(other + "User.xml"), getFileChecksum(m_data + "User.xml"));
        QCOMPARE(readBackupSettings(m_data).backupLastPath, other);
        QVERIFY(last->text().size() > QString("Last Backup: ").size());
        QCOMPARE(form.resultCode(), 1);
    }

    // The backup's own Backup.xml points elsewhere, so if the dialog saved its settings after the
    // restore, the data folder's checksums would no longer match the backup's.
    void recoverClosesTheDialogWithCodeTwoAndSavesNothingOverIt()
    {
        QVERIFY(DatabaseFixture::make(m_backup, "OLD"));
        setBackupPath(m_backup, "/the/backup/s/own/setting/");
        // A cancelled folder choice marks the settings changed all the same.
        TConfigForm::setFolderChooser([](QWidget*, const QString&, const QString&) { return QString(); });
        m_context.scripted.queueAnswer(TAnswer::Yes);
        const int answer = ConfigItWith([&](TConfigForm& form) {
            form.findChild<QPushButton*>("btnBackupPath")->click();
            form.findChild<QPushButton*>("btnRecover")->click();
        });
        QCOMPARE(answer, 2);
        QVERIFY2(errors().isEmpty(), qPrintable(errors().join('|')));
        QCOMPARE(DatabaseFixture::checksums(m_data), DatabaseFixture::checksums(m_backup));
    }

    void damagedSettingsDisableTheBackupPage()
    {
        // Damaged settings leave all three backup buttons and the last-backup line disabled.
        QVERIFY(DatabaseFixture::writeFile(m_data + "Backup.xml", "damaged"));
        TConfigForm form(m_data);
        for (const char* name : {"btnBackupPath", "btnMakeBackup", "btnRecover"})
            QVERIFY2(!form.findChild<QPushButton*>(name)->isEnabled(), name);
        QVERIFY(!form.findChild<QLabel*>("lblLastBackup")->isEnabled());
    }

    void configItAnswersOneWhenCancelled()
    {
        // Cancelling the configuration window makes ConfigIt answer 1.
        QCOMPARE(ConfigItWith([](TConfigForm& form) { form.findChild<QPushButton*>("btnCancel")->click(); }), 1);
    }

private:
    // Runs the export and acts on its window once it is open.
    int ConfigItWith(const std::function<void(TConfigForm&)>& act)
    {
        // ConfigIt does not return while its window is open, so a 10 ms timer running in that
        // window's event loop finds the visible form and acts on it; done makes the action run
        // once, and later ticks just return.
        bool done = false;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, &timer, [&]() {
            if (done)
                return;
            for (QWidget* window : QApplication::topLevelWidgets()) {
                auto* form = qobject_cast<TConfigForm*>(window);
                if (form && form->isVisible()) {
                    done = true;
                    act(*form);
                    return;
                }
            }
        });
        timer.start(10);
        return ConfigIt(utf16(m_data), 2, 0);
    }
};

// QTEST_MAIN creates a QApplication, which the widgets in these tests need.
QTEST_MAIN(BackupDialogsTest)
#include "BackupDialogsTest.moc"
