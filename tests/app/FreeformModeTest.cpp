/*
 * Qt Test suite that drives the main window's freeform layout mode with key presses and simulated
 * mouse drags. It then checks field geometry, shape pens, dialog texts, the stored page layout and
 * the saved category file. Each test starts from a new temporary folder and a started run in init,
 * and most tests begin with threeFilledFields: design 5 with three captioned fields and a picture
 * in field 2. The private helpers look up widgets on the current notebook page by index or object
 * name on every call, so they still find the right widget after the mode rebuilds shapes or the
 * page changes. A scripted talk object records question and information texts and returns queued
 * answers, so tests can confirm or decline deletes; cleanup exits the form and then destroys the
 * run.
 */
#include "CategoryFile.h"
#include "FormRun.h"
#include "PageDesignNames.h"
#include "TestSeed.h"
#include "pages/FieldContent.h"
#include "pages/FreeformMode.h"
#include "pages/FreeformShape.h"
#include "pages/PageElements.h"
#include "workspace/Columns.h"
#include "workspace/Navigation.h"
#include "workspace/PageTabs.h"

#include <QImage>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QStackedWidget>
#include <QTabBar>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextImageFormat>
#include <QToolButton>

namespace {

using TKind = TScriptedTalk::TKind;

// Walks every block and every fragment of the field's document and returns true at the first
// fragment with an image character format; a document without image fragments, empty or not, gives
// false.
bool hasPicture(const QTextEdit* field)
{
    for (QTextBlock b = field->document()->begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().isImageFormat())
                return true;
        }
    }
    return false;
}

void putPicture(QTextEdit* field)
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    // The resource is registered before the image is inserted so that the format name used below
    // refers to this image inside the document.
    field->document()->addResource(QTextDocument::ImageResource, QUrl("fv://picture"), image);
    QTextCursor cursor(field->document());
    // Inserting at the end keeps existing text in front, so field 2 still starts with its word
    // after the picture goes in.
    cursor.movePosition(QTextCursor::End);
    QTextImageFormat format;
    format.setName("fv://picture");
    cursor.insertImage(format);
}

// Joins each field's rtf bytes, read as Latin-1, and its description text with spaces, across all
// pages, so a test can look for a word anywhere in a loaded record without knowing its page or
// field.
QString allText(const TCategoryRecord& record)
{
    QString text;
    for (const TCategoryPage& page : record.pages) {
        for (const TCategoryField& field : page.fields)
            text += QString::fromLatin1(field.rtf) + ' ' + field.descriptionText + ' ';
    }
    return text;
}

}  // namespace

class FreeformModeTest : public QObject
{
    Q_OBJECT

private:
    // Holds the tutorial data of one test; init replaces it for every test.
    std::unique_ptr<QTemporaryDir> m_folder;
    // Replaced in init and reset in cleanup, after the form has exited.
    std::unique_ptr<TRun> m_run;

    TMainWindow& form() { return *m_run->form; }
    TPageElements& elements() { return form().pageElements(); }
    TFreeformMode& mode() { return form().freeformMode(); }
    TScriptedTalk& talk() { return m_run->context.scripted; }
    QStackedWidget* notebook() { return elements().notebook(); }
    // The stacked widget's index starts at 0 while page numbers start at 1, so index 0 is page 1.
    int page() { return notebook()->currentIndex() + 1; }
    // Field numbers also start at 1; a null pointer marks the first number past the page's fields,
    // and the loops below stop on it.
    QTextEdit* field(int k) { return elements().textField(page(), k); }
    QLineEdit* description(int k) { return elements().descriptionLine(page(), k); }
    // Shapes are looked up by object name each time, so a removed shape gives null, as checked
    // after Escape, and never a stale pointer.
    TFreeformShape* shape(int k) { return notebook()->findChild<TFreeformShape*>(QStringLiteral("MyShape%1").arg(k)); }
    QToolButton* panelButton(const char* name) { return notebook()->findChild<QToolButton*>(name); }

