/*
 * Runs TCategoryStore against real category files in a temporary folder. The tests cover loading,
 * building pages only when they are shown, byte-for-byte saving, repair of damaged files, failed
 * writes and renames, and reuse of widgets when another category is loaded. Each test builds a
 * TWorkspace whose hooks give the store its file name, category name, page layout routine and
 * emergency-exit recorder, then calls LoadCategory, edits widgets, calls SaveCategory and rereads
 * the file with loadCategoryFile or readAll. A TTestContext scripts answers to questions, can make
 * renames or links fail, and keeps the texts shown so tests can read what the user was told. The
 * dirty.category flag of TRunState ties it together: edits set it through the change handler, and
 * the tests expect a successful load or save to clear it.
 */
#include "TestFiles.h"
#include "CategoryFixtures.h"
#include "CategoryTexts.h"
#include "CategoryFile.h"
#include "CodePage1252.h"
#include "FileOperations.h"
#include "RunState.h"
#include "SafeSave.h"
#include "TestContext.h"
#include "pages/MakePageDesign.h"
#include "pages/PageElements.h"
#include "workspace/CategoryStore.h"

#include <QApplication>
#include <QDir>
#include <QRegularExpression>
#include <QScrollBar>
#include <QFile>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextEdit>

#include <memory>

namespace {


// The selected category of a window: notebook, tabs, elements and its store.
struct TWorkspace
{
    // The elements are built before the store because the store is constructed from them. All
    // hooks capture this, so they read fileName and name at each call; tests rely on that when
    // they assign a new fileName and call LoadCategory or SaveCategory again on the same
    // workspace.
    explicit TWorkspace(const QString& file) : fileName(file)
    {
        elements = std::make_unique<TPageElements>(&notebook, &tabs);
        // Any widget change marks the category changed. The widget passed in is ignored, so the
        // flag records only that something changed, not where.
        elements->setChangeHandler([this](QWidget*) { state.dirty.category = true; });
        store = std::make_unique<TCategoryStore>(state, *elements);
        TCategoryStore::THooks hooks;
        hooks.fileName = [this]() { return fileName; };
        hooks.categoryName = [this]() { return name; };
        // Shows the text fields numbered up to the page design's field count and hides the rest.
        // For example, a design with 4 fields on a page that has text fields 1 to 6 leaves 5 and 6
        // hidden.
        hooks.layoutPage = [this](int page) {
            // Fixed designs show their first fields; enough to tell shown from hidden here.
            const int count = getFieldNumberByPageDesign(elements->layout(page).design);
            for (int f = 1; f <= 64; ++f) {
                // Field numbers that have no text field on that page give null and are skipped.
                if (QTextEdit* field = elements->textField(page, f))
                    field->setVisible(f <= count);
            }
        };
        // Records the flag instead of leaving the program. Tests then compare the list with
        // {true}, or expect it to stay empty when no emergency exit may happen.
        hooks.emergencyExit = [this](bool message) { emergencies << message; };
        store->setHooks(hooks);
    }

    // Read by the fileName hook at each call; tests assign it to load another category or to save
    // into a folder that does not exist.
    QString fileName;
    // Returned by the categoryName hook; the missing-file test clears it before loading.
    QString name = "Tutorial";
    // Holds the flags the tests check after each step: dirty.category, exitNoSaveEnabled and
    // SaveErrorShown.
    TRunState state;
    QStackedWidget notebook;
    QTabBar tabs;
    std::unique_ptr<TPageElements> elements;
    std::unique_ptr<TCategoryStore> store;
    // One entry per emergencyExit hook call, holding the flag the store passed.
    QList<bool> emergencies;
};

}  // namespace

// Each private slot is one Qt Test case; a slot ending in _data supplies the rows that QFETCH
// reads in the slot of the same name without it.
class CategoryStoreTest : public QObject
{
    Q_OBJECT

private:
    // Lives for the whole run and is shared by the tests. Several tests list *.tmp or kept files
    // in it, so tests remove the set-aside files they cause.
    QTemporaryDir m_dir;

    // Returns a fresh, writable copy of the tutorial category under the given name in the shared
    // folder.
    QString tutorialCopy(const QString& name)
    {
        const QString file = m_dir.filePath(name);
        // QFile::copy does not overwrite an existing file, so an earlier copy with this name is
        // removed first.
        QFile::remove(file);
        QFile::copy(FV_SOURCE_DIR "/Tutorial/t01-01-Category.nbw", file);
        // Owner read and write are set so the copy can be rewritten whatever permissions the
        // source has.
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        return file;
    }

private Q_SLOTS:
    // The tutorial has six tabs, but only the first page may be built on load. Showing another tab
    // builds just that page, and neither step may mark the category changed.
    void loadShowsTheFirstPageOnlyAndStaysClean()
    {
        TTestContext context;
        TWorkspace ws(tutorialCopy("01-01-Category.nbw"));
        ws.store->LoadCategory();
        QVERIFY(!ws.state.dirty.category);
        QCOMPARE(ws.store->realizedPageCount(), 1);
        QCOMPARE(ws.elements->pageCount(), 6);
        QCOMPARE(ws.tabs.tabText(0), QStringLiteral("Welcome"));
        // Widget object names follow page<N>rich<F> with 1-based page and field numbers.
        QTextEdit* field = ws.notebook.currentWidget()->findChild<QTextEdit*>("page1rich1");
        QVERIFY(field);
        QVERIFY(field->toPlainText().contains("Welcome to Folivo!"));
        QVERIFY(ws.notebook.findChild<QLineEdit*>("page1Title"));
        // Page 2 has a tab but no widgets until it is shown.
        QVERIFY(!ws.notebook.findChild<QTextEdit*>("page2rich1"));  // not shown yet, not built

        // showTab takes a 0-based tab index, so 3 builds page 4 and the built count goes from 1 to
        // 2.
        ws.store->showTab(3);
        QCOMPARE(ws.store->realizedPageCount(), 2);
        QVERIFY(ws.notebook.findChild<QTextEdit*>("page4rich1"));
        QVERIFY(!ws.state.dirty.category);
    }

