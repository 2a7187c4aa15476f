// The page elements' fonts and text zoom: what a field draws follows the zoom
// percent while its stored text stays as it was; blank fields take the field
// size without counting as an edit; titles and descriptions take their sizes.

#include "MainWindow.h"
#include "FormRun.h"
#include "TestContext.h"
#include "pages/FieldContent.h"
#include "pages/PageElements.h"
#include "pages/FreeformMode.h"
#include "pages/Search.h"
#include "shell/LayoutCoordinator.h"
#include "shell/ShellFrame.h"
#include "workspace/CategoryButtons.h"
#include "workspace/PageTabs.h"
#include "shell/PageFonts.h"
#include "shell/ZoomHelper.h"

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QTabBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

namespace {

// Height of the dark pixels the field draws: the size the user sees.
int inkHeight(QTextEdit* field)
{
    // Renders the viewport to an image and scans it row by row. Each row with any pixel darker
    // than mid-grey moves bottom down, and the first such row fixes top. The height counts every
    // row from top to bottom, including the gap between lines. For example, dark rows 10 through
    // 45 give 36. A field with no dark pixel gives 0.
    const QImage image = field->viewport()->grab().toImage();
    int top = -1;
    int bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 128) {
                if (top < 0)
                    top = y;
                bottom = y;
                // One dark pixel is enough to count the row, so the rest of it is skipped.
                break;
            }
        }
    }
    return top < 0 ? 0 : bottom - top + 1;
}

// Builds a TSizes with the four members these tests vary. The defaults are a 10-point blank field,
// a 14-point title and a 12-point description.
PageFonts::TSizes sizes(int zoom, int blank = 10, int title = 14, int description = 12)
{
    PageFonts::TSizes s;
    s.zoomPercent = zoom;
    s.blankField = blank;
    s.title = title;
    s.description = description;
    return s;
}

// Text put into a field as loading a category puts it: not counted as a change.
void fillAsLoaded(TPageElements& elements, QTextEdit* field, const QTextCharFormat& format, const QString& text)
{
    // While loading is on, edits are not reported to the change handler. setModified(false) then
    // clears the document flag that insertPlainText sets, so the field looks untouched either way.
    elements.setLoading(true);
    // Merged before inserting, so the inserted characters carry the format, for example 9 points
    // or an old face, just as loaded text would.
    field->mergeCurrentCharFormat(format);
    field->insertPlainText(text);
    field->document()->setModified(false);
    elements.setLoading(false);
}

// A field filled from RTF as a loaded category fills it: two lines at 20 points.
const QByteArray kTwoLines = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs40 HHHH\\par HHHH}";

}  // namespace

class PageFontsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void zoomScalesTheDrawingNotTheText()
    {
        TTestContext context;
        QStackedWidget notebook;
        QTabBar tabs;
        TPageElements elements(&notebook, &tabs);
        QTextEdit* field = elements.getTextFieldIfMissingCreate(1, 1);
        field->setGeometry(0, 0, 400, 300);
        // The RTF is loaded before the change handler is installed, so loading itself cannot add
        // to the count.
        FieldContent::setFromRtf(field, kTwoLines);
        int changes = 0;
        elements.setChangeHandler([&changes](QWidget*) { ++changes; });
        notebook.resize(400, 300);
        notebook.show();
        field->show();
        // The grab in inkHeight only shows real glyphs once the window has been painted.
        QVERIFY(QTest::qWaitForWindowExposed(&notebook));
        const int full = inkHeight(field);
        // Two 20-point lines must be more than 20 pixels high. This rules out a blank or unpainted
        // field before the ratios below are compared.
        QVERIFY(full > 20);

        PageFonts::applyToField(field, sizes(50));
        QCOMPARE(PageFonts::fieldZoomPercent(field), 50);
        const int half = inkHeight(field);
        // Two lines of 20 points drawn at half size: about half as high (hinting aside).
        QVERIFY2(half * 10 >= full * 4 && half * 10 <= full * 6, qPrintable(QStringLiteral("%1 -> %2").arg(full).arg(half)));
        // The text keeps its sizes and its bytes; nothing counts as a change.
        QTextCursor at(field->document());
        // A cursor's charFormat is the format of the character before it, so position 1 reads the
        // first stored H.
        at.setPosition(1);
        QCOMPARE(at.charFormat().fontPointSize(), 20.0);
        QVERIFY(FieldContent::keepsOriginal(field));
        // Byte equality with the loaded RTF shows that zooming changed only how the text is drawn,
        // not the stored sizes.
        QCOMPARE(FieldContent::toRtf(field), kTwoLines);
        QCOMPARE(changes, 0);
        // Typing goes on at the stored size and is written at it.
        elements.setChangeHandler(nullptr);
        QTextCursor end(field->document());
        end.movePosition(QTextCursor::End);
        field->setTextCursor(end);
        // Text typed at the end takes the format of the last character. The new X is therefore
        // stored at 20 points, which RTF writes as \fs40 in half-points.
        QTest::keyClicks(field, "X");
        QVERIFY(!FieldContent::keepsOriginal(field));
        QVERIFY(FieldContent::toRtf(field).contains("\\fs40"));

        PageFonts::applyToField(field, sizes(100));
        QCOMPARE(PageFonts::fieldZoomPercent(field), 100);
        // Going back to 100 percent must give the same pixel height as before any zoom, not only a
        // similar one.
        QCOMPARE(inkHeight(field), full);
    }

    // A field counts as blank only if it holds a single paragraph of spaces or tabs. A newline
    // makes a second paragraph, and the object replacement character U+FFFC counts as content.
    void blankFieldsTakeTheFieldSize_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("sized");
        QTest::newRow("empty") << QString() << true;
        QTest::newRow("blanks") << QStringLiteral("   ") << true;
        QTest::newRow("a tab") << QStringLiteral("\t") << true;
        QTest::newRow("a letter") << QStringLiteral("  x") << false;
        QTest::newRow("two blank lines") << QStringLiteral(" \n ") << false;
        QTest::newRow("a picture character") << QString(QChar(0xfffc)) << false;
    }
    void blankFieldsTakeTheFieldSize()
    {
        QFETCH(QString, text);
        QFETCH(bool, sized);
        TTestContext context;
        QStackedWidget notebook;
        QTabBar tabs;
        TPageElements elements(&notebook, &tabs);
        QTextEdit* field = elements.getTextFieldIfMissingCreate(1, 1);
        QTextCharFormat nine;
        nine.setFontPointSize(9);
        // Loaded at 9 points. With a field size of 11, blank fields must move to 11 while fields
        // with content keep their 9.
        fillAsLoaded(elements, field, nine, text);
        int changes = 0;
        elements.setChangeHandler([&changes](QWidget*) { ++changes; });

        QCOMPARE(PageFonts::holdsOnlyBlanks(field), sized);
        PageFonts::applyToField(field, sizes(100, 11));
        QCOMPARE(field->currentCharFormat().fontPointSize(), sized ? 11.0 : 9.0);
        QTextCursor first(field->document());
        // Empty text has no character to read a format from, so only the field's current format is
        // checked for that row.
        first.setPosition(text.isEmpty() ? 0 : 1);
        if (!text.isEmpty())
            QCOMPARE(first.charFormat().fontPointSize(), sized ? 11.0 : 9.0);
        // Resizing blanks is formatting, not an edit, so neither the change handler nor the
        // modified flag may react.
        QCOMPARE(changes, 0);
        QVERIFY(!field->document()->isModified());
    }

    void linesTakeTitleAndDescriptionSizes()
    {
        TTestContext context;
        QStackedWidget notebook;
        QTabBar tabs;
        TPageElements elements(&notebook, &tabs);
        // Page 2 gets lines and fields, while page 1 has only a field. This shows applyToAllPages
        // also reaches a page with no title or description.
        for (int f = 1; f <= 3; ++f)
            elements.getDescriptionLineIfMissingCreate(2, f);
        elements.getTextFieldIfMissingCreate(2, 1);
        elements.getTextFieldIfMissingCreate(2, 2);
        elements.getTextFieldIfMissingCreate(2, 3);
        elements.getTitleLineOfPageIfMissingCreate(2);
        elements.getTextFieldIfMissingCreate(1, 1);
        // Arguments in order: zoom 80 percent, blank field 10, title 17, description 13 points.
        PageFonts::applyToAllPages(elements, sizes(80, 10, 17, 13));
        QCOMPARE(elements.titleLine(2)->font().pointSize(), 17);
        for (int f = 1; f <= 3; ++f) {
            QCOMPARE(elements.descriptionLine(2, f)->font().pointSize(), 13);
            QCOMPARE(PageFonts::fieldZoomPercent(elements.textField(2, f)), 80);
        }
        QCOMPARE(PageFonts::fieldZoomPercent(elements.textField(1, 1)), 80);
        // The title stays bold: only its size follows.
        QVERIFY(elements.titleLine(2)->font().bold());
    }

    void theWindowGivesItsFieldsTheZoomOfItsHeight()
    {
        QTemporaryDir dir;
        startedFolder(dir);
        TRun run;
        run.start(dir.path());
        run.runStartUpStages();
        const int screenHeight = run.form->screen()->size().height();
        QTextEdit* first = run.form->pageElements().textField(1, 1);
        QVERIFY(first);
        // Full screen height first, then two smaller heights. The expected zoom comes from the
        // same ZoomHelper functions, fed with the outer height.
        for (const int height : {screenHeight, 450, 360}) {
            run.form->resize(run.form->width(), height);
            run.form->layoutCoordinator().rescaleLayout();
            // frameGeometry includes the window frame, and the zoom is derived from that outer
            // height, not from the client height set by resize.
            const int outer = run.form->frameGeometry().height();
            const int expected =
                ZoomHelper::textZoomPercent(outer, screenHeight, ZoomHelper::sizeClassOf(outer));
            QCOMPARE(PageFonts::fieldZoomPercent(first), expected);
            // Any window shorter than nine tenths of the screen must draw smaller than stored.
            if (height < screenHeight * 9 / 10)
                QVERIFY(expected < 100);
        }
        // A page made after the resize starts at the same zoom.
        run.form->pageTabs().InsertPage();
        // textField takes page numbers starting at 1, with the original page as page 1, so the
        // tab's page index is shifted by one.
        const int page = run.form->pageElements().pageOfTab(run.form->pageElements().tabs()->currentIndex()) + 1;
        QVERIFY(page != 1);
        QCOMPARE(PageFonts::fieldZoomPercent(run.form->pageElements().textField(page, 1)),
                 PageFonts::fieldZoomPercent(first));
        // A page out of view while the window changed follows when it is shown again.
        const int zoomBefore = PageFonts::fieldZoomPercent(first);
        // Back at full height. The new page is the current one, so it must reach 100 at once. The
        // first page is on a hidden tab and only catches up once it is shown, hence the QTRY wait
        // below.
        run.form->resize(run.form->width(), screenHeight);
        run.form->layoutCoordinator().rescaleLayout();
        QCOMPARE(PageFonts::fieldZoomPercent(run.form->pageElements().textField(page, 1)), 100);
        run.form->pageElements().tabs()->setCurrentIndex(0);
        QTRY_COMPARE(PageFonts::fieldZoomPercent(first), 100);
        QVERIFY(zoomBefore < 100);
        run.form->ExitFolivo(true);
    }

    void blankFieldsAndLinesTakeTheUserFace_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("faced");
        QTest::newRow("empty") << QString() << true;
        QTest::newRow("blanks and a tab") << QStringLiteral(" \t ") << true;
        QTest::newRow("a word") << QStringLiteral("word") << false;
        QTest::newRow("two blank lines") << QStringLiteral(" \n ") << false;
    }
    void blankFieldsAndLinesTakeTheUserFace()
    {
        QFETCH(QString, text);
        QFETCH(bool, faced);
        TTestContext context;
        QStackedWidget notebook;
        QTabBar tabs;
        TPageElements elements(&notebook, &tabs);
        // The user face is set before the elements are created, so they start in FvOldFace. The
        // field's text is then loaded in that face at 9 points.
        elements.setUserFont(QStringLiteral("FvOldFace"));
        QTextEdit* field = elements.getTextFieldIfMissingCreate(2, 1);
        QLineEdit* title = elements.getTitleLineOfPageIfMissingCreate(2);
        QLineEdit* description = elements.getDescriptionLineIfMissingCreate(2, 1);
        QTextCharFormat old;
        old.setFontFamilies({QStringLiteral("FvOldFace")});
        old.setFontPointSize(9);
        fillAsLoaded(elements, field, old, text);
        int changes = 0;
        elements.setChangeHandler([&changes](QWidget*) { ++changes; });

        // Blank fields take the new face in their current format, their characters and the
        // document's default font. Fields with content keep the face they stored, and title and
        // description lines always switch.
        PageFonts::applyFaceToAllPages(elements, QStringLiteral("FvNewFace"));
        const QString expected = faced ? QStringLiteral("FvNewFace") : QStringLiteral("FvOldFace");
        // value(0) gives an empty string for an empty family list, so a missing face fails the
        // comparison instead of indexing out of range.
        QCOMPARE(field->currentCharFormat().fontFamilies().toStringList().value(0), expected);
        if (!text.isEmpty()) {
            QTextCursor first(field->document());
            first.setPosition(1);
            QCOMPARE(first.charFormat().fontFamilies().toStringList().value(0), expected);
            // Only the face changes: the stored size stays.
            QCOMPARE(first.charFormat().fontPointSize(), 9.0);
        }
        QCOMPARE(field->document()->defaultFont().family(), expected);
        // Lines always take the face and keep their weight.
        QCOMPARE(title->font().family(), QStringLiteral("FvNewFace"));
        QVERIFY(title->font().bold());
        QCOMPARE(description->font().family(), QStringLiteral("FvNewFace"));
        QCOMPARE(changes, 0);
        QVERIFY(!field->document()->isModified());
    }

    void labelAndProgressTakeTheSearchBoxSize()
    {
        QTemporaryDir dir;
        startedFolder(dir);
        TRun run;
        run.start(dir.path());
        run.runStartUpStages();
        TMainWindow& form = *run.form;
        QProgressBar* progress = form.search().progressBar();
        QWidget* searchBox = form.search().topBar();
        const int screenHeight = form.screen()->size().height();
        QSet<int> sizesSeen;
        for (const int height : {screenHeight, 450, 360}) {
            form.resize(form.width(), height);
            form.layoutCoordinator().rescaleLayout();
            // The expected size comes from the shell metrics for the current menu bar state. It
            // changes with the window height, which is why the loop resizes before each check.
            const int expected = ZoomHelper::zoomFontSize(
                form.shellFrame().metrics(form.user().userMenuBarVisible), u"edtSearchBox", 0);
            sizesSeen.insert(expected);
            QCOMPARE(searchBox->font().pointSize(), expected);
            QCOMPARE(progress->font().pointSize(), expected);
            // A freeform panel opened at this size shows its label at the same size.
            form.freeformMode().DisplayFreeformPanel();
            QVERIFY(form.freeformMode().freeformModeOn());
            QCOMPARE(form.freeformMode().panel()->label()->font().pointSize(), expected);
            form.freeformMode().xpbFreeformCancelClick();
            QVERIFY(!form.freeformMode().freeformModeOn());
        }
        // The sizes above came from different size classes, so a missed size would show.
        QVERIFY(sizesSeen.size() >= 2);
        form.ExitFolivo(true);
    }

    void aChangedFaceReachesWhatExistsAlready()
    {
        QTemporaryDir dir;
        startedFolder(dir);
        TRun run;
        run.start(dir.path());
        run.runStartUpStages();
        TMainWindow& form = *run.form;
        TPageElements& elements = form.pageElements();
        // A page of blank fields, and one field given a word.
        form.pageTabs().InsertPage();
        const int page = elements.pageOfTab(elements.tabs()->currentIndex()) + 1;
        QTextEdit* blank = elements.textField(page, 1);
        QVERIFY(blank);
        QVERIFY(PageFonts::holdsOnlyBlanks(blank));
        // Written with setPlainText outside loading, so this field has content and must keep its
        // face when the user face changes.
        QTextEdit* written = elements.getTextFieldIfMissingCreate(page, 2);
        written->setPlainText(QStringLiteral("kept"));
        QTextCursor at(written->document());
        at.setPosition(1);
        // The face is recorded before the change, so the later check proves it stayed rather than
        // matching by chance.
        const QString writtenFace = at.charFormat().font().family();
        QLineEdit* title = elements.getTitleLineOfPageIfMissingCreate(page);
        form.freeformMode().DisplayFreeformPanel();
        QVERIFY(form.freeformMode().freeformModeOn());

        const QString face = QStringLiteral("FvChosenFace");
        // Ensures the assignment below is a real change. Otherwise every face comparison would
        // pass trivially.
        QVERIFY(form.user().userFontMain != face);
        form.user().userFontMain = face;
        // Only this call spreads the new userFontMain. Assigning the field alone changes nothing
        // on screen.
        form.applyUserConfiguration();

        QCOMPARE(blank->currentCharFormat().fontFamilies().toStringList().value(0), face);
        QCOMPARE(blank->document()->defaultFont().family(), face);
        QCOMPARE(title->font().family(), face);
        at = QTextCursor(written->document());
        at.setPosition(1);
        QCOMPARE(at.charFormat().font().family(), writtenFace);
        QVERIFY(writtenFace != face);
        QCOMPARE(elements.tabs()->font().family(), face);
        for (const int number : {1, 20})
            QCOMPARE(form.categoryButtons().button(number)->font().family(), face);
        QCOMPARE(form.search().progressBar()->font().family(), face);
        QCOMPARE(form.search().topBar()->font().family(), face);
        QCOMPARE(form.freeformMode().panel()->label()->font().family(), face);
        // The panel is closed and opened again to check that a label created after the change also
        // starts in the new face.
        form.freeformMode().xpbFreeformCancelClick();
        // Elements made afterwards start in the face too.
        form.freeformMode().DisplayFreeformPanel();
        QCOMPARE(form.freeformMode().panel()->label()->font().family(), face);
        form.freeformMode().xpbFreeformCancelClick();
        form.pageTabs().InsertPage();
        const int later = elements.pageOfTab(elements.tabs()->currentIndex()) + 1;
        // A page inserted after the change must take the face as its default font from the start.
        QCOMPARE(elements.textField(later, 1)->document()->defaultFont().family(), face);
        form.ExitFolivo(true);
    }
};

QTEST_MAIN(PageFontsTest)
#include "PageFontsTest.moc"
