/*
 * Tests TPageElements, which parses, creates, finds, orders, empties and clears the widgets of
 * notebook pages. Each test sets up a TTestContext, then a QStackedWidget as the notebook and a
 * QTabBar, and drives TPageElements through them; the static name parsers need neither. The object
 * name, such as page3rich5 or page3de5, is what links a field to its description line and to its
 * page title. A newly created field starts hidden. Reading order and the last-visible lookup skip
 * hidden widgets, so the tests show widgets before checking either.
 */
#include "TestContext.h"
#include "pages/PageDesigns.h"
#include "pages/PageElements.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTabBar>
#include <QTest>
#include <QTextCursor>
#include <QTextEdit>
#include <QUrl>

class PageElementsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Rich names go with a QTextEdit and all other names with a QLineEdit. The expected kind
    // follows the infix: rich, de or Title. A Title name reads as number 1. In the last row a
    // non-digit after "page" gives page -1, yet the field number is still read.
    void namesGivePageAndNumber_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("richText");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("kind");
        QTest::newRow("one-digit page") << "page7rich3" << true << 7 << 3 << int(TElementKind::TextField);
        QTest::newRow("two-digit page") << "page12de3" << false << 12 << 3 << int(TElementKind::DescriptionLine);
        QTest::newRow("field 64") << "page3rich64" << true << 3 << 64 << int(TElementKind::TextField);
        QTest::newRow("title is field 1") << "page50Title" << false << 50 << 1 << int(TElementKind::TitleLine);
        QTest::newRow("no page digit") << "pagexrich1" << true << -1 << 1 << int(TElementKind::TextField);
    }
    void namesGivePageAndNumber()
    {
        QFETCH(QString, name);
        QFETCH(bool, richText);
        QFETCH(int, page);
        QFETCH(int, number);
        QFETCH(int, kind);
        TTestContext context;
        QTextEdit field;
        QLineEdit line;
        // The cast gives both branches of the conditional the same pointer type.
        QWidget* element = richText ? static_cast<QWidget*>(&field) : &line;
        element->setObjectName(name);
        QCOMPARE(TPageElements::getPageNumberOfFolivoElement(element), page);
        QCOMPARE(TPageElements::getNumberOfFolivoElement(element), number);
        QCOMPARE(int(TPageElements::getTypeOfFolivoElement(element)), kind);
    }

    void elementsAreCreatedOnDemandAndFoundByName()
    {
        TTestContext context;
        QStackedWidget notebook;
        QTabBar tabs;
        TPageElements elements(&notebook, &tabs);
        // Asking for field 5 of page 3 fills in pages 1 to 3. That makes the notebook count 3 and
        // puts Page3 at index 2, while the new field stays hidden.
        QTextEdit* five = elements.getTextFieldIfMissingCreate(3, 5);
        QVERIFY(five);
        QCOMPARE(five->objectName(), QStringLiteral("page3rich5"));
        QVERIFY(five->isHidden());
        QCOMPARE(notebook.count(), 3);
        QCOMPARE(notebook.widget(2)->objectName(), QStringLiteral("Page3"));
        // A second request for the same page and number returns the existing widget, not a new
        // one.
        QCOMPARE(elements.getTextFieldIfMissingCreate(3, 5), five);
        // Only field 5 exists: walks over 1, 2, ... see none of this page's fields.
        QVERIFY(!elements.textField(3, 1));
        // Null, because field 5 was created hidden and only visible fields count here.
        QCOMPARE(elements.getLastVisibleTextField(3), nullptr);
        QVERIFY(elements.checkIfFieldsEmptyOnPageBeginningWith(3, 1, 64));

        QLineEdit* title = elements.getTitleLineOfPageIfMissingCreate(3);
        QCOMPARE(elements.getTextFieldByDescriptionOrTitleIfMissingCreate(title)->objectName(),
                 QStringLiteral("page3rich1"));
        QCOMPARE(elements.getDescriptionByTextFieldIfMissingCreate(five)->objectName(), QStringLiteral("page3de5"));
        // A title has no title of its own. A field of page 3 leads to the page 3 title created
        // above.
        QCOMPARE(elements.getTitleOfFolivoElementIfMissingCreate(title), nullptr);
        QCOMPARE(elements.getTitleOfFolivoElementIfMissingCreate(five), title);
        // None of these lookups asked a question in a message box.
        QVERIFY(context.scripted.boxes().isEmpty());
        // Page 51 is refused. The call returns null and reports an Error message instead of
        // creating anything.
        QCOMPARE(elements.getTextFieldIfMissingCreate(51, 1), nullptr);
        QVERIFY(context.scripted.texts(TScriptedTalk::TKind::Error).value(0).startsWith("Fatal Error! Could not create Field"));
    }

    void readingOrderFollowsWhatIsShown()
    {
        TTestContext context;
        QStackedWidget notebook;
        QTabBar tabs;
        TPageElements elements(&notebook, &tabs);
        QLineEdit* title = elements.getTitleLineOfPageIfMissingCreate(1);
        QTextEdit* one = elements.getTextFieldIfMissingCreate(1, 1);
        QTextEdit* two = elements.getTextFieldIfMissingCreate(1, 2);
        QLineEdit* twoCaption = elements.getDescriptionLineIfMissingCreate(1, 2);
        QTextEdit* three = elements.getTextFieldIfMissingCreate(1, 3);  // stays hidden
        Q_UNUSED(three);
        title->show();
        one->show();
        two->show();
        twoCaption->show();
        // The title comes first, and a description line is read before its field, so caption 2
        // sits between field 1 and field 2.
        QCOMPARE(elements.getFirstElementOfPage(1), title);
        QCOMPARE(elements.getNextElementInReadingOrder(title), one);
        QCOMPARE(elements.getNextElementInReadingOrder(one), twoCaption);
        QCOMPARE(elements.getNextElementInReadingOrder(twoCaption), two);
        QCOMPARE(elements.getLastVisibleTextField(1), two);
        // Field 3 exists but is hidden, so nothing follows field 2.
        QCOMPARE(elements.getNextElementAfterTextField(two), nullptr);  // hidden field 3 does not count
        title->hide();
        // With the title hidden, the page starts at its first visible field.
        QCOMPARE(elements.getFirstElementOfPage(1), one);
    }

    void emptinessAndClearing()
    {
        TTestContext context;
        QStackedWidget notebook;
        QTabBar tabs;
        TPageElements elements(&notebook, &tabs);
        // The page count is set so that the whole-category check has exactly one page to walk.
        elements.setPageCount(1);
        QTextEdit* field = elements.getTextFieldIfMissingCreate(1, 1);
        QTextEdit* hidden = elements.getTextFieldIfMissingCreate(1, 2);
        field->show();
        // With an empty field, an empty name leaves the category empty. A non-empty name alone
        // makes it non-empty.
        QVERIFY(elements.checkIfWholeCategoryIsEmpty(QString()));
        QVERIFY(!elements.checkIfWholeCategoryIsEmpty("Named"));
        // Text made only of spaces and line breaks still counts as empty.
        field->setPlainText("   \n ");
        QVERIFY(TPageElements::checkIfTextFieldIsEmpty(field));
        QImage image(2, 2, QImage::Format_RGB32);
        field->document()->addResource(QTextDocument::ImageResource, QUrl("mem://x"), image);
        QTextCursor(field->document()).insertImage("mem://x");
        QVERIFY(!TPageElements::checkIfTextFieldIsEmpty(field));  // a picture alone is content
        QVERIFY(!elements.checkIfPageIsEmpty(1, "-"));

        elements.layout(1).design = 4;
        tabs.setTabText(0, "Shopping");
        elements.getDescriptionLineIfMissingCreate(1, 1)->setText("caption");
        // clearPage takes a zero-based index, so 0 clears page 1, the page behind tab 0.
        elements.clearPage(0);
        // Clearing sets the tab text to "-" and empties texts and captions. Each field keeps its
        // visibility, and the layout design stays 4.
        QCOMPARE(tabs.tabText(0), QStringLiteral("-"));
        QVERIFY(TPageElements::checkIfTextFieldIsEmpty(field));
        QVERIFY(elements.descriptionLine(1, 1)->text().isEmpty());
        QVERIFY(hidden->isHidden());
        QVERIFY(!field->isHidden());
        QCOMPARE(elements.layout(1).design, uint8_t(4));
        // Once cleared, page 1 counts as empty when compared against its "-" tab text.
        QVERIFY(elements.checkIfPageIsEmpty(1, tabs.tabText(0)));
    }

    void titleTakesTheHiddenFirstCaption()
    {
        TTestContext context;
        QStackedWidget notebook;
        QTabBar tabs;
        TPageElements elements(&notebook, &tabs);
        QLineEdit* title = elements.getTitleLineOfPageIfMissingCreate(2);
        QTextEdit* field = elements.getTextFieldIfMissingCreate(2, 1);
        elements.getDescriptionLineIfMissingCreate(2, 1)->setText(" Ideas ");
        title->show();
        // The description is copied into the empty title as it is, spaces included.
        elements.copyDescriptionLineToTitleLineInSpecialCases(2, field);
        QCOMPARE(title->text(), QStringLiteral(" Ideas "));
        title->setText("Mine");
        // A title that already has text is not overwritten.
        elements.copyDescriptionLineToTitleLineInSpecialCases(2, field);
        QCOMPARE(title->text(), QStringLiteral("Mine"));

        // A description line sits above its field, as the grid places it.
        const TPageGrid grid(QSize(1000, 800));
        field->setGeometry(20, 200, 300, 100);
        // The line is moved to the rectangle the grid gives above the field, then shown.
        elements.placeDescriptionLineAboveField(field, grid);
        QCOMPARE(elements.descriptionLine(2, 1)->geometry(), grid.descriptionRectAbove(field->geometry()));
        QVERIFY(!elements.descriptionLine(2, 1)->isHidden());
        elements.hideDescriptionLineOfField(field);
        QVERIFY(elements.descriptionLine(2, 1)->isHidden());
    }
};

int main(int argc, char* argv[])
{
    // A QApplication is needed because every test builds widgets.
    QApplication app(argc, argv);
    PageElementsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "PageElementsTest.moc"