    // A save with nothing edited must reproduce the file exactly and leave no temporary file
    // beside it.
    void savingUnchangedContentKeepsEveryByte()
    {
        TTestContext context;
        const QString file = tutorialCopy("01-02-Category.nbw");
        const QByteArray before = readAll(file);
        TWorkspace ws(file);
        ws.store->LoadCategory();
        // A second page is built so that more than the first page's widgets take part in the save.
        ws.store->showTab(2);
        // Marked changed by hand with no text changed, so the save covers untouched content.
        ws.state.dirty.category = true;
        ws.store->SaveCategory();
        QCOMPARE(readAll(file), before);
        QVERIFY(!ws.state.dirty.category);
        // An empty list shows no *.tmp file was left in the folder after the save.
        QCOMPARE(QDir(m_dir.path()).entryList({"*.tmp"}), QStringList());
    }

    // The tabs follow the category loaded, more or fewer than before: their
    // number, their captions and the first page, nothing left of the one before.
    void tabsFollowTheLoadedCategory()
    {
        // One workspace loads the tutorial, then a three-page file, then the tutorial again, so
        // the tab count both shrinks and grows.
        TTestContext context;
        const QString tutorial = tutorialCopy("01-03-Category.nbw");
        TCategoryRecord shown;
        // Read straight from the file to get the tutorial's page names as the expected captions.
        QCOMPARE(loadCategoryFile(tutorial, shown), RESULT_LOADSAVEOKAY);
        const QString small = m_dir.filePath("01-04-Category.nbw");
        QFile out(small);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The base record gives three pages named Alpha, Beta and Gamma, whose first field holds
        // "alpha one".
        out.write(writeCategoryFile(CategoryFixtures::baseRecord()));
        out.close();

        TWorkspace ws(tutorial);
        for (const QString& file : {tutorial, small, tutorial}) {
            ws.fileName = file;
            ws.store->LoadCategory();
            const bool isSmall = file == small;
            // An immediately called lambda builds the tutorial captions from the record read
            // above.
            const QStringList captions = isSmall ? QStringList{"Alpha", "Beta", "Gamma"} : [&shown]() {
                QStringList names;
                for (const TCategoryPage& page : shown.pages)
                    names << page.name;
                return names;
            }();
            QCOMPARE(ws.elements->pageCount(), int(captions.size()));
            for (int tab = 0; tab < captions.size(); ++tab)
                QCOMPARE(ws.tabs.tabText(tab), captions[tab]);
            QCOMPARE(ws.tabs.currentIndex(), 0);
            QTextEdit* first = ws.notebook.currentWidget()->findChild<QTextEdit*>("page1rich1");
            QVERIFY(first);
            // The text is expected only when the small file is loaded. Its absence after the
            // second tutorial load shows the first page kept nothing of the small category.
            QCOMPARE(first->toPlainText().contains("alpha one"), isSmall);
            QVERIFY(!ws.state.dirty.category);
            // The store's record must have exactly as many pages as tabs, with no page left over
            // from a longer category.
            QCOMPARE(ws.store->currentRecord().pages.size(), size_t(captions.size()));
        }
    }

    // Typing in one field and saving must change only that field's RTF; every other field and page
    // must keep its record content.
    void anEditChangesOnlyItsField()
    {
        TTestContext context;
        const QString file = tutorialCopy("01-03-Category.nbw");
        TCategoryRecord before;
        QCOMPARE(loadCategoryFile(file, before), RESULT_LOADSAVEOKAY);

        TWorkspace ws(file);
        ws.store->LoadCategory();
        QTextEdit* field = ws.notebook.findChild<QTextEdit*>("page1rich2");
        QVERIFY(field);
        // The cursor is moved to the end so the typed words are appended to the existing text.
        QTextCursor cursor(field->document());
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(" Edited by the test.");
        // The change handler set in TWorkspace marks the category as soon as the text is typed.
        QVERIFY(ws.state.dirty.category);
        ws.store->SaveCategory();

        TCategoryRecord after;
        QCOMPARE(loadCategoryFile(file, after), RESULT_LOADSAVEOKAY);
        QCOMPARE(after.pages.size(), before.pages.size());
        QCOMPARE(after.pages[0].fields[0].rtf, before.pages[0].fields[0].rtf);
        QVERIFY(after.pages[0].fields[1].rtf != before.pages[0].fields[1].rtf);
        QVERIFY(after.pages[0].fields[1].rtf.contains("Edited by the test."));
        // Pages after the first are compared whole, since none of them was touched.
        for (size_t p = 1; p < before.pages.size(); ++p)
            QVERIFY(after.pages[p] == before.pages[p]);
    }

    // A hidden field is dropped from the file and the fields after it move down. Here field 2 of
    // page 1 is written as field 1.
    void hiddenFieldsAreNotWrittenAndTheRestRenumbered()
    {
        TTestContext context;
        const QString file = tutorialCopy("01-04-Category.nbw");
        TCategoryRecord before;
        QCOMPARE(loadCategoryFile(file, before), RESULT_LOADSAVEOKAY);
        TWorkspace ws(file);
        ws.store->LoadCategory();
        // Hiding field 1 of page 1 leaves one field; the saved page must hold exactly the old
        // second field.
        ws.notebook.findChild<QTextEdit*>("page1rich1")->hide();
        ws.state.dirty.category = true;
        ws.store->SaveCategory();
        TCategoryRecord after;
        QCOMPARE(loadCategoryFile(file, after), RESULT_LOADSAVEOKAY);
        QCOMPARE(after.pages[0].fields.size(), size_t(1));
        QVERIFY(after.pages[0].fields[0] == before.pages[0].fields[1]);
        // The exact indentation and CRLF ending of a field line are checked, not only the id.
        QVERIFY(readAll(file).contains("            <Field id = \"1\" >\r\n"));
        // Only the text before page 2 is searched, because later pages may have a field 2 of their
        // own.
        QVERIFY(!readAll(file).left(readAll(file).indexOf("<Page id = \"2\"")).contains("<Field id = \"2\" >"));
    }

