// Change tracking and the locks between instances: two main windows on one
// data folder in one process, sharing nothing but the files.

#include "CategoryFile.h"
#include "FileOperations.h"
#include "FlatColorButton.h"
#include "FormRun.h"
#include "LoadSaveColumn.h"
#include "pages/LineTextLimits.h"
#include "pages/PageElements.h"
#include "workspace/CategoryLock.h"
#include "workspace/CategoryStore.h"
#include "workspace/ColumnLocks.h"
#include "workspace/Columns.h"
#include "workspace/Navigation.h"
#include "workspace/SaveIndication.h"

#include <QDir>
#include <QLineEdit>
#include <QTabBar>
#include <QTextEdit>
#include <QTimer>

namespace {

using TKind = TScriptedTalk::TKind;

// A second window on the same folder, under the talk of the first run.
std::unique_ptr<TMainWindow> startSecondWindow(const QString& folder, TScriptedLibrary& library)
{
    TMainWindow::TOptions options;
    options.dataFolder = folder;
    options.library = &library;
    options.endApplication = [](int) {};
    options.startNewCopy = []() { return true; };
    options.previousDatabaseCandidates = QStringList();
    auto form = std::make_unique<TMainWindow>(options);
    if (form->startup().startTimer()->isActive())
        form->startup().tmrStartUpTimer();
    if (form->startup().secondStartTimer()->isActive())
        form->startup().tmrSecondStartUpStageTimer();
    return form;
}

QTextEdit* firstField(TMainWindow& form)
{
    return form.pageElements().textField(form.pageElements().pageOfTab(form.pageElements().tabs()->currentIndex()) + 1,
                                         1);
}

void type(TMainWindow& form, const QString& text)
{
    QTextEdit* field = firstField(form);
    QVERIFY(field);
    field->moveCursor(QTextCursor::End);
    QTest::keyClicks(field, text);
}

QByteArray fileText(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList keptFiles(const QString& folder)
{
    return QDir(folder).entryList({"*-kept-*.nbw"}, QDir::Files);
}

}  // namespace

class CategoryLockTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<TRun> m_run;
    std::unique_ptr<TMainWindow> m_second;

    TMainWindow& first() { return *m_run->form; }
    TMainWindow& second()
    {
        if (!m_second)
            m_second = startSecondWindow(m_folder->path(), m_run->library);
        return *m_second;
    }
    TScriptedTalk& talk() { return m_run->context.scripted; }
    QString categoryFile() { return m_folder->filePath(categoryFileName(1, 1)); }
    QString columnFile(int number) { return m_folder->filePath(QStringLiteral("Column%1.xml").arg(number)); }

private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void init()
    {
        m_folder = std::make_unique<QTemporaryDir>();
        putTutorial(m_folder->path());
        startedFolder(*m_folder);
        m_run = std::make_unique<TRun>();
        m_run->start(m_folder->path());
        m_run->runStartUpStages();
        QVERIFY(!first().runState().emergency);
        talk().clear();
    }

    void cleanup()
    {
        if (m_second)
            m_second->ExitNoSaveClick();
        m_second.reset();
        first().ExitNoSaveClick();
        m_run.reset();
    }

    // Typing marks the file read-only and shows the save button; the save
    // clears the mark, says "Saving" until the timer fires, then hides it.
    void typingTakesTheLockAndSavingReleasesIt()
    {
        auto* button = first().findChild<TFlatColorButton*>("cbtSaveButton");
        QVERIFY(button);
        QVERIFY(!button->isVisible());
        QVERIFY(!first().runState().dirty.category);

        type(first(), "Remember the milk");
        QVERIFY(isFileReadOnly(categoryFile()));
        QVERIFY(first().runState().dirty.category);
        QVERIFY(first().runState().exitNoSaveEnabled);
        QVERIFY(button->isVisible());
        QCOMPARE(button->caption(), QStringLiteral("Save"));
        QVERIFY(!fileText(categoryFile()).contains("Remember the milk"));

        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(3, 3));
        QVERIFY(!isFileReadOnly(categoryFile()));
        QVERIFY(!first().runState().dirty.category);
        QVERIFY(!first().runState().exitNoSaveEnabled);
        QVERIFY(fileText(categoryFile()).contains("Remember the milk"));
        QCOMPARE(button->caption(), QStringLiteral("Saving"));
        QVERIFY(button->isVisible());
        QTimer* timer = first().saveIndication().timer();
        QVERIFY(timer->isActive());
        QCOMPARE(timer->interval(), 700);