    QList<int> shownFields()
    {
        QList<int> shown;
        // isHidden reports an explicit hide and does not depend on the window or its parents being
        // shown.
        for (int k = 1; field(k); ++k) {
            if (!field(k)->isHidden())
                shown << k;
        }
        return shown;
    }

    // The first shown field that reaches outside the field area (a pixel of
    // rounding aside), described; empty when there is none.
    QString fieldOutsideTheFieldArea(const TPageGrid& g)
    {
        // The right edge is taken as left plus width, one past QRect::right(), and each side has 1
        // pixel of slack for rounding; with pageRight 1000 a field at left 900 passes with width
        // 101 and fails with width 102.
        for (int k : shownFields()) {
            const QRect r = field(k)->geometry();
            if (r.left() < g.pageLeft() - 1 || r.left() + r.width() > g.pageRight() + 1
                || r.top() < g.contentTop() - 1 || r.top() + r.height() > g.pageBottom() + 1)
                return QStringLiteral("field %1 at %2,%3 %4x%5 lies outside the field area %6,%7 to %8,%9")
                    .arg(k)
                    .arg(r.x())
                    .arg(r.y())
                    .arg(r.width())
                    .arg(r.height())
                    .arg(g.pageLeft())
                    .arg(g.contentTop())
                    .arg(g.pageRight())
                    .arg(g.pageBottom());
        }
        return QString();
    }

    // A drag with the left button, in steps, as the mouse would send it: the
    // pointer moves on the screen while the shape under it moves too, and the
    // shape that took the press gets every event.
    void drag(TFreeformShape* s, QPoint local, QPoint by, int steps = 4)
    {
        // The start is kept in screen coordinates because the shape may move during the drag; each
        // step maps back into the shape's current coordinates so the pointer follows a straight
        // path on the screen.
        const QPoint start = s->mapToGlobal(local);
        QTest::mousePress(s, Qt::LeftButton, {}, local);
        // Step i reaches by * i / steps; with by (0, -200) and 4 steps the pointer is 50, 100, 150
        // and 200 pixels above the start.
        for (int i = 1; i <= steps; ++i)
            QTest::mouseMove(s, s->mapFromGlobal(start + by * i / steps));
        QTest::mouseRelease(s, Qt::LeftButton, {}, s->mapFromGlobal(start + by));
    }

    void select(int k)
    {
        TFreeformShape* s = shape(k);
        QVERIFY(s && s->isVisible());
        // A press and release in the middle with no movement selects the shape without moving or
        // resizing it; the comparison confirms the layout recorded the selection.
        drag(s, QPoint(s->width() / 2, s->height() / 2), QPoint(0, 0), 1);
        QCOMPARE(mode().layout()->selected(), k);
    }

    void key(Qt::Key k) { QTest::keyClick(notebook(), k); }

    // The page on display gets THREE_FIELDS_VERTICAL with a text in every field
    // and a picture in field 2.
    void threeFilledFields()
    {
        // Sets the design the library returns to PageDesignClick; the comparison confirms the page
        // layout took design 5.
        m_run->library.designAnswer = 5;
        form().PageDesignClick();
        QCOMPARE(elements().layout(page()).design, uint8_t(5));
        // Field k gets word k-1 and the caption word plus "-caption", so field 2 holds "beta" and
        // "beta-caption", which later tests look for after moves, deletes and saves.
        const QStringList words{"alpha", "beta", "gamma"};
        for (int k = 1; k <= 3; ++k) {
            field(k)->setPlainText(words[k - 1]);
            description(k)->setText(words[k - 1] + "-caption");
        }
        putPicture(field(2));
        QVERIFY(hasPicture(field(2)));
    }

    // Path of the current category's file, read again after a save or a category change.
    QString categoryFile() { return form().columns().getCategoryFileAndPath(); }

private Q_SLOTS:
    // The C locale keeps number and text formatting the same on every machine the test runs on.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void init()
    {
        m_folder = std::make_unique<QTemporaryDir>();
        // The folder gets the tutorial data and is prepared before the run starts in it.
        putTutorial(m_folder->path());
        startedFolder(*m_folder);
        m_run = std::make_unique<TRun>();
        m_run->start(m_folder->path());
        m_run->runStartUpStages();
        // No test goes on if start-up ended in the emergency state.
        QVERIFY(!form().runState().emergency);
        // A fixed window size keeps the pixel geometry compared below the same from run to run.
        form().resize(1100, 850);
        form().show();
        QVERIFY(QTest::qWaitForWindowExposed(&form()));
        // Start-up texts are dropped so each test sees only the questions and messages it caused.
        talk().clear();
    }