    // Loading a file that does not exist creates the long empty form on disk and shows it as two
    // pages. Saving that form while it is still empty writes the short form.
    void missingFileBecomesTheEmptyCategory()
    {
        TTestContext context;
        const QString file = m_dir.filePath("02-05-Category.nbw");
        TWorkspace ws(file);
        ws.name.clear();
        ws.store->LoadCategory();
        // The file on disk must equal the long empty form joined by CodePage1252::joinLines.
        QCOMPARE(readAll(file), CodePage1252::joinLines(emptyCategoryFileLines(true)));
        QCOMPARE(ws.elements->pageCount(), 2);
        // The second page of the empty category uses the four-square design.
        QCOMPARE(ws.elements->layout(1).design, uint8_t(pageDesignFromName("FOUR_FIELDS_SQUARES")));
        QVERIFY(!ws.state.dirty.category);

        // Still nothing in it: written in the short form.
        ws.state.dirty.category = true;
        ws.store->SaveCategory();
        // The same empty content saved again is expected in the short form.
        QCOMPARE(readAll(file), CodePage1252::joinLines(emptyCategoryFileLines(false)));

        // A picture alone is content.
        QTextEdit* field = ws.notebook.findChild<QTextEdit*>("page1rich1");
        // A 3 by 3 image is registered as a document resource and inserted, so the field holds a
        // picture and no text.
        QImage image(3, 3, QImage::Format_RGB32);
        image.fill(Qt::red);
        field->document()->addResource(QTextDocument::ImageResource, QUrl("mem://p"), image);
        QTextCursor(field->document()).insertImage("mem://p");
        ws.store->SaveCategory();
        QVERIFY(readAll(file).contains("<FieldIsEmpty> = \"FALSE\""));
        // \pngblip is the RTF control word that marks PNG picture data, so the picture itself was
        // written.
        QVERIFY(readAll(file).contains("\\pngblip"));
    }

    // Two kinds of damage, each answered yes or no to the repair question. A page id that is a
    // word instead of a number leaves 5 readable pages. A stray line after the start of page 3
    // still leaves all 6.
    void damagedFileIsRepairedOrEndsTheProgram_data()
    {
        QTest::addColumn<bool>("repair");
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        QTest::addColumn<int>("readablePages");
        const QByteArray firstPage = "        <Page id = \"1\" >";
        // The first page itself is sound and shown while the rest is still read.
        const QByteArray thirdPage = "        <Page id = \"3\" >\r\n";
        const QByteArray stray = thirdPage + "stray line nobody wrote\r\n";
        QTest::newRow("first page unreadable, repaired") << true << firstPage << QByteArray("        <Page id = \"one\" >") << 5;
        QTest::newRow("first page unreadable, declined") << false << firstPage << QByteArray("        <Page id = \"one\" >") << 5;
        QTest::newRow("stray line on page 3, repaired") << true << thirdPage << stray << 6;
        QTest::newRow("stray line on page 3, declined") << false << thirdPage << stray << 6;
    }
    // Loads a damaged tutorial over a sound category that is already shown. On yes, the readable
    // pages must end up in a sound file and on screen, with the damaged bytes set aside. On no,
    // the program must ask for one emergency exit and leave the file untouched.
    void damagedFileIsRepairedOrEndsTheProgram()
    {
        QFETCH(bool, repair);
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        QFETCH(int, readablePages);
        TTestContext context;
        // The exit action does nothing, so the test can go on after a declined repair and check
        // the file and the counts.
        context.onEmergencyExit = []() {};
        // Another category is shown before: nothing of it may stay beside the damaged one.
        const QString before = m_dir.filePath("03-02-Category.nbw");
        QFile::remove(before);
        {
            QFile out(before);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(writeCategoryFile(CategoryFixtures::baseRecord()));
        }
        const QString file = tutorialCopy("03-01-Category.nbw");
        QByteArray damaged = readAll(file);
        // Checked first, so replace really damages the file instead of leaving it as it was.
        QVERIFY(damaged.contains(from));
        damaged.replace(from, to);
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(damaged);
        out.close();
        // The answer to the repair question comes from this queue.
        context.scripted.queueAnswer(repair ? TAnswer::Yes : TAnswer::No);

        TWorkspace ws(before);
        ws.store->LoadCategory();
        ws.fileName = file;
        // The second load replaces the shown base category with the damaged tutorial.
        ws.store->LoadCategory();
        const TCategoryRecord shown = ws.store->currentRecord();
        for (const TCategoryPage& page : shown.pages) {
            // No page name or field text of the base category may survive next to the damaged one,
            // whether it was repaired or declined.
            QVERIFY2(!page.name.startsWith("Alpha") && !page.name.startsWith("Beta"), qPrintable(page.name));
            for (const TCategoryField& field : page.fields)
                QVERIFY2(!field.rtf.contains("alpha") && !field.rtf.contains("beta"), field.rtf.constData());
        }
        if (repair) {
            // The pages that could be read carry on in a sound file, and they are what is shown.
            TCategoryRecord readable;
            QCOMPARE(loadCategoryFile(file, readable), RESULT_LOADSAVEOKAY);
            QCOMPARE(int(readable.pages.size()), readablePages);
            QCOMPARE(ws.elements->pageCount(), readablePages);
            QCOMPARE(shown.pages.size(), readable.pages.size());
            for (size_t p = 0; p < readable.pages.size(); ++p)
                QCOMPARE(shown.pages[p].name, readable.pages[p].name);
            // The first page's fields must match what is now in the repaired file, even though
            // that page was shown while the rest was still being read.
            QCOMPARE(shown.pages[0].fields, readable.pages[0].fields);
            QVERIFY(!readAll(file).contains("stray line"));
            // The damaged bytes must be kept unchanged in a Category_*.tmp file. The test removes
            // it so later listings of the folder do not see it.
            const QStringList setAside = QDir(m_dir.path()).entryList({"Category_*.tmp"});
            QVERIFY(!setAside.isEmpty());
            QCOMPARE(readAll(m_dir.filePath(setAside.last())), damaged);
            QFile::remove(m_dir.filePath(setAside.last()));
        } else {
            QCOMPARE(context.emergencyExits, 1);
            // A declined repair must leave the damaged bytes exactly as they were written.
            QCOMPARE(readAll(file), damaged);
        }
    }