        first().saveIndication().tmrHideSavingImageTimer();  // what the timer does after 700 ms
        QVERIFY(!timer->isActive());
        QVERIFY(!button->isVisible());
        QCOMPARE(button->caption(), QStringLiteral("Save"));

        // Typing again takes the lock again; the next save is the keyboard's.
        type(first(), " and bread");
        QVERIFY(isFileReadOnly(categoryFile()));
        first().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&first()));
        QTest::keyClick(firstField(first()), Qt::Key_S, Qt::ControlModifier);
        QVERIFY(!first().runState().dirty.category);
        QVERIFY(fileText(categoryFile()).contains("and bread"));
        QVERIFY(talk().boxes().isEmpty());
    }

    void changesThatAreNoEdits_data()
    {
        QTest::addColumn<QString>("guard");
        QTest::newRow("window being created") << "created";
        QTest::newRow("fonts being adjusted") << "fonts";
        QTest::newRow("category being loaded") << "loading";
    }

    // Loading a category and the guards leave the category clean and unlocked.
    void changesThatAreNoEdits()
    {
        QFETCH(QString, guard);
        TRunState& state = first().runState();
        if (guard == "created")
            state.windowBeingCreated = true;
        else if (guard == "fonts")
            state.fontAdjusting = true;
        else
            first().pageElements().setLoading(true);
        firstField(first())->setPlainText("set by the program");
        state.windowBeingCreated = false;
        state.fontAdjusting = false;
        first().pageElements().setLoading(false);
        QVERIFY(!state.dirty.category);
        QVERIFY(!isFileReadOnly(categoryFile()));

        first().navigation().btnCategoryClick(2);
        first().navigation().btnCategoryClick(1);
        QVERIFY(!state.dirty.category);
        QVERIFY(!first().saveIndication().button()->isVisible());
    }

    void aFullLineSaysSo()
    {
        const int page = first().pageElements().pageOfTab(0) + 1;
        QLineEdit* title = first().pageElements().getTitleLineOfPageIfMissingCreate(page);
        title->show();
        title->clear();
        talk().clear();
        title->setMaxLength(4);
        QTest::keyClicks(title, "abcd");
        QCOMPARE(talk().texts(TKind::Error), QStringList({LineTextLimits::textFieldFullText()}));
    }

    void foreignLock_data()
    {
        QTest::addColumn<bool>("ignore");
        QTest::newRow("OK leaves the mark") << false;
        QTest::newRow("Ignore breaks it") << true;
    }

    // The second window typing into a category the first holds: its typing is
    // undone by reading the file again, and it is asked; nothing is locked by it.
    void foreignLock()
    {
        QFETCH(bool, ignore);
        second();
        type(first(), "first window's note");
        QVERIFY(isFileReadOnly(categoryFile()));
        const QString before = firstField(second())->toPlainText();

        talk().clear();
        talk().queueAnswer(ignore ? TAnswer::Yes : TAnswer::No);
        type(second(), "s");  // one key: the real box is modal
        QCOMPARE(talk().texts(TKind::OkIgnore), QStringList({categoryWriteProtectedQuestion()}));
        QCOMPARE(firstField(second())->toPlainText(), before);
        QVERIFY(!second().runState().dirty.category);
        QVERIFY(!second().saveIndication().button()->isVisible());
        QCOMPARE(isFileReadOnly(categoryFile()), !ignore);
        QVERIFY(!second().lockActualCategory() || ignore);
    }

    // After the first window saved, the second reads the file before its
    // change; its own later change is saved on top and nothing of either is lost.
    void theOtherWindowsSaveIsReadBeforeTheChange()
    {
        second();
        type(first(), "written by one");
        first().cbtSaveButtonClick();
        QVERIFY(!isFileReadOnly(categoryFile()));

        talk().clear();
        type(second(), "x");  // read again first: this key is lost, the save of one is shown
        QVERIFY(firstField(second())->toPlainText().contains("written by one"));
        QVERIFY(!firstField(second())->toPlainText().endsWith("x"));
        QVERIFY(second().runState().dirty.category);
        QVERIFY(isFileReadOnly(categoryFile()));
        QVERIFY(talk().boxes().isEmpty());

        type(second(), "written by two");
        second().cbtSaveButtonClick();
        const QByteArray saved = fileText(categoryFile());
        QVERIFY(saved.contains("written by one"));
        QVERIFY(saved.contains("written by two"));
        QVERIFY(keptFiles(m_folder->path()).isEmpty());
    }

    // Both windows tested the mark before either set it: both hold the
    // category. The first save goes through; the second finds a file it has
    // not read, keeps its own text beside it, says where, and shows the first.
    void bothTookTheLockAtOnce()
    {
        second();
        type(first(), "one was here");
        setFileReadOnly(categoryFile(), false);  // the second tested before the first set the mark
        type(second(), "two was here");
        QVERIFY(first().runState().dirty.category && second().runState().dirty.category);

        first().cbtSaveButtonClick();
        talk().clear();
        second().cbtSaveButtonClick();

        QVERIFY(fileText(categoryFile()).contains("one was here"));
        const QStringList kept = keptFiles(m_folder->path());
        QCOMPARE(kept.size(), 1);
        QVERIFY(fileText(m_folder->filePath(kept.first())).contains("two was here"));
        QCOMPARE(talk().texts(TKind::Error),
                 QStringList({categorySavedByAnotherMessage(m_folder->filePath(kept.first()))}));
        QVERIFY(!second().runState().dirty.category);
        QVERIFY(firstField(second())->toPlainText().contains("one was here"));
        TCategoryRecord record;
        QCOMPARE(loadCategoryFile(m_folder->filePath(kept.first()), record), RESULT_LOADSAVEOKAY);
    }

    // A change that another window's save overtook while this window held the
    // category: the window's version is kept beside the file, the box names
    // that file, and the file's version is shown and taken for the command.
    void changedButTimestampAlsoChanged()
    {
        second();
        type(first(), "one");
        setFileReadOnly(categoryFile(), false);
        type(second(), "two");
        first().cbtSaveButtonClick();
        talk().clear();
        QVERIFY(second().lockActualCategory());
        const QStringList kept = keptFiles(m_folder->path());
        QCOMPARE(kept.size(), 1);
        QVERIFY(fileText(m_folder->filePath(kept.first())).contains("two"));
        QCOMPARE(talk().texts(TKind::Error),
                 QStringList({categorySavedByAnotherMessage(m_folder->filePath(kept.first()))}));
        QVERIFY(firstField(second())->toPlainText().contains("one"));
        QVERIFY(second().runState().dirty.category);
        QVERIFY(isFileReadOnly(categoryFile()));
    }

    // Back from the minimised state the window shows what another window saved
    // meanwhile; changes of its own are never dropped by that.
    void restoredWindowShowsOtherSaves()
    {
        second();
        QVERIFY(second().columnLocks().lockColumn());
        second().columns().column(1).category(4).categoryName = "Renamed by two";
        second().columnLocks().UNlockColumnAndSave();
        type(second(), "saved by two");
        second().cbtSaveButtonClick();

        QWindowStateChangeEvent restored(Qt::WindowMinimized);
        QCoreApplication::sendEvent(&first(), &restored);
        QVERIFY(firstField(first())->toPlainText().contains("saved by two"));
        QCOMPARE(first().columns().column(1).category(4).categoryName, QStringLiteral("Renamed by two"));

        type(first(), "own change");
        setFileReadOnly(categoryFile(), false);  // the second broke the mark
        type(second(), " again");
        second().cbtSaveButtonClick();
        QVERIFY(fileText(categoryFile()).contains(" again"));
        QCoreApplication::sendEvent(&first(), &restored);
        QVERIFY(firstField(first())->toPlainText().contains("own change"));
        QVERIFY(first().runState().dirty.category);
    }

    // An emergency exit and leaving without saving both give the marks back.
    void exitsAndTheMarks()
    {
        type(first(), "never saved");
        QVERIFY(first().columnLocks().lockColumn());
        first().emergencyExitWithoutSaving(false);
        QVERIFY(!isFileReadOnly(categoryFile()));
        QVERIFY(!isFileReadOnly(columnFile(1)));

        m_run.reset();  // its context goes before the next one comes
        m_run = std::make_unique<TRun>();
        m_run->start(m_folder->path());
        m_run->runStartUpStages();
        type(first(), "left unsaved");
        QVERIFY(first().columnLocks().lockColumn());
        first().ExitNoSaveClick();
        QVERIFY(!isFileReadOnly(categoryFile()));
        QVERIFY(!isFileReadOnly(columnFile(1)));
        QVERIFY(!fileText(categoryFile()).contains("left unsaved"));
        QVERIFY(!fileText(categoryFile()).contains("never saved"));
    }

    void columnLockAndTheThreeUnlocks()
    {
        TColumnLocks& locks = first().columnLocks();
        TRunState& state = first().runState();
        const QByteArray before = fileText(columnFile(1));

        QVERIFY(locks.lockColumn());
        QVERIFY(isFileReadOnly(columnFile(1)) && state.dirty.column1);
        locks.unlockColumnUnchanged();
        QVERIFY(!isFileReadOnly(columnFile(1)) && !state.dirty.column1);
        QCOMPARE(fileText(columnFile(1)), before);

        QVERIFY(locks.lockColumn());
        first().columns().column(1).category(3).categoryName = "Renamed";
        locks.UNlockColumnAndSave();
        QVERIFY(!isFileReadOnly(columnFile(1)) && !state.dirty.column1);
        QVERIFY(fileText(columnFile(1)).contains("Renamed"));

        talk().clear();
        locks.UNlockColumnAndSave();
        locks.unlockColumnUnchanged();
        QVERIFY(locks.lockColumn());
        QVERIFY(locks.lockColumn());  // its own mark: said, and taken again
        QVERIFY(locks.lockAllColumns());
        locks.UNlockAllColumnsAndSave();
        locks.UNlockAllColumnsAndSave();
        QCOMPARE(talk().texts(TKind::Error),
                 QStringList({"Error while unlocking Column: No lock found!",
                              "Error while unlocking unchanged Column: No lock found!",
                              "Error in lockColumn: already write protected!", "Error in lockColumn 1: already write protected!",
                              "Error in UNlockAllColumnsAndSave: Unlock Column 1 without Lock!",
                              "Error in UNlockAllColumnsAndSave: Unlock Column 2 without Lock!",
                              "Error in UNlockAllColumnsAndSave: Unlock Column 3 without Lock!"}));
        for (int number = 1; number <= 3; ++number)
            QVERIFY(!isFileReadOnly(columnFile(number)) && !state.dirty.column(number));
    }

    void foreignColumnLock_data()
    {
        QTest::addColumn<bool>("ignore");
        QTest::newRow("OK") << false;
        QTest::newRow("Ignore") << true;
    }

    // Renaming in the second window while the first holds the column: the
    // question, no change; lockAllColumns refuses without asking.
    void foreignColumnLock()
    {
        QFETCH(bool, ignore);
        second();
        QVERIFY(first().columnLocks().lockColumn());
        talk().clear();
        talk().queueAnswer(ignore ? TAnswer::Yes : TAnswer::No);
        QVERIFY(!second().columnLocks().lockColumn());
        QCOMPARE(talk().texts(TKind::OkIgnore), QStringList({columnWriteProtectedQuestion()}));
        QVERIFY(!second().runState().dirty.column1);
        QCOMPARE(isFileReadOnly(columnFile(1)), !ignore);
        if (!ignore) {
            QVERIFY(!second().columnLocks().lockAllColumns());
            QCOMPARE(talk().boxes().size(), 1);
            QVERIFY(!isFileReadOnly(columnFile(2)));
        }
    }

    // lockBoth gives the column back when the category is held elsewhere.
    void lockBothTakesNeitherWhenTheCategoryIsHeld()
    {
        second();
        type(first(), "held");
        talk().clear();
        QVERIFY(!second().categoryLock().lockBoth());
        QCOMPARE(talk().texts(TKind::OkIgnore), QStringList({categoryWriteProtectedQuestion()}));
        QVERIFY(!isFileReadOnly(columnFile(1)));
        QVERIFY(!second().runState().dirty.column1);

        first().cbtSaveButtonClick();
        QVERIFY(second().categoryLock().lockBoth());
        QVERIFY(isFileReadOnly(columnFile(1)) && isFileReadOnly(categoryFile()));
    }

    // Two columns another window saved are both read before the locks are taken.
    void lockAllColumnsReadsChangedColumnsFirst()
    {
        second();
        QVERIFY(first().columnLocks().lockAllColumns());
        first().columns().column(2).category(1).categoryName = "Two by one";
        first().columns().column(3).category(1).categoryName = "Three by one";
        first().columnLocks().UNlockAllColumnsAndSave();

        talk().clear();
        QVERIFY(second().columnLocks().lockAllColumns());
        QCOMPARE(second().columns().column(2).category(1).categoryName, QStringLiteral("Two by one"));
        QCOMPARE(second().columns().column(3).category(1).categoryName, QStringLiteral("Three by one"));
        second().columns().column(3).category(2).categoryName = "Second's";
        second().columnLocks().UNlockAllColumnsAndSave();
        QVERIFY(talk().boxes().isEmpty());
        const QByteArray three = fileText(columnFile(3));
        QVERIFY(three.contains("Three by one") && three.contains("Second's"));

        // The column test on its own reads what changed, and only that.
        first().columnLocks().testColumnsTimestampAndReloadIfChanged();
        QCOMPARE(first().columns().column(3).category(2).categoryName, QStringLiteral("Second's"));
    }
};

QTEST_MAIN(CategoryLockTest)
#include "CategoryLockTest.moc"