    void cleanup()
    {
        // The form exits while the run still exists; only then is the run destroyed.
        form().ExitFolivo(true);
        m_run.reset();
    }

    void f5EntersTheModeAndFreezesThePage()
    {
        threeFilledFields();
        const QSize windowSize = form().size();
        // F5 turns the mode on and marks the category dirty; every shown field gets a shape and is
        // disabled, and the tabs and the new-tab button are switched off.
        key(Qt::Key_F5);
        QVERIFY(mode().freeformModeOn());
        QVERIFY(form().runState().dirty.category);
        QCOMPARE(mode().getNumberOfVisibleShapes(), 3);
        for (int k = 1; k <= 3; ++k) {
            QVERIFY(shape(k)->isVisible());
            QVERIFY(!field(k)->isEnabled());
            QCOMPARE(mode().getTextFieldByShapes(shape(k)), field(k));
            // The frame lies 5 pixels outside the field and its description line.
            QCOMPARE(shape(k)->geometry(), shapeAroundField(field(k)->geometry(), !description(k)->isHidden(),
                                                            TPageGrid(notebook()->size())));
        }
        // Shape 4 exists but stays hidden, because design 5 shows only three fields.
        QVERIFY(!shape(4)->isVisible());
        QVERIFY(!elements().tabs()->isEnabled());
        QVERIFY(!form().findChild<QToolButton*>("imgNewTab")->isEnabled());
        // Minimum and maximum both equal the size before F5, so the window cannot be resized while
        // the mode is on.
        QCOMPARE(form().minimumSize(), windowSize);
        QCOMPARE(form().maximumSize(), windowSize);
        QVERIFY(notebook()->findChild<QWidget*>("pnlFreeform")->isVisible());
        QCOMPARE(panelButton("imgFreeformInsertField")->toolTip(),
                 QStringLiteral("Insert new field at next free position (INSERT)"));
        QCOMPARE(panelButton("imgFreeformSplitField")->toolTip(),
                 QStringLiteral("Please select a field in the area below to use this button"));
        // Deactivated: its key does nothing.
        key(Qt::Key_Delete);
        QCOMPARE(mode().getNumberOfVisibleShapes(), 3);

        key(Qt::Key_Escape);
        QVERIFY(!mode().freeformModeOn());
        // Escape removes the shapes entirely, so the lookup by name finds nothing.
        QVERIFY(!shape(1));
        QVERIFY(field(1)->isEnabled() && elements().tabs()->isEnabled());
        // Leaving restores a 400x345 minimum and an unlimited maximum, and design 5 remains
        // because nothing was changed.
        QCOMPARE(form().minimumSize(), QSize(400, 345));
        QCOMPARE(form().maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
        QCOMPARE(elements().layout(page()).design, uint8_t(5));
    }

    void pensFollowTheMouse()
    {
        threeFilledFields();
        key(Qt::Key_F5);
        TFreeformShape* s = shape(2);
        const QPoint middle(s->width() / 2, s->height() / 2);
        // While the button is held the pressed shape draws red and the delete button counts as
        // active; on release it turns blue as the selection, and selecting another shape turns it
        // black again.
        QTest::mousePress(s, Qt::LeftButton, {}, middle);
        QCOMPARE(s->pen(), TFreeformShape::TPen::Red);
        QCOMPARE(shape(1)->pen(), TFreeformShape::TPen::Black);
        QVERIFY(panelButton("imgFreeformDeleteField")->property("active").toBool());
        QTest::mouseRelease(s, Qt::LeftButton, {}, middle);
        QCOMPARE(s->pen(), TFreeformShape::TPen::Blue);
        select(1);
        QCOMPARE(s->pen(), TFreeformShape::TPen::Black);
        QCOMPARE(shape(1)->pen(), TFreeformShape::TPen::Blue);
    }

    // The walk of a new user: size one field, split one, toggle a caption,
    // delete one, OK; save and load again.
    void arrangeOkaySaveAndLoadAgain()
    {
        threeFilledFields();
        key(Qt::Key_F5);
        const TPageGrid grid(notebook()->size());
        // Field 3 shrinks from the bottom: the field follows at once.
        TFreeformShape* third = shape(3);
        const int before = field(3)->height();
        // The press 3 pixels above the bottom edge grabs the bottom border; the drag goes up 200
        // pixels and the check accepts a field that shrank by more than 150.
        drag(third, QPoint(third->width() / 2, third->height() - 3), QPoint(0, -200));
        QVERIFY(field(3)->height() < before - 150);
        QCOMPARE(third->geometry(), shapeAroundField(field(3)->geometry(), true, grid));
        // Field 1 is split top and bottom into field 4.
        select(1);
        // End splits the selected field; the new field 4 lies entirely below field 1 and starts
        // empty.
        key(Qt::Key_End);
        QCOMPARE(mode().getNumberOfVisibleShapes(), 4);
        QVERIFY(field(4)->isVisible());
        QVERIFY(field(4)->geometry().top() > field(1)->geometry().bottom());
        QVERIFY(TPageElements::checkIfTextFieldIsEmpty(field(4)));
        // Insert fills the space field 3 left free.
        key(Qt::Key_Insert);
        QCOMPARE(mode().getNumberOfVisibleShapes(), 5);
        QVERIFY(field(5)->geometry().top() > field(3)->geometry().bottom());
        // Field 2 loses its caption.
        select(2);
        // Home toggles the caption of the selected field; here description 2 becomes hidden.
        key(Qt::Key_Home);
        QVERIFY(description(2)->isHidden());
        // Field 1 ("alpha") is deleted after the question.
        select(1);
        // Yes is queued before Delete, so the not-empty question is answered at once; its recorded
        // text is compared word for word.
        talk().queueAnswer(TAnswer::Yes);
        key(Qt::Key_Delete);
        QCOMPARE(talk().texts(TKind::Question),
                 QStringList{QStringLiteral("The field is not empty. Do you really want to delete it?")});
        QCOMPARE(mode().getNumberOfVisibleShapes(), 4);
        // Return accepts the arrangement and leaves the mode.
        key(Qt::Key_Return);
        QVERIFY(!mode().freeformModeOn());

        // Numbered densely in reading order, the slots in 1/10000.
        PageLayout& layout = elements().layout(page());
        QCOMPARE(layout.design, uint8_t(kPageDesignFreeform));
        QCOMPARE(shownFields(), (QList<int>{1, 2, 3, 4}));
        // The order key left + 10 * top must grow strictly from field to field; a field at (500,
        // 20) scores 700 and one at (10, 100) scores 1010, so the second comes later.
        int previous = -1;
        QList<QRect> placed;
        for (int k = 1; k <= 4; ++k) {
            const QRect r = field(k)->geometry();
            QVERIFY2(r.left() + 10 * r.top() > previous, qPrintable(QString::number(k)));
            previous = r.left() + 10 * r.top();
            // Every kept field k owns slot k, whose left equals the relative x of its pixel rect;
            // slot 5 stays unused after the delete.
            QVERIFY(layout.slots[size_t(k)].used);
            QCOMPARE(layout.slots[size_t(k)].left, toRelativeRect(r, notebook()->size(), false).x());
            placed << r;
        }
        QVERIFY(!layout.slots[5].used);
        // "beta" lost its caption, so it starts highest and comes first; then
        // "gamma" beside it, then the new fields of the second row.
        QVERIFY(field(1)->toPlainText().startsWith(QStringLiteral("beta")));
        QVERIFY(hasPicture(field(1)));
        QCOMPARE(field(2)->toPlainText().trimmed(), QStringLiteral("gamma"));
        QVERIFY(TPageElements::checkIfTextFieldIsEmpty(field(3)));
        QVERIFY(!layout.slots[1].descriptionShown);
        QVERIFY(layout.slots[2].descriptionShown);
        QVERIFY(description(1)->text().isEmpty());
        QCOMPARE(description(2)->text(), QStringLiteral("gamma-caption"));

        // After saving, the reloaded page at the current tab index must have the freeform design,
        // four fields, no "alpha" from the deleted field and "gamma" still present.
        form().SaveCategory();
        TCategoryRecord record;
        QCOMPARE(loadCategoryFile(categoryFile(), record), RESULT_LOADSAVEOKAY);
        const TCategoryPage& saved = record.pages[size_t(form().pageElements().tabs()->currentIndex())];
        QCOMPARE(saved.design, int(kPageDesignFreeform));
        QCOMPARE(int(saved.fields.size()), 4);
        QVERIFY(!allText(record).contains("alpha"));
        QVERIFY(allText(record).contains("gamma"));

        // Loaded again at the same size: the same pixels.
        form().LoadCategory();
        // The page is shown again after loading, and every field rect must match its earlier rect
        // within 1 pixel on each value.
        form().pageTabs().showPage(form().pageElements().tabs()->currentIndex());
        QCOMPARE(shownFields(), (QList<int>{1, 2, 3, 4}));
        for (int k = 1; k <= 4; ++k) {
            const QRect r = field(k)->geometry();
            QVERIFY2(qAbs(r.x() - placed[k - 1].x()) <= 1 && qAbs(r.y() - placed[k - 1].y()) <= 1
                         && qAbs(r.width() - placed[k - 1].width()) <= 1
                         && qAbs(r.height() - placed[k - 1].height()) <= 1,
                     qPrintable(QString::number(k)));
        }
        // At another size the arrangement keeps its proportions.
        const QSize old = notebook()->size();
        form().resize(800, 650);
        // QTRY_VERIFY waits until the new window size has reached the notebook.
        QTRY_VERIFY(notebook()->size() != old);
        form().pageTabs().showPage(form().pageElements().tabs()->currentIndex());
        const QSize now = notebook()->size();
        for (int k = 1; k <= 4; ++k) {
            const QRect r = field(k)->geometry();
            // Positions are compared in 1/10000 of the notebook size, and a difference under 30
            // units is accepted; x 110 in a width of 1000 gives 1100 units.
            QVERIFY(qAbs(r.x() * 10000.0 / now.width() - placed[k - 1].x() * 10000.0 / old.width()) < 30);
            QVERIFY(qAbs(r.y() * 10000.0 / now.height() - placed[k - 1].y() * 10000.0 / old.height()) < 30);
        }
    }

    void cancelBringsADeletedFieldBackWhole_data()
    {
        // Four ways to leave the mode after a confirmed delete: Escape, the cancel button, a save
        // and a switch of category.
        QTest::addColumn<QString>("ending");
        QTest::newRow("escape") << "escape";
        QTest::newRow("cancel button") << "cancel";
        QTest::newRow("saving ends the mode first") << "save";
        QTest::newRow("another category ends the mode first") << "category";
    }
    void cancelBringsADeletedFieldBackWhole()
    {
        QFETCH(QString, ending);
        threeFilledFields();
        // Geometry, file path and tab are read before F5, so the result can be compared with the
        // state before the mode.
        const QRect where = field(2)->geometry();
        const QString file = categoryFile();
        const int tab = elements().tabs()->currentIndex();
        key(Qt::Key_F5);
        select(2);
        talk().queueAnswer(TAnswer::Yes);
        key(Qt::Key_Delete);
        // While the mode is on, the deleted field is already hidden and emptied.
        QVERIFY(field(2)->isHidden());
        QVERIFY(TPageElements::checkIfTextFieldIsEmpty(field(2)));
        if (ending == "escape")
            key(Qt::Key_Escape);
        else if (ending == "cancel")
            QTest::mouseClick(notebook()->findChild<QPushButton*>("xpbFreeformCancel"), Qt::LeftButton);
        else if (ending == "save")
            form().SaveCategory();
        else
            form().navigation().btnCategoryClick(2);
        QVERIFY(!mode().freeformModeOn());
        if (ending == "category") {
            // The page was written as it was before the mode.
            TCategoryRecord record;
            QCOMPARE(loadCategoryFile(file, record), RESULT_LOADSAVEOKAY);
            const TCategoryPage& saved = record.pages[size_t(tab)];
            QCOMPARE(int(saved.fields.size()), 3);
            QVERIFY(saved.fields[1].rtf.contains("beta"));
            QCOMPARE(saved.fields[1].descriptionText, QStringLiteral("beta-caption"));
            return;
        }
        // For the other three endings field 2 returns at its old place with its text, picture and
        // caption.
        QVERIFY(field(2)->isVisible());
        QCOMPARE(field(2)->geometry(), where);
        QCOMPARE(field(2)->toPlainText().left(4), QStringLiteral("beta"));
        QVERIFY(hasPicture(field(2)));
        QCOMPARE(description(2)->text(), QStringLiteral("beta-caption"));
        // Saving first ends the mode with a cancel, so the written file also holds the restored
        // caption.
        if (ending == "save") {
            TCategoryRecord record;
            QCOMPARE(loadCategoryFile(categoryFile(), record), RESULT_LOADSAVEOKAY);
            QVERIFY(allText(record).contains("beta-caption"));
        }
    }

    void declinedDeleteKeepsTheField()
    {
        threeFilledFields();
        key(Qt::Key_F5);
        select(3);
        // When No answers the question, field 3 stays visible and three shapes stay shown.
        talk().queueAnswer(TAnswer::No);
        key(Qt::Key_Backspace);
        QVERIFY(field(3)->isVisible());
        QCOMPARE(mode().getNumberOfVisibleShapes(), 3);
    }

    // A field hidden by a design change still holds the text given up then;
    // when Insert takes it, it comes empty, and Cancel gives the text back.
    void insertedFieldIsEmpty()
    {
        threeFilledFields();
        // Design 4 is applied with Yes to the question; field 3 is then hidden but still holds
        // "gamma".
        m_run->library.designAnswer = 4;
        talk().queueAnswer(TAnswer::Yes);
        form().PageDesignClick();
        QVERIFY(field(3)->isHidden());
        QCOMPARE(field(3)->toPlainText(), QStringLiteral("gamma"));
        key(Qt::Key_F5);
        select(2);
        // Shrinking field 2 by 250 pixels from its bottom frees space for Insert.
        drag(shape(2), QPoint(shape(2)->width() / 2, shape(2)->height() - 3), QPoint(0, -250));
        // Insert shows field 3 again with empty text and caption; Escape hides it and brings
        // "gamma" back.
        key(Qt::Key_Insert);
        QCOMPARE(mode().getNumberOfVisibleShapes(), 3);
        QVERIFY(field(3)->isVisible());
        QVERIFY(TPageElements::checkIfTextFieldIsEmpty(field(3)));
        QVERIFY(description(3)->text().isEmpty());
        key(Qt::Key_Escape);
        QVERIFY(field(3)->isHidden());
        QCOMPARE(field(3)->toPlainText(), QStringLiteral("gamma"));
    }

    void insertOnAFullPageSaysSoAndChangesNothing()
    {
        // Design 2 leaves one field on the page, so Insert finds no space; the message is compared
        // exactly, CRLF and wording included, and the page stays unchanged.
        m_run->library.designAnswer = 2;
        talk().queueAnswer(TAnswer::Yes);
        form().PageDesignClick();
        key(Qt::Key_F5);
        const QRect before = field(1)->geometry();
        key(Qt::Key_Insert);
        QCOMPARE(talk().texts(TKind::Information),
                 QStringList{QStringLiteral("It is not enough free space to insert a new field.\r\n"
                                            "Please make new space and click the button again")});
        QCOMPARE(mode().getNumberOfVisibleShapes(), 1);
        QCOMPARE(field(1)->geometry(), before);
        // The only field cannot be deleted.
        select(1);
        // With a single field the delete button stays inactive even when it is selected, and
        // Delete leaves the field in place.
        QVERIFY(!panelButton("imgFreeformDeleteField")->property("active").toBool());
        key(Qt::Key_Delete);
        QVERIFY(field(1)->isVisible());
    }

    void splitTooSmallSaysSo()
    {
        threeFilledFields();
        key(Qt::Key_F5);
        // Shrink field 1 to the minimum both ways, then split it.
        drag(shape(1), QPoint(shape(1)->width() - 3, shape(1)->height() - 3), QPoint(-600, -800), 8);
        select(1);
        key(Qt::Key_End);
        QCOMPARE(talk().texts(TKind::Information),
                 QStringList{QStringLiteral("The field is to small to be split.\r\nPlease choose a bigger field.")});
        QCOMPARE(mode().getNumberOfVisibleShapes(), 3);
    }

    void refusedLockKeepsTheModeOff()
    {
        // A second mode on the same page elements whose lockActualCategory hook refuses;
        // DisplayFreeformPanel must then neither switch the mode on nor create the panel.
        TFreeformMode other(elements(), &form());
        TFreeformMode::THooks hooks;
        hooks.lockActualCategory = []() { return false; };
        other.setHooks(hooks);
        other.DisplayFreeformPanel();
        QVERIFY(!other.freeformModeOn());
        QVERIFY(!notebook()->findChild<QWidget*>("pnlFreeform"));
    }

    void pageChangeEndsTheModeWithCancel()
    {
        threeFilledFields();
        key(Qt::Key_F5);
        select(2);
        talk().queueAnswer(TAnswer::Yes);
        key(Qt::Key_Delete);
        const int tab = elements().tabs()->currentIndex();
        // Goes to tab 1 from tab 0, otherwise to tab 0; mode().page() still names the page the
        // mode was on, where field 2 must be back with "beta".
        form().pageTabs().showPage(tab == 0 ? 1 : 0);
        QVERIFY(!mode().freeformModeOn());
        QCOMPARE(elements().textField(mode().page(), 2)->toPlainText().left(4), QStringLiteral("beta"));
        QVERIFY(!elements().textField(mode().page(), 2)->isHidden());
    }

    // Many random steps of a user: after each, fields inside the field area and
    // no smaller than the minimum; after each OK numbered densely in reading
    // order; and no text lost except by a confirmed delete followed by OK.
    void randomUseLosesNothing()
    {
        threeFilledFields();
        // Every random choice comes from this one generator, so a given seed replays the same 400
        // steps.
        QRandomGenerator random(testSeed(20261216));
        int token = 0;
        // Sorted trimmed texts of shown non-empty fields, so renumbering after OK does not change
        // the comparison.
        const auto tokensOnPage = [this]() {
            QStringList tokens;
            for (int k = 1; field(k); ++k) {
                if (!field(k)->isHidden() && !field(k)->toPlainText().trimmed().isEmpty())
                    tokens << field(k)->toPlainText().trimmed();
            }
            tokens.sort();
            return tokens;
        };
        // Gives each shown empty field a new token t1, t2 and so on, so every field has a text
        // that can be tracked; fields added in the mode are labelled after the next OK.
        const auto label = [this, &token]() {
            for (int k = 1; field(k); ++k) {
                if (!field(k)->isHidden() && TPageElements::checkIfTextFieldIsEmpty(field(k)))
                    field(k)->setPlainText(QStringLiteral("t%1").arg(++token));
            }
        };
        label();
        QStringList expected = tokensOnPage();
        // Texts removed by a confirmed delete in the current mode session; cleared whenever F5
        // starts a new one.
        QStringList deletedNow;
        int oks = 0, cancels = 0;
        for (int step = 0; step < 400; ++step) {
            if (!mode().freeformModeOn()) {
                key(Qt::Key_F5);
                QVERIFY(mode().freeformModeOn());
                deletedNow.clear();
            }
            const TFreeformLayout* layout = mode().layout();
            const QList<int> shown = shownFields();
            const int target = shown[random.bounded(int(shown.size()))];
            // Values 0 to 9 drag, 10 to 11 insert, 12 to 13 split, 14 to 15 delete, 16 to 17
            // toggle a caption, 18 accepts and 19 cancels: 50, 10, 10, 10, 10, 5 and 5 percent.
            const int action = random.bounded(20);
            if (action < 10) {
                TFreeformShape* s = shape(target);
                const QPoint at(random.bounded(s->width()), random.bounded(s->height()));
                // Each drag reaches 10 or 200 pixels, between -reach and reach on each axis, in 1
                // to 5 steps.
                const int reach = random.bounded(2) ? 10 : 200;
                drag(s, at, QPoint(random.bounded(-reach, reach + 1), random.bounded(-reach, reach + 1)),
                     random.bounded(1, 6));
            } else if (action < 12) {
                key(Qt::Key_Insert);
            } else if (action < 14) {
                select(target);
                key(Qt::Key_End);
            } else if (action < 16) {
                select(target);
                // Delete is confirmed three times in four.
                const bool yes = random.bounded(4) != 0;
                talk().queueAnswer(yes ? TAnswer::Yes : TAnswer::No);
                const QString text = field(target)->toPlainText().trimmed();
                const bool wasShown = field(target)->isVisible();
                key(Qt::Key_Delete);
                // A text counts as deleted only if the field was shown, is now hidden and had
                // text, so declined or refused deletes add nothing.
                if (wasShown && field(target)->isHidden() && !text.isEmpty())
                    deletedNow << text;
                talk().clear();
            } else if (action < 18) {
                select(target);
                key(Qt::Key_Home);
            } else if (action == 18) {
                key(Qt::Key_Return);
                ++oks;
                // Deleted tokens leave the expected list only when OK keeps the deletion.
                for (const QString& gone : std::as_const(deletedNow))
                    expected.removeAll(gone);
                QCOMPARE(tokensOnPage(), expected);
                // The page lays the kept arrangement out as the mode showed it.
                const QString outside = fieldOutsideTheFieldArea(TPageGrid(notebook()->size()));
                QVERIFY2(outside.isEmpty(), qPrintable(QStringLiteral("step %1 after Ok: ").arg(step) + outside));
                const QList<int> numbers = shownFields();
                for (int i = 0; i < numbers.size(); ++i)
                    QCOMPARE(numbers[i], i + 1);
                for (int k = 2; k <= numbers.size(); ++k) {
                    const QRect a = field(k - 1)->geometry();
                    const QRect b = field(k)->geometry();
                    QVERIFY(a.left() + 10 * a.top() <= b.left() + 10 * b.top());
                }
                // After OK, new empty fields get tokens and the expected list restarts; the
                // per-step checks are skipped because the mode is off.
                label();
                expected = tokensOnPage();
                continue;
            } else {
                key(Qt::Key_Escape);
                ++cancels;
                // Escape must restore exactly the tokens of the last OK, including any deleted in
                // this session.
                QCOMPARE(tokensOnPage(), expected);
                continue;
            }
            // Read again after the step; the checks use the mode's own grid and minimum shape
            // size.
            layout = mode().layout();
            const QString outside = fieldOutsideTheFieldArea(layout->grid());
            QVERIFY2(outside.isEmpty(), qPrintable(QStringLiteral("step %1 action %2: ").arg(step).arg(action) + outside));
            for (int k : shownFields()) {
                QVERIFY2(shape(k)->width() >= layout->minWidth() && shape(k)->height() >= layout->minHeight(),
                         qPrintable(QStringLiteral("step %1 action %2: shape %3 is %4x%5")
                                        .arg(step)
                                        .arg(action)
                                        .arg(k)
                                        .arg(shape(k)->width())
                                        .arg(shape(k)->height())));
            }
        }
        // At least 6 OKs and 6 cancels must have occurred, so both endings were exercised.
        QVERIFY(oks > 5 && cancels > 5);
        QVERIFY(!form().runState().emergency);
    }
};

QTEST_MAIN(FreeformModeTest)
#include "FreeformModeTest.moc"