    // Fields that trade places keep their own bytes: nothing nobody changed is
    // rewritten, and no field is written with another field's old content.
    void fieldsThatTradePlacesKeepTheirOwnBytes()
    {
        TTestContext context;
        const QString file = tutorialCopy("02-02-Category.nbw");
        TCategoryRecord before;
        QCOMPARE(loadCategoryFile(file, before), RESULT_LOADSAVEOKAY);
        QVERIFY(before.pages[0].fields.size() >= 2);
        QVERIFY(before.pages[0].fields[0].rtf != before.pages[0].fields[1].rtf);
        TWorkspace ws(file);
        ws.store->LoadCategory();
        // Swaps fields 1 and 2 of page 1 together with their description lines. The saved RTF is
        // expected to be swapped byte for byte.
        switchFieldsAndDescriptionLines(*ws.elements, 1, 1, 2);
        ws.state.dirty.category = true;
        ws.store->SaveCategory();

        TCategoryRecord after;
        QCOMPARE(loadCategoryFile(file, after), RESULT_LOADSAVEOKAY);
        QCOMPARE(after.pages[0].fields[0].rtf, before.pages[0].fields[1].rtf);
        QCOMPARE(after.pages[0].fields[1].rtf, before.pages[0].fields[0].rtf);

        // Emptied and filled again: written from what it shows, not from the old bytes.
        QTextEdit* first = ws.notebook.findChild<QTextEdit*>("page1rich1");
        // The field is cleared and refilled, then its modified flag is reset. The save is still
        // expected to write "fresh" and nothing of the old welcome text, so the written text
        // follows what the field shows.
        ws.elements->clearTextField(first);
        first->setPlainText("fresh");
        first->document()->setModified(false);
        ws.state.dirty.category = true;
        ws.store->SaveCategory();
        QCOMPARE(loadCategoryFile(file, after), RESULT_LOADSAVEOKAY);
        QVERIFY(!after.pages[0].fields[0].rtf.contains("Welcome"));
        QVERIFY(after.pages[0].fields[0].rtf.contains("fresh"));
    }

    // The folder cannot take the new file: the user is asked once, the text stays
    // in the window and marked, and leaving without saving becomes possible.
    void failedWriteKeepsTheChangeMarked()
    {
        TTestContext context;
        const QString file = tutorialCopy("02-01-Category.nbw");
        const QByteArray before = readAll(file);
        TWorkspace ws(file);
        ws.store->LoadCategory();
        QTextCursor(ws.notebook.findChild<QTextEdit*>("page1rich1")->document()).insertText("KEEP ");
        // The gone subfolder is never created, so writing the new file there fails.
        ws.fileName = m_dir.filePath("gone/02-01-Category.nbw");
        context.scripted.queueAnswer(TAnswer::No);
        ws.store->SaveCategory();
        QCOMPARE(context.scripted.texts(TScriptedTalk::TKind::Question).size(), 1);
        QVERIFY(ws.state.dirty.category);
        QVERIFY(ws.state.exitNoSaveEnabled);
        QVERIFY(ws.state.SaveErrorShown);
        QVERIFY(ws.emergencies.isEmpty());

        ws.fileName = file;
        // The same text, saved to the original path, must now reach the file.
        ws.store->SaveCategory();
        QVERIFY(!ws.state.dirty.category);
        QVERIFY(!ws.state.SaveErrorShown);
        QVERIFY(readAll(file).contains("KEEP "));
        QVERIFY(readAll(file) != before);
    }

    // Another instance saved the category between the failed read and the
    // creation of the empty form: its notes are never overwritten.
    void emptyFormIsCreatedOnlyWhereNoFileIs()
    {
        TTestContext context;
        const QString file = tutorialCopy("03-03-Category.nbw");
        const QByteArray notes = readAll(file);
        TWorkspace ws(file);
        QCOMPARE(ws.store->createEmptyCategoryFile(file), TCreateResult::Exists);
        QCOMPARE(readAll(file), notes);

        QFile::remove(file);
        ws.store->LoadCategory();
        QCOMPARE(readAll(file), CodePage1252::joinLines(emptyCategoryFileLines(true)));
        QVERIFY(!ws.state.dirty.category);

        // A folder that takes no new file: the empty category stays marked for the next save.
        ws.fileName = m_dir.filePath("gone/03-03-Category.nbw");
        ws.store->LoadCategory();
        QVERIFY(ws.state.dirty.category);
    }

    // Files other tools, hand edits or damage left: after loading, typing a line
    // and saving, every text of the original is in the saved file or in the
    // set-aside copy the user was told about.
    void handEditedFilesLoseNoTextOnSave_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("pages");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("notShown");
        for (const TCategoryFixture& f : CategoryFixtures::fixtures())
            QTest::newRow(f.name) << f.bytes << int(f.state) << f.pages << f.shown << f.notShown;
    }
    // Each row gets its own folder, so set-aside files of one row never appear in another row's
    // listing.
    void handEditedFilesLoseNoTextOnSave()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, state);
        QFETCH(int, pages);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, notShown);
        TTestContext context;
        QTemporaryDir dir;
        const QString file = dir.filePath("01-07-Category.nbw");
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        out.close();
        // Queued before loading, so any repair question is answered yes.
        context.scripted.queueAnswer(TAnswer::Yes);  // repair, when asked

        TWorkspace ws(file);
        ws.store->LoadCategory();
        QVERIFY(ws.emergencies.isEmpty());
        const QStringList errors = context.scripted.texts(TScriptedTalk::TKind::Error);
        // A file that loads with a result other than RESULT_LOADSAVEOKAY must produce exactly one
        // error message, and a clean one none.
        QCOMPARE(errors.size(), state == RESULT_LOADSAVEOKAY ? 0 : 1);
        QString setAside;
        if (state != RESULT_LOADSAVEOKAY) {
            // The name the user is told, and the original under it before anything was written.
            const QString told = context.scripted.texts(TScriptedTalk::TKind::Information).last();
            // The set-aside file name is the second CRLF-separated line of the last information
            // message. It is joined with the row's folder to find the file.
            setAside = dir.filePath(told.section("\r\n", 1, 1));
            QVERIFY2(told.contains(QDir::toNativeSeparators(dir.path())), qPrintable(told));
            // The set-aside copy must hold the original bytes, taken before anything was written.
            QCOMPARE(readAll(setAside), bytes);
        }
        QCOMPARE(ws.elements->pageCount(), pages);

        QString visible;
        // Each tab is shown so its page gets built. isHidden is used rather than isVisible because
        // the notebook itself is never shown here, and only widgets hidden on purpose should be
        // left out.
        for (int tab = 0; tab < pages; ++tab) {
            ws.store->showTab(tab);
            QWidget* page = ws.notebook.currentWidget();
            for (QLineEdit* line : page->findChildren<QLineEdit*>())
                visible += line->isHidden() ? QString() : line->text() + u'\n';
            for (QTextEdit* field : page->findChildren<QTextEdit*>())
                visible += field->isHidden() ? QString() : field->toPlainText() + u'\n';
        }
        for (const QString& text : shown)
            QVERIFY2(visible.contains(text), qPrintable(text));
        for (const QString& text : notShown)
            QVERIFY2(!visible.contains(text), qPrintable(text));

        ws.store->showTab(0);
        QTextEdit* first = ws.notebook.findChild<QTextEdit*>("page1rich1");
        QVERIFY(first);
        QTextCursor cursor(first->document());
        // A new QTextCursor starts at position 0, so the line is put before the field's first
        // text.
        cursor.insertText("typed by the test\n");
        QVERIFY(ws.state.dirty.category);
        ws.store->SaveCategory();
        QVERIFY(!ws.state.dirty.category);

        const QByteArray saved = readAll(file);
        QVERIFY(saved.contains("typed by the test"));
        const QByteArray kept = setAside.isEmpty() ? QByteArray() : readAll(setAside);
        // The edited field is written anew: its words must stay, not its RTF lines.
        static const QRegularExpression rtfControl(QStringLiteral("\\\\[a-z]+-?[0-9]* ?|[{}]"));
        for (const QString& text : categoryFileTexts(bytes, 2)) {
            const QByteArray words = CodePage1252::encode(QString(text).remove(rtfControl).trimmed());
            // Each text of the original must be in the saved file, in the set-aside copy, or, for
            // the rewritten field, present as its plain words. Empty words cannot pass through the
            // last branch.
            QVERIFY2(fileHoldsText(saved, text) || fileHoldsText(kept, text) || (!words.isEmpty() && saved.contains(words)),
                     qPrintable(text));
        }
    }

    // The page shown after a load reuses the widgets of the page shown before:
    // they get the new category's content, and nothing of the old one stays in
    // a field, shown or written, whatever the two pages' field counts.
    void theShownPageIsRefilledInPlace_data()
    {
        // Rows pair the design and field count of the category shown first with those of the one
        // loaded next; the field counts may be below the design's own.
        QTest::addColumn<QByteArray>("beforeDesign");
        QTest::addColumn<int>("beforeFields");
        QTest::addColumn<QByteArray>("afterDesign");
        QTest::addColumn<int>("afterFields");
        QTest::newRow("same design, same fields") << QByteArray("FOUR_FIELDS_SQUARES") << 4
                                                  << QByteArray("FOUR_FIELDS_SQUARES") << 4;
        QTest::newRow("file holds fewer fields than its design") << QByteArray("FOUR_FIELDS_SQUARES") << 4
                                                                 << QByteArray("FOUR_FIELDS_SQUARES") << 2;
        QTest::newRow("design with fewer fields") << QByteArray("FOUR_FIELDS_SQUARES") << 4
                                                  << QByteArray("ONE_FIELD") << 1;
        QTest::newRow("design with more fields") << QByteArray("ONE_FIELD") << 1
                                                 << QByteArray("FOUR_FIELDS_SQUARES") << 4;
    }

    // Loads one category, then another into the same workspace. Page 1's first text field must be
    // the same widget, filled only with the new content.
    void theShownPageIsRefilledInPlace()
    {
        QFETCH(QByteArray, beforeDesign);
        QFETCH(int, beforeFields);
        QFETCH(QByteArray, afterDesign);
        QFETCH(int, afterFields);
        TTestContext context;
        QTemporaryDir dir;
        // Writes a base record whose first page uses the given design and holds fields 1 to n,
        // each with description "<word><n>" and text "<word> text <n>".
        auto write = [&dir](const QString& name, const char* design, int fields, const QByteArray& word) {
            std::vector<TCategoryField> content;
            for (int f = 1; f <= fields; ++f)
                content.push_back(CategoryFixtures::field(QString::fromLatin1(word) + QString::number(f),
                                                          word + " text " + QByteArray::number(f)));
            TCategoryRecord record = CategoryFixtures::baseRecord();
            record.pages[0] = CategoryFixtures::page(QString::fromLatin1(word), QString(), design, content);
            const QString file = dir.filePath(name);
            QFile out(file);
            out.open(QIODevice::WriteOnly);
            out.write(writeCategoryFile(record));
            return file;
        };
        const QString before = write("01-01-Category.nbw", beforeDesign.constData(), beforeFields, "old");
        const QString after = write("01-02-Category.nbw", afterDesign.constData(), afterFields, "new");

        TWorkspace ws(before);
        ws.store->LoadCategory();
        QTextEdit* first = ws.elements->textField(1, 1);
        QVERIFY(first);
        ws.fileName = after;
        ws.store->LoadCategory();
        // Comparing pointers shows the widget was reused, not rebuilt.
        QCOMPARE(ws.elements->textField(1, 1), first);
        QVERIFY(!ws.state.dirty.category);

        // Walks page 1's text fields until the first number without one.
        for (int f = 1; f <= kMaxFieldsPerPage; ++f) {
            QTextEdit* field = ws.elements->textField(1, f);
            if (!field)
                break;
            QVERIFY2(!field->toPlainText().contains("old"), qPrintable(field->objectName()));
            if (QLineEdit* description = ws.elements->descriptionLine(1, f))
                QVERIFY2(!description->text().contains("old"), qPrintable(description->objectName()));
            if (f <= afterFields)
                QCOMPARE(field->toPlainText(), QStringLiteral("new text %1").arg(f));
            // Fields past the new design's count must be hidden, whatever the old design showed.
            if (f > getFieldNumberByPageDesign(pageDesignFromName(QString::fromLatin1(afterDesign))))
                QVERIFY2(field->isHidden(), qPrintable(field->objectName()));
        }
        const TCategoryRecord shown = ws.store->currentRecord();
        QCOMPARE(shown.pages[0].name, QStringLiteral("new"));
        for (size_t f = 0; f < shown.pages[0].fields.size(); ++f) {
            const TCategoryField& field = shown.pages[0].fields[f];
            // Record fields past the file's own count are marked empty. For the row with 2 fields
            // in a four-field design, fields 3 and 4 are.
            QCOMPARE(field.empty, int(f) >= afterFields);
            QVERIFY(!field.rtf.contains("old") && !field.descriptionText.contains("old"));
        }
    }

    // Widgets of pages shown in the category before stay as they were until
    // their page is shown in the next one: then nothing of the old content
    // shows or is written, whatever the pages' field counts and titles.
    void pagesShownBeforeKeepNothingOfTheirCategory_data()
    {
        QTest::addColumn<int>("afterPages");
        QTest::newRow("as many pages") << 3;
        QTest::newRow("fewer pages") << 2;
    }
    // Three pages of the old category are built, each with four yellow fields and red
    // descriptions. After loading a category with as many or fewer pages, each tab is shown again
    // and must carry only the new titles, texts, visibility and default colours.
    void pagesShownBeforeKeepNothingOfTheirCategory()
    {
        QFETCH(int, afterPages);
        TTestContext context;
        QTemporaryDir dir;
        std::vector<TCategoryField> oldFields;
        for (int f = 1; f <= 4; ++f) {
            oldFields.push_back(CategoryFixtures::field(QStringLiteral("old desc %1").arg(f), "old text"));
            // These colours differ from the defaults checked later, so a colour left over would
            // fail the test.
            oldFields.back().backgroundColor = 0x00FFFF;  // yellow (BGR)
            oldFields.back().descriptionFontColor = 0x0000FF;  // red
        }
        TCategoryRecord before = CategoryFixtures::baseRecord();
        for (int p = 0; p < 3; ++p)
            before.pages[size_t(p)] = CategoryFixtures::page("old", "old title", "FOUR_FIELDS_SQUARES", oldFields);
        TCategoryRecord after = CategoryFixtures::baseRecord();
        // Page 3 gets two fields, one of them blank, and a hidden title, while its design shows
        // four fields.
        after.pages[2] = CategoryFixtures::page("Gamma", QString(), "FOUR_FIELDS_SQUARES",
                                                {CategoryFixtures::field("gamma desc", "gamma text"),
                                                 CategoryFixtures::field(QString(), QByteArray())});
        after.pages[2].titleShown = false;
        // Cutting to two pages gives the "fewer pages" row its shorter category.
        after.pages.resize(size_t(afterPages));
        const auto write = [&dir](const QString& name, const TCategoryRecord& record) {
            QFile out(dir.filePath(name));
            out.open(QIODevice::WriteOnly);
            out.write(writeCategoryFile(record));
            return out.fileName();
        };
        TWorkspace ws(write("01-01-Category.nbw", before));
        ws.store->LoadCategory();
        // Showing every tab builds widgets on all three old pages.
        for (int tab = 0; tab < 3; ++tab)
            ws.store->showTab(tab);
        ws.fileName = write("01-02-Category.nbw", after);
        ws.store->LoadCategory();

        for (int tab = 0; tab < afterPages; ++tab) {
            // The tab bar and showTab are both set, as a user's tab change would do.
            ws.tabs.setCurrentIndex(tab);
            ws.store->showTab(tab);
            const int p = tab + 1;
            const TCategoryPage& expected = after.pages[size_t(tab)];
            QLineEdit* title = ws.elements->titleLine(p);
            QCOMPARE(title->text(), expected.titleText);
            QCOMPARE(title->isHidden(), !expected.titleShown);
            const int shown = getFieldNumberByPageDesign(expected.design);
            for (int f = 1; f <= 4; ++f) {
                QTextEdit* field = ws.elements->textField(p, f);
                QLineEdit* description = ws.elements->descriptionLine(p, f);
                QVERIFY2(!field->toPlainText().contains("old"), qPrintable(field->objectName()));
                QVERIFY2(!description->text().contains("old"), qPrintable(description->objectName()));
                // Hidden exactly when the field number is past the design's count.
                QCOMPARE(field->isHidden(), f > shown);
                // Nor their colours, not even on fields the design shows beyond the page's own.
                QCOMPARE(field->palette().color(QPalette::Base), QColor(Qt::white));
                QCOMPARE(description->palette().color(QPalette::Text), QColor(Qt::black));
            }
        }
        const TCategoryRecord record = ws.store->currentRecord();
        QCOMPARE(int(record.pages.size()), afterPages);
        for (const TCategoryPage& page : record.pages) {
            QVERIFY(!page.titleText.contains("old"));
            for (const TCategoryField& field : page.fields) {
                QVERIFY(!field.rtf.contains("old") && !field.descriptionText.contains("old"));
                // The record must carry default colours too, not only the widgets.
                QCOMPARE(field.backgroundColor, clWhite);
                QCOMPARE(field.descriptionFontColor, clBlack);
            }
        }
    }

    // A reused field shows its new text from the start, wherever the scroll
    // bar of the text before stood.
    void aRefilledFieldShowsItsTextFromTheStart()
    {
        TTestContext context;
        QTemporaryDir dir;
        // Sixty RTF lines of the form "line N\par ", enough to overflow a small field.
        QByteArray lines;
        for (int i = 1; i <= 60; ++i)
            lines += "line " + QByteArray::number(i) + "\\par ";
        auto write = [&dir, &lines](const QString& name, const QByteArray& word) {
            TCategoryRecord record = CategoryFixtures::baseRecord();
            record.pages[0] = CategoryFixtures::page(QString::fromLatin1(word), QString(), "ONE_FIELD",
                                                     {CategoryFixtures::field(QString(), word + " " + lines)});
            const QString file = dir.filePath(name);
            QFile out(file);
            out.open(QIODevice::WriteOnly);
            out.write(writeCategoryFile(record));
            return file;
        };
        const QString before = write("01-01-Category.nbw", "old");
        const QString after = write("01-02-Category.nbw", "new");
        // The first field of a shown workspace, small enough to scroll.
        auto loadShown = [](TWorkspace& workspace) {
            workspace.notebook.resize(400, 300);
            workspace.notebook.show();
            workspace.store->LoadCategory();
            QTextEdit* first = workspace.elements->textField(1, 1);
            if (first)
                first->setGeometry(0, 0, 200, 100);
            return first;
        };
        TWorkspace ws(before);
        QTextEdit* field = loadShown(ws);
        QVERIFY(field);
        QVERIFY(field->isVisible());
        field->moveCursor(QTextCursor::End);
        // The field is scrolled to the bottom so a reused field would start away from the top.
        field->verticalScrollBar()->setValue(field->verticalScrollBar()->maximum());
        QVERIFY(field->verticalScrollBar()->value() > 0);

        ws.fileName = after;
        ws.store->LoadCategory();
        QCOMPARE(ws.elements->textField(1, 1), field);
        QVERIFY(field->toPlainText().startsWith("new line 1"));
        // A maximum above zero shows the field can scroll, so the value 0 really means the top.
        QVERIFY(field->verticalScrollBar()->maximum() > 0);
        QCOMPARE(field->verticalScrollBar()->value(), 0);

        // A field shown for the first time starts at its text's start too.
        TWorkspace fresh(after);
        QTextEdit* first = loadShown(fresh);
        QVERIFY(first);
        // Waits until the window is on screen and runs pending events, so layout and scroll
        // updates finish before the check.
        QVERIFY(QTest::qWaitForWindowExposed(&fresh.notebook));
        QCoreApplication::processEvents();
        QVERIFY(first->verticalScrollBar()->maximum() > 0);
        QCOMPARE(first->verticalScrollBar()->value(), 0);
    }

    // The save of a category being left runs while the next one is read and
    // shown. Written, the file holds the change; not written, the category left
    // comes back as it was, on its tab, before its save goes the usual way.
    void aSaveOnLeavingThatFailsBringsTheCategoryBack_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::newRow("written") << "none";
        QTest::newRow("folder gone: asked once, stays marked") << "folder";
        QTest::newRow("move into place fails: the file with the notes is named") << "rename";
        QTest::newRow("saved by another meanwhile: the change is kept beside") << "another";
    }
    // The left category's save starts, the next category is loaded and shown, then the save
    // finishes. When the save fails, takeBackLeftCategory must restore the left category's tabs,
    // current tab and text, except when another instance saved first; then the change is kept in a
    // separate file.
    void aSaveOnLeavingThatFailsBringsTheCategoryBack()
    {
        QFETCH(QString, failure);
        TTestContext context;
        const QString left = tutorialCopy("04-01-Category.nbw");
        const QString next = m_dir.filePath("04-02-Category.nbw");
        const QByteArray other = writeCategoryFile(CategoryFixtures::baseRecord());
        // The next category is written through safeSaveBytes, so it is a sound file before the
        // test starts.
        QVERIFY(safeSaveBytes(next, other).ok());
        TWorkspace ws(left);
        ws.store->LoadCategory();
        QStringList captions;
        for (int tab = 0; tab < ws.tabs.count(); ++tab)
            captions << ws.tabs.tabText(tab);
        ws.tabs.setCurrentIndex(1);
        ws.store->showTab(1);
        // The edit is on the second page, so restoring must bring back the current tab as well as
        // the text.
        QTextCursor(ws.notebook.findChild<QTextEdit*>("page2rich1")->document()).insertText("KEEP ");
        QVERIFY(ws.state.dirty.category);
        if (failure == "folder") {
            ws.fileName = m_dir.filePath("gone/04-01-Category.nbw");
            context.scripted.queueAnswer(TAnswer::No);
        } else if (failure == "rename") {
            // Every rename call fails.
            context.failRename = [](int, const QString&, const QString&) { return true; };
        } else if (failure == "another") {
            // The left file is replaced behind the store's back, as another instance saving in the
            // meantime would do.
            QVERIFY(safeSaveBytes(left, other).ok());
        }

        // Kept because the folder case changes fileName to a path that cannot be written.
        const QString leftName = ws.fileName;
        QVERIFY(ws.store->beginSaveOnLeaving());
        ws.fileName = next;
        QVERIFY(ws.store->loadCategoryIfSound());
        // The next category's first field is shown before the left category's save has finished.
        QVERIFY(ws.notebook.currentWidget()->findChild<QTextEdit*>("page1rich1")->toPlainText().contains("alpha one"));
        const bool written = ws.store->finishSaveOnLeaving();
        QCOMPARE(written, failure == "none");
        if (written) {
            QVERIFY(readAll(left).contains("KEEP "));
            QVERIFY(!ws.state.dirty.category);
            QCOMPARE(ws.tabs.tabText(0), QStringLiteral("Alpha"));
            return;
        }
        // The fileName hook is read again, so it must name the left category before it is taken
        // back.
        ws.fileName = leftName;
        ws.store->takeBackLeftCategory();
        context.failRename = nullptr;
        if (failure == "another") {
            // The other instance's version is shown; the change waits in a file beside it.
            QCOMPARE(readAll(left), other);
            // The pending change must be kept in exactly one 04-01-Category-kept-*.nbw file, which
            // the test removes afterwards.
            const QStringList kept = QDir(m_dir.path()).entryList({"04-01-Category-kept-*.nbw"});
            QCOMPARE(kept.size(), 1);
            QVERIFY(readAll(m_dir.filePath(kept[0])).contains("KEEP "));
            QVERIFY(!ws.state.dirty.category);
            QFile::remove(m_dir.filePath(kept[0]));
            return;
        }
        QStringList shown;
        for (int tab = 0; tab < ws.tabs.count(); ++tab)
            shown << ws.tabs.tabText(tab);
        QCOMPARE(shown, captions);
        // Tab index 1, where the edit was made, must be current again.
        QCOMPARE(ws.tabs.currentIndex(), 1);
        QTextEdit* field = ws.notebook.currentWidget()->findChild<QTextEdit*>("page2rich1");
        QVERIFY(field && field->toPlainText().startsWith("KEEP "));
        if (failure == "folder") {
            QVERIFY(ws.state.dirty.category);
            QCOMPARE(context.scripted.texts(TScriptedTalk::TKind::Question).size(), 1);
            QVERIFY(ws.state.SaveErrorShown);
            QVERIFY(ws.emergencies.isEmpty());
            // What came back is what the next save writes.
            ws.fileName = left;
            // Only the folder case may save normally: the restored content must then reach the
            // real file.
            ws.store->SaveCategory();
            QVERIFY(!ws.state.dirty.category);
            QVERIFY(readAll(left).contains("KEEP "));
        } else {
            // A failed rename ends with one emergency exit requested with true.
            QCOMPARE(ws.emergencies, QList<bool>({true}));
            const QString message = context.scripted.texts(TScriptedTalk::TKind::Error).value(0);
            // The temporary file's path is taken from the first place the folder path appears in
            // the error message, up to the end of that line.
            const QString temp = message.mid(message.indexOf(m_dir.path())).section("\r\n", 0, 0);
            QVERIFY2(readAll(temp).contains("KEEP "), qPrintable(message));
            QVERIFY(!readAll(left).contains("KEEP "));
            QFile::remove(temp);
        }
    }

    // A field the design did not show becomes an ordinary field once a design shows it.
    void fieldsBeyondTheDesignFollowTheUserOnceShown()
    {
        TTestContext context;
        QTemporaryDir dir;
        TCategoryRecord record = CategoryFixtures::baseRecord();
        // The second page gets one field more than its design shows, so it loads hidden.
        record.pages[1].fields.push_back(CategoryFixtures::field(QString(), "beta second"));
        const QString file = dir.filePath("01-08-Category.nbw");
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(writeCategoryFile(record));
        out.close();
        TWorkspace ws(file);
        ws.store->LoadCategory();
        ws.store->showTab(1);
        QTextEdit* second = ws.notebook.findChild<QTextEdit*>("page2rich2");
        QVERIFY(second && second->isHidden());
        // Shown by a design with two fields, then hidden again by one with one field.
        second->show();
        second->hide();
        ws.state.dirty.category = true;
        ws.store->SaveCategory();
        QVERIFY(!readAll(file).contains("beta second"));
    }

    // Each rename of the save fails in turn: the notes survive under a name the message gives.
    void failedRenamesKeepTheNotes_data()
    {
        // failing lists the numbers of the rename calls that fail, counted in the order the save
        // makes them. withLinks decides whether linking is allowed to succeed.
        QTest::addColumn<bool>("withLinks");
        QTest::addColumn<QList<int>>("failing");
        QTest::newRow("link: moving the new file in") << true << QList<int>{1};
        QTest::newRow("setting the old file aside") << false << QList<int>{1};
        QTest::newRow("moving the new file in") << false << QList<int>{2};
        QTest::newRow("moving in and restoring") << false << QList<int>{2, 3};
    }
    void failedRenamesKeepTheNotes()
    {
        QFETCH(bool, withLinks);
        QFETCH(QList<int>, failing);
        TTestContext context;
        // Links fail in every row except the one that uses them.
        context.failLink = !withLinks;
        const QString file = tutorialCopy("03-02-Category.nbw");
        const QByteArray before = readAll(file);
        TWorkspace ws(file);
        ws.store->LoadCategory();
        QTextCursor(ws.notebook.findChild<QTextEdit*>("page1rich1")->document()).insertText("NEW ");
        // The callback receives each rename's call number and fails the ones listed for the row.
        context.failRename = [failing](int call, const QString&, const QString&) { return failing.contains(call); };
        ws.store->SaveCategory();

        // Every row is expected to end in one emergency exit requested with true.
        QCOMPARE(ws.emergencies, QList<bool>({true}));
        const QString message = context.scripted.texts(TScriptedTalk::TKind::Error).value(0);
        const QString temp = message.mid(message.indexOf(m_dir.path())).section("\r\n", 0, 0);
        QVERIFY2(readAll(temp).contains("NEW "), qPrintable(message));
        // When both moving in and restoring fail, the message also names the file that holds the
        // category as it was. That file must equal the original bytes.
        if (failing.size() == 2) {
            const QString backup = message.section("\r\nThe category as it was before is in this file: ", 1);
            QCOMPARE(readAll(backup), before);
            QFile::remove(backup);
        } else {
            // Otherwise the category file itself must still hold the original bytes.
            QCOMPARE(readAll(file), before);
        }
        QFile::remove(temp);
    }
};

int main(int argc, char* argv[])
{
    // A QApplication is needed because the tests create widgets; qExec runs each private slot with
    // the command-line options.
    QApplication app(argc, argv);
    CategoryStoreTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "CategoryStoreTest.moc"
