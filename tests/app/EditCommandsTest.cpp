/*
 * Tests the editing commands of a page with Qt Test. It covers keys on title lines, description
 * lines and text fields, the edit toolbar, the edit-menu state function, context menus, clipboard
 * markers, picture insertion, protected text, line limits and word wrap. Most tests build a TPage,
 * which wires a TEditCommands to the page elements and sends element keys through a TCommandTable
 * and TKeyDispatcher. Its hooks fix the date, locale and main font and count lock requests. Each
 * test acts as a user would, by key clicks, focus events or button clicks, then reads back text,
 * formats, palettes and the messages gathered in the test context's scripted talk. Data-driven
 * tests pair a _data row table with a body that reads the row through QFETCH.
 */
#include "commands/CommandTable.h"
#include "commands/ElementCommands.h"
#include "commands/KeyDispatcher.h"
#include "TestContext.h"
#include "pages/EditCommands.h"
#include "pages/EditMenuState.h"
#include "pages/EditToolbar.h"
#include "pages/LineTextLimits.h"
#include "pages/PageElements.h"
#include "pages/TextFormat.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QGridLayout>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QStackedWidget>
#include <QTabBar>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextList>
#include <QToolButton>

namespace {

using TKind = TScriptedTalk::TKind;

// Delivers a synthetic FocusIn event with sendEvent, so the element's focus handling runs at once
// without real keyboard focus; the tests use this to make an element the toolbar's target.
void focusIn(QWidget* element)
{
    QFocusEvent event(QEvent::FocusIn, Qt::OtherFocusReason);
    QApplication::sendEvent(element, &event);
}

// A QTextCursor reports the format of the character before its position, hence position + 1:
// formatAt(field, 1) reads the second character, the 'o' of "some".
QTextCharFormat formatAt(QTextEdit* field, int position)
{
    QTextCursor cursor(field->document());
    cursor.setPosition(position + 1);
    return cursor.charFormat();
}

// Anchors at from and moves to to, so the selection runs from..to; equal values leave a bare caret
// with no selection.
void select(QTextEdit* field, int from, int to)
{
    QTextCursor cursor(field->document());
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    field->setTextCursor(cursor);
}

// A page with a title, a description line and a text field, the editing
// commands attached, and a lock that counts its calls.
struct TPage
{
    // Its scripted member records the information and error texts and the boxes the code under
    // test raises, which the tests read back and clear.
    TTestContext context;
    QWidget window;
    // Members initialise in declaration order, so window must come before notebook and tabs, which
    // take it as parent and are owned by it, and those must come before elements, which is built
    // from them.
    QStackedWidget* notebook = new QStackedWidget(&window);
    QTabBar* tabs = new QTabBar(&window);
    TPageElements elements{notebook, tabs};
    // Built on elements, so it must be declared after it; the key dispatcher below reaches these
    // commands only after addElementCommands fills the table.
    TEditCommands commands{elements};
    // The element keys come through the command table, as in the window.
    TCommandTable table;
    TKeyDispatcher keys{table, window, {}};
    QLineEdit* title = nullptr;
    QLineEdit* description = nullptr;
    QTextEdit* field = nullptr;
    // Counts calls to the lockActualCategory hook; allowLock is the hook's answer, so a test can
    // set it false to refuse the lock.
    int locks = 0;
    bool allowLock = true;

    // The hooks are installed before the commands are added to the table and before any element
    // exists. The first title line, description line and text field are then created and shown in
    // a shown window, so key clicks and mouse events reach them.
    TPage()
    {
        TEditCommands::THooks hooks;
        hooks.lockActualCategory = [this]() {
            ++locks;
            return allowLock;
        };
        // A fixed date and a United States English locale make the insert-date caption and
        // inserted text the same on every run.
        hooks.calendarDate = []() { return QDate(2026, 12, 14); };
        hooks.locale = []() { return QLocale(QLocale::English, QLocale::UnitedStates); };
        hooks.userFontMain = []() { return QStringLiteral("Arial"); };
        commands.setHooks(hooks);
        addElementCommands(table, commands);
        title = elements.getTitleLineOfPageIfMissingCreate(1);
        description = elements.getDescriptionLineIfMissingCreate(1, 1);
        field = elements.getTextFieldIfMissingCreate(1, 1);
        notebook->setGeometry(0, 0, 400, 300);
        for (QWidget* element : {static_cast<QWidget*>(title), static_cast<QWidget*>(description),
                                 static_cast<QWidget*>(field)})
            element->show();
        // The field is 300 pixels wide; the picture test relies on this, expecting a
        // 600-pixel-wide picture to be shown narrower than 300.
        field->setGeometry(0, 60, 300, 200);
        window.resize(400, 300);
        window.show();
    }
};

// Encodes a solid image of the given size as JPEG in memory; callers write the bytes to a file, in
// full or cut short to make a damaged picture.
QByteArray jpegBytes(const QSize& size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes;
}

}  // namespace

// Each private slot is one test case run by Qt Test; a slot named x_data supplies the rows for the
// slot x.
class EditCommandsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Sets the default locale to C once before all tests, so locale-dependent output outside the
    // locale hook does not vary with the machine's settings.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    // Qt's own line and text bindings delete text on these keys; here they
    // format text fields and do nothing in lines.
    void controlKeysNeverDeleteText_data()
    {
        // Three elements times four keys give twelve rows, named like "Ctrl+K title".
        QTest::addColumn<QString>("element");
        QTest::addColumn<int>("key");
        for (const char* element : {"title", "description", "field"}) {
            for (const auto& [name, key] : std::initializer_list<std::pair<const char*, int>>{
                     {"Ctrl+K", Qt::Key_K}, {"Ctrl+U", Qt::Key_U}, {"Ctrl+D", Qt::Key_D}, {"Ctrl+I", Qt::Key_I}})
                QTest::addRow("%s %s", name, element) << QString::fromLatin1(element) << key;
        }
    }
    // The text "hello world" has its caret at 5, between "hello" and " world", where a deleting
    // binding would remove text on either side.
    void controlKeysNeverDeleteText()
    {
        QFETCH(QString, element);
        QFETCH(int, key);
        TPage page;
        const QString text = QStringLiteral("hello world");
        // Any element name other than title or description selects the text field.
        QWidget* target = element == QLatin1String("title")         ? static_cast<QWidget*>(page.title)
                          : element == QLatin1String("description") ? static_cast<QWidget*>(page.description)
                                                                    : static_cast<QWidget*>(page.field);
        // The caret is set through a QTextCursor for the field and through setCursorPosition for a
        // line, so both start at 5.
        if (page.field == target) {
            page.field->setPlainText(text);
            QTextCursor cursor = page.field->textCursor();
            cursor.setPosition(5);
            page.field->setTextCursor(cursor);
        } else {
            auto* line = static_cast<QLineEdit*>(target);
            line->setText(text);
            line->setCursorPosition(5);
        }
        QTest::keyClick(target, Qt::Key(key), Qt::ControlModifier);
        const QString after = page.field == target ? page.field->toPlainText() : static_cast<QLineEdit*>(target)->text();
        QCOMPARE(after, text);
        if (key == Qt::Key_I && page.field == target) {
            QTest::keyClick(target, Qt::Key_X);
            QCOMPARE(page.field->toPlainText(), QStringLiteral("hellox world"));
            QVERIFY(!formatAt(page.field, 5).fontItalic());
        }
    }

    void textFieldKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("effect");
        const int ctrl = Qt::ControlModifier;
        const int ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
        QTest::newRow("Ctrl+B") << int(Qt::Key_B) << ctrl << "bold";
        QTest::newRow("Ctrl+F") << int(Qt::Key_F) << ctrl << "bold";
        QTest::newRow("Ctrl+K") << int(Qt::Key_K) << ctrl << "italic";
        QTest::newRow("Alt+I") << int(Qt::Key_I) << int(Qt::AltModifier) << "italic";
        QTest::newRow("Ctrl+U") << int(Qt::Key_U) << ctrl << "underline";
        QTest::newRow("Ctrl+D") << int(Qt::Key_D) << ctrl << "strike";
        QTest::newRow("Ctrl+Tab") << int(Qt::Key_Tab) << ctrl << "indent";
        QTest::newRow("Ctrl+Shift+L") << int(Qt::Key_L) << ctrlShift << "bullets";
        QTest::newRow("Ctrl+pad plus") << int(Qt::Key_Plus) << int(ctrl | Qt::KeypadModifier) << "bigger";
        QTest::newRow("Ctrl+pad minus") << int(Qt::Key_Minus) << int(ctrl | Qt::KeypadModifier) << "smaller";
        QTest::newRow("Ctrl+N") << int(Qt::Key_N) << ctrl << "standard";
        QTest::newRow("Ctrl+L") << int(Qt::Key_L) << ctrl << "left";
    }
    // The whole text starts at 12 pt, blue and centred, and the selection covers "some" (0..4).
    // After the key the text must be unchanged, and the 'o' or the first block shows the effect.
    // Bigger and smaller step one point, 12 to 13 or 11; indent is stored in pixels and converts
    // back to 10 points; standard removes the blue foreground; left replaces the centring.
    void textFieldKeys()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, effect);
        TPage page;
        page.field->setPlainText(QStringLiteral("some text"));
        QTextCharFormat start;
        start.setFontPointSize(12);
        start.setForeground(QColor(Qt::blue));
        QTextCursor all(page.field->document());
        all.select(QTextCursor::Document);
        all.mergeCharFormat(start);
        QTextBlockFormat centred;
        centred.setAlignment(Qt::AlignHCenter);
        all.mergeBlockFormat(centred);
        select(page.field, 0, 4);
        QTest::keyClick(page.field, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(page.field->toPlainText(), QStringLiteral("some text"));
        const QTextCharFormat format = formatAt(page.field, 1);
        const QTextBlock block = page.field->document()->firstBlock();
        if (effect == QLatin1String("bold"))
            QCOMPARE(format.fontWeight(), int(QFont::Bold));
        else if (effect == QLatin1String("italic"))
            QVERIFY(format.fontItalic());
        else if (effect == QLatin1String("underline"))
            QVERIFY(format.fontUnderline());
        else if (effect == QLatin1String("strike"))
            QVERIFY(format.fontStrikeOut());
        else if (effect == QLatin1String("indent"))
            QCOMPARE(TextFormat::pixelsToPoints(block.blockFormat().textIndent()), 10.0);
        else if (effect == QLatin1String("bullets"))
            QVERIFY(block.textList());
        else if (effect == QLatin1String("bigger"))
            QCOMPARE(format.fontPointSize(), 13.0);
        else if (effect == QLatin1String("smaller"))
            QCOMPARE(format.fontPointSize(), 11.0);
        else if (effect == QLatin1String("standard"))
            QVERIFY(!format.hasProperty(QTextFormat::ForegroundBrush));
        else if (effect == QLatin1String("left"))
            QCOMPARE(block.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
        else
            QFAIL("unknown effect");
        // Index 6 is the 'e' of "text", outside the selection, so bold must not spread past the
        // selected range.
        QCOMPARE(formatAt(page.field, 6).fontWeight(), int(QFont::Normal));  // outside the selection
    }

    // Two indents give 20 points, and one Ctrl+Shift+Tab, which arrives as Key_Backtab, takes one
    // 10-point step back to 10.
    void ctrlShiftTabUnindentsAndLinesTakeBlackOnCtrlN()
    {
        TPage page;
        page.field->setPlainText(QStringLiteral("text"));
        QTest::keyClick(page.field, Qt::Key_Tab, Qt::ControlModifier);
        QTest::keyClick(page.field, Qt::Key_Tab, Qt::ControlModifier);
        QTest::keyClick(page.field, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(TextFormat::pixelsToPoints(page.field->document()->firstBlock().blockFormat().textIndent()), 10.0);
        QCOMPARE(page.field->toPlainText(), QStringLiteral("text"));

        // On a line, Ctrl+N resets the palette's text colour from red to black and asks for the
        // lock exactly once.
        QPalette red = page.title->palette();
        red.setColor(QPalette::Text, Qt::red);
        page.title->setPalette(red);
        page.locks = 0;
        QTest::keyClick(page.title, Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(page.title->palette().color(QPalette::Text), QColor(Qt::black));
        QCOMPARE(page.locks, 1);
    }

    // Language 1 gives the English button names and tooltips checked here.
    void toolbarActsOnTheActiveElementOnly()
    {
        TPage page;
        TEditToolbar toolbar(page.commands, 1);
        auto* bold = toolbar.findChild<QToolButton*>(QStringLiteral("tbnBold"));
        QVERIFY(bold);
        QCOMPARE(bold->toolTip(), QStringLiteral("Bold [CTRL + B]"));
        page.field->setPlainText(QStringLiteral("word"));
        select(page.field, 0, 4);
        // No active element: nothing happens.
        bold->click();
        QCOMPARE(formatAt(page.field, 1).fontWeight(), int(QFont::Normal));
        focusIn(page.field);
        QCOMPARE(page.commands.toolbarTarget(), page.field);
        bold->click();
        QCOMPARE(formatAt(page.field, 1).fontWeight(), int(QFont::Bold));
        // A hidden target is no target.
        page.field->hide();
        QCOMPARE(page.commands.toolbarTarget(), nullptr);
        bold->click();
        QCOMPARE(formatAt(page.field, 1).fontWeight(), int(QFont::Bold));
        // The line takes over once it has the focus; bold is for text fields only.
        page.title->setText(QStringLiteral("title"));
        // The title line becomes the target but is no text field, so bold leaves its text alone.
        focusIn(page.title);
        QCOMPARE(page.commands.toolbarTarget(), page.title);
        QCOMPARE(page.commands.toolbarTextField(), nullptr);
        bold->click();
        QCOMPARE(page.title->text(), QStringLiteral("title"));
        // Redo on a line takes back its last undo.
        page.title->selectAll();
        page.title->insert(QStringLiteral("changed"));
        toolbar.findChild<QToolButton*>(QStringLiteral("tbnUndo"))->click();
        QCOMPARE(page.title->text(), QStringLiteral("title"));
        toolbar.findChild<QToolButton*>(QStringLiteral("tbnRedo"))->click();
        QCOMPARE(page.title->text(), QStringLiteral("changed"));
    }

    // Language 1 then 0 with the same commands; only language 0 renames three buttons and uses the
    // STRG tooltip form.
    void toolbarOrderAndGermanButtons()
    {
        TPage page;
        const QStringList english = {"tbnUndo", "tbnRedo", "|", "tbnCut", "tbnCopy", "tbnPaste", "tbnPasteTextOnly", "|",
                                     "tbnNormal", "tbnCopyFormat", "|", "tbnBold", "tbnItalic", "tbnUnderline",
                                     "tbnStrike", "pnlFontColor", "|", "tbnInsertDate", "tbnInsertPicture", "|",
                                     "tbnLeft", "tbnCenter", "tbnBullets", "tbnIndent", "tbnUnindent", "|",
                                     "tbnFontBigger", "tbnFontSmaller", "|", "tbnSort", "tbnSelectAll"};
        for (int language : {1, 0}) {
            TEditToolbar toolbar(page.commands, language);
            QStringList order;
            // Separators are recorded as "|" and widget actions by their widget's object name;
            // actions without a widget are skipped.
            for (QAction* action : toolbar.actions()) {
                if (action->isSeparator())
                    order << QStringLiteral("|");
                else if (QWidget* widget = toolbar.widgetForAction(action))
                    order << widget->objectName();
            }
            QStringList expected = english;
            if (language == 0) {
                expected.replace(expected.indexOf("tbnBold"), "tbnFett");
                expected.replace(expected.indexOf("tbnItalic"), "tbnKursiv");
                expected.replace(expected.indexOf("tbnStrike"), "tbnDurchgestrichen");
                QCOMPARE(toolbar.findChild<QToolButton*>("tbnKursiv")->toolTip(), QStringLiteral("Kursiv [STRG + K]"));
            }
            QCOMPARE(order, expected);
            // A new toolbar's font colour button starts red in both languages.
            QCOMPARE(toolbar.currentFontColor(), QColor(0xFF, 0, 0));
        }
    }

    // The text is all red and the button's colour is red, so clicking on a red selection and then
    // on a bare caret must neither ask for the lock nor mark the document modified.
    void fontColorButtonLeavesAnAllRedSelectionClean()
    {
        TPage page;
        TEditToolbar toolbar(page.commands, 1);
        auto* colorButton = toolbar.findChild<QToolButton*>(QStringLiteral("tbnFontColor"));
        page.field->setPlainText(QStringLiteral("red text"));
        QTextCharFormat red;
        red.setForeground(QColor(Qt::red));
        QTextCursor all(page.field->document());
        all.select(QTextCursor::Document);
        all.mergeCharFormat(red);
        page.field->document()->setModified(false);
        focusIn(page.field);
        select(page.field, 0, 3);
        colorButton->click();
        select(page.field, 2, 2);
        colorButton->click();
        QCOMPARE(page.locks, 0);
        QVERIFY(!page.field->document()->isModified());
        // A colour from the drop-down becomes the button's colour and is applied.
        select(page.field, 0, 3);
        // Choosing navy asks for the lock once, colours "red" navy and makes navy the button's
        // colour.
        toolbar.chooseFontColor(QColor(0x00, 0x00, 0x80));
        QCOMPARE(page.locks, 1);
        QCOMPARE(formatAt(page.field, 1).foreground().color(), QColor(0x00, 0x00, 0x80));
        QCOMPARE(toolbar.currentFontColor(), QColor(0x00, 0x00, 0x80));
        // A refused lock changes nothing.
        page.allowLock = false;
        select(page.field, 4, 8);
        colorButton->click();
        QCOMPARE(formatAt(page.field, 5).foreground().color(), QColor(Qt::red));
    }

    // "model" (0..5) is made bold and dark red, and is the source of the format to copy.
    void copyFormatAppliesOnTheNextReleaseUnlessDisarmed()
    {
        TPage page;
        TEditToolbar toolbar(page.commands, 1);
        auto* copyFormat = toolbar.findChild<QToolButton*>(QStringLiteral("tbnCopyFormat"));
        page.field->setPlainText(QStringLiteral("model target"));
        QTextCharFormat look;
        look.setFontWeight(QFont::Bold);
        look.setForeground(QColor(Qt::darkRed));
        QTextCursor model(page.field->document());
        model.setPosition(0);
        model.setPosition(5, QTextCursor::KeepAnchor);
        model.mergeCharFormat(look);
        focusIn(page.field);
        select(page.field, 0, 5);
        copyFormat->click();
        QVERIFY(page.commands.isCopyFormatArmed());
        QVERIFY(copyFormat->isChecked());
        // A right click on the button disarms: the next selection keeps its format.
        QTest::mousePress(copyFormat, Qt::RightButton);
        QVERIFY(!page.commands.isCopyFormatArmed());
        QVERIFY(!copyFormat->isChecked());
        select(page.field, 6, 12);
        QTest::mouseRelease(page.field->viewport(), Qt::LeftButton);
        QCOMPARE(formatAt(page.field, 8).fontWeight(), int(QFont::Normal));

        // Armed again: the release inside the field applies and disarms.
        select(page.field, 0, 5);
        copyFormat->click();
        select(page.field, 6, 12);
        // The spy is made after arming, so it counts only the disarm caused by the release:
        // exactly one signal.
        QSignalSpy disarmed(&page.commands, &TEditCommands::copyFormatArmedChanged);
        QTest::mouseRelease(page.field->viewport(), Qt::LeftButton);
        QCOMPARE(formatAt(page.field, 8).fontWeight(), int(QFont::Bold));
        QCOMPARE(formatAt(page.field, 8).foreground().color(), QColor(Qt::darkRed));
        QVERIFY(!page.commands.isCopyFormatArmed());
        QCOMPARE(disarmed.count(), 1);
        // Without an active text field the button only disarms.
        focusIn(page.title);
        copyFormat->click();
        QVERIFY(!page.commands.isCopyFormatArmed());
    }

    // One row per menu situation; expected is a code string decoded in menuStates.
    void menuStates_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("selection");
        QTest::addColumn<bool>("undo");
        QTest::addColumn<bool>("redo");
        QTest::addColumn<QString>("clipboard");  // "text", "page", "category" or ""
        QTest::addColumn<QString>("mode");       // "", "freeform", "fullpage", "covers"
        QTest::addColumn<int>("language");
        // paste, paste text only, cut/copy/delete/sort, undo, redo enabled;
        // format/redo/sort/picture visible; find; view full page; minimize; german
        QTest::addColumn<QString>("expected");
        const int field = int(TElementKind::TextField);
        const int title = int(TElementKind::TitleLine);
        const int description = int(TElementKind::DescriptionLine);
        QTest::newRow("field, nothing") << field << "" << false << false << "" << "" << 1 << "-----|VVVV|-|V-|-";
        QTest::newRow("field, selection, undo, text") << field << "word" << true << false << "text" << "" << 1
                                                    << "PTSU-|VVVV|F|V-|-";
        // A copied page still enables paste but disables paste text only; redo is enabled by the
        // row's own flag.
        QTest::newRow("copied page blocks text only") << field << "" << false << true << "page" << "" << 1
                                                      << "P---R|VVVV|-|V-|-";
        QTest::newRow("copied category too") << field << "" << false << false << "category" << "" << 1
                                             << "P----|VVVV|-|V-|-";
        // In a title line the four visibility flags and the full-page view are off, while find
        // follows the selection "ab".
        QTest::newRow("title line") << title << "ab" << true << true << "text" << "" << 1 << "PTSUR|----|F|--|-";
        QTest::newRow("description line") << description << "ab" << false << false << "" << "" << 1
                                          << "--S--|----|F|V-|-";
        // A 35-character selection and a blank selection both hide find.
        QTest::newRow("35 characters: no find") << field << QString(35, u'x') << false << false << "" << "" << 1
                                                << "--S--|VVVV|-|V-|-";
        QTest::newRow("blank selection: no find") << field << "   " << false << false << "" << "" << 1
                                                  << "--S--|VVVV|-|V-|-";
        QTest::newRow("freeform hides full page") << field << "" << false << false << "" << "freeform" << 1
                                                  << "-----|VVVV|-|--|-";
        QTest::newRow("full page: only minimize") << field << "" << false << false << "" << "fullpage" << 1
                                                  << "-----|VVVV|-|-M|-";
        QTest::newRow("covers the field area") << field << "" << false << false << "" << "covers" << 1
                                               << "-----|VVVV|-|--|-";
        QTest::newRow("german") << field << "" << false << false << "" << "" << 0 << "-----|VVVV|-|V-|G";
        // Language index 2 has no German styles, so the result matches the English row.
        QTest::newRow("dutch keeps english") << field << "" << false << false << "" << "" << 2 << "-----|VVVV|-|V-|-";
    }
    void menuStates()
    {
        QFETCH(int, kind);
        QFETCH(QString, selection);
        QFETCH(bool, undo);
        QFETCH(bool, redo);
        QFETCH(QString, clipboard);
        QFETCH(QString, mode);
        QFETCH(int, language);
        QFETCH(QString, expected);
        TEditMenuInput input;
        input.kind = TElementKind(kind);
        input.selection = selection;
        input.canUndo = undo;
        input.canRedo = redo;
        // An empty clipboard column means no text; "page" and "category" also count as text.
        input.clipboardHasText = !clipboard.isEmpty();
        input.pageInClipboard = clipboard == QLatin1String("page");
        input.categoryInClipboard = clipboard == QLatin1String("category");
        input.freeformOn = mode == QLatin1String("freeform");
        input.fullPageOn = mode == QLatin1String("fullpage");
        input.coversFieldArea = mode == QLatin1String("covers");
        input.languageIndex = language;
        input.dateText = QStringLiteral("Mon Dec.14");
        const TEditMenuState s = editMenuState(input);
        // Cut, copy, delete and sort must be enabled together, which is why one 'S' stands for all
        // four.
        QCOMPARE(s.cutEnabled, s.copyEnabled);
        QCOMPARE(s.cutEnabled, s.deleteEnabled);
        QCOMPARE(s.cutEnabled, s.sortEnabled);
        const auto mark = [](bool on, char c) { return on ? QChar::fromLatin1(c) : QChar(u'-'); };
        QString got;
        got += mark(s.pasteEnabled, 'P');
        got += mark(s.pasteTextOnlyEnabled, 'T');
        got += mark(s.cutEnabled, 'S');
        got += mark(s.undoEnabled, 'U');
        got += mark(s.redoEnabled, 'R');
        got += u'|';
        got += mark(s.fontFormatVisible, 'V');
        got += mark(s.redoVisible, 'V');
        got += mark(s.sortVisible, 'V');
        // The fourth visibility flag is on only if picture insertion, print preview and play all
        // are all visible.
        got += mark(s.insertPictureVisible && s.printPreviewVisible && s.playAllVisible, 'V');
        got += u'|';
        got += mark(s.findVisible, 'F');
        got += u'|';
        got += mark(s.viewFullPageVisible, 'V');
        got += mark(s.minimizeFullPageVisible, 'M');
        got += u'|';
        got += mark(s.germanStyles, 'G');
        QCOMPARE(got, expected);
        // The date caption puts the given date text in quotes after "&Insert Date: ".
        QCOMPARE(s.dateCaption, QStringLiteral("&Insert Date: \"Mon Dec.14\""));
    }

    void findCaptionShowsTheSelectionOnOneLine()
    {
        TEditMenuInput input;
        // QTextCursor::selectedText marks line breaks with the paragraph separator; the caption
        // must show it as a blank.
        input.selection = QStringLiteral("two") + QChar::ParagraphSeparator + QStringLiteral("lines");
        QCOMPARE(editMenuState(input).findCaption, QStringLiteral("&Find \"two lines\""));
    }

    void clipboardDetection_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("category");
        QTest::addColumn<bool>("page");
        // The marker tag counts at the start of a line, after a first line ending in CRLF or LF;
        // the same tag inside a longer line does not count.
        QTest::newRow("category") << "<!-- Folivo Category in Clipboard! -->\r\n<FolivoCategoryCopyToClipboard>\r\nx"
                                  << true << false;
        QTest::newRow("page") << "<!-- Folivo Page in Clipboard! -->\n<FolivoPageCopyToClipboard>\nx" << false << true;
        QTest::newRow("inside a longer line") << "see <FolivoPageCopyToClipboard> here" << false << false;
        QTest::newRow("plain") << "hello" << false << false;
    }
    // The text predicates and the clipboard predicates must agree once the text is placed on the
    // system clipboard.
    void clipboardDetection()
    {
        QFETCH(QString, text);
        QFETCH(bool, category);
        QFETCH(bool, page);
        QCOMPARE(ClipboardContent::isFolivoCategoryText(text), category);
        QCOMPARE(ClipboardContent::isFolivoPageText(text), page);
        QApplication::clipboard()->setText(text);
        QCOMPARE(ClipboardContent::isFolivoCategoryInClipboard(), category);
        QCOMPARE(ClipboardContent::isFolivoPageInClipboard(), page);
    }

    void contextMenuOfATextField()
    {
        TPage page;
        page.field->setPlainText(QStringLiteral("pear\napple"));
        // The whole of "pear\napple" (0..10) is selected, so sort has two lines to order.
        select(page.field, 0, 10);
        // A page marker in the clipboard enables paste but disables paste text only, as in the
        // menu-state row for a copied page.
        QApplication::clipboard()->setText(QStringLiteral("<FolivoPageCopyToClipboard>"));
        std::unique_ptr<QMenu> menu(page.commands.createContextMenu(page.field, &page.window));
        // The unique_ptr owns the menu, so delete-on-close is turned off and Qt never deletes the
        // menu a second time.
        menu->setAttribute(Qt::WA_DeleteOnClose, false);
        const auto entry = [&menu](const char* name) { return menu->findChild<QAction*>(QString::fromLatin1(name)); };
        QVERIFY(entry("mnuBold") && !entry("mnuFett"));
        QCOMPARE(entry("mnuInsertDate")->text(), QStringLiteral("&Insert Date: \"Mon Dec.14\""));
        QVERIFY(entry("mnuPaste")->isEnabled());
        QVERIFY(!entry("mnuPasteTextOnly")->isEnabled());
        QVERIFY(entry("mnuSort")->isVisible() && entry("mnuSort")->isEnabled());
        QVERIFY(!entry("mnuPictureLarger")->isVisible());

        // Font colours: two columns, the second from "&Dark Red", separators after "&Silver" and "Gr&ay".
        auto* colors = menu->findChild<QMenu*>(QStringLiteral("mnuFontColor"));
        QVERIFY(colors);
        QCOMPARE(colors->title(), QStringLiteral("Font &Color"));
        auto* grid = colors->findChild<QGridLayout*>();
        QVERIFY(grid);
        // A cell holding a tool button yields its action's text; any other cell, such as a
        // separator, yields "<line>".
        const auto cell = [grid](int row, int column) {
            QLayoutItem* item = grid->itemAtPosition(row, column);
            auto* button = item ? qobject_cast<QToolButton*>(item->widget()) : nullptr;
            return button ? button->defaultAction()->text() : QStringLiteral("<line>");
        };
        // Eight rows per column: six colours, a separator line in row 6, then black or white in
        // row 7.
        QCOMPARE(cell(0, 0), QStringLiteral("&Red"));
        QCOMPARE(cell(5, 0), QStringLiteral("&Silver"));
        QCOMPARE(cell(6, 0), QStringLiteral("<line>"));
        QCOMPARE(cell(7, 0), QStringLiteral("Bla&ck"));
        QCOMPARE(cell(0, 1), QStringLiteral("&Dark Red"));
        QCOMPARE(cell(5, 1), QStringLiteral("Gr&ay"));
        QCOMPARE(cell(6, 1), QStringLiteral("<line>"));
        QCOMPARE(cell(7, 1), QStringLiteral("&White"));
        auto* backgrounds = menu->findChild<QMenu*>(QStringLiteral("mnuBackgroundColor"));
        // Counts the actions under the background submenu whose names start with "mnuBackground"
        // and go on: sixteen background colours.
        QCOMPARE(backgrounds->findChildren<QAction*>(QRegularExpression("^mnuBackground.")).size(), 16);
        auto* backgroundGrid = backgrounds->findChild<QGridLayout*>();
        QCOMPARE(qobject_cast<QToolButton*>(backgroundGrid->itemAtPosition(0, 1)->widget())->defaultAction()->text(),
                 QStringLiteral("Silver"));

        // The entries act on the element the menu was opened on.
        colors->findChild<QAction*>(QStringLiteral("mnuFontColorDarkRed"))->trigger();
        QCOMPARE(formatAt(page.field, 1).foreground().color(), QColor(0x80, 0, 0));
        entry("mnuSort")->trigger();
        QCOMPARE(page.field->toPlainText(), QStringLiteral("apple\npear"));
        backgrounds->findChild<QAction*>(QStringLiteral("mnuBackgroundLightRed"))->trigger();
        QCOMPARE(page.field->palette().color(QPalette::Base), QColor(0xFF, 0xE0, 0xE0));
        // After these entries the field's selection is gone.
        QVERIFY(!page.field->textCursor().hasSelection());
    }

    void contextMenuOfALineAndItsColors()
    {
        TPage page;
        // "cap" (0..3) of "caption" is selected.
        page.description->setText(QStringLiteral("caption"));
        page.description->setSelection(0, 3);
        std::unique_ptr<QMenu> menu(page.commands.createContextMenu(page.description, &page.window));
        menu->setAttribute(Qt::WA_DeleteOnClose, false);
        // The font format submenu, redo and insert picture are hidden in a line's menu.
        QVERIFY(!menu->findChild<QMenu*>(QStringLiteral("mnuFontFormat"))->menuAction()->isVisible());
        QVERIFY(!menu->findChild<QAction*>(QStringLiteral("mnuRedo"))->isVisible());
        QVERIFY(!menu->findChild<QAction*>(QStringLiteral("mnuInsertPicture"))->isVisible());
        // On a line the colour goes to the palette's text role; the selection is dropped and the
        // caret stays at 3, the end of "cap".
        menu->findChild<QAction*>(QStringLiteral("mnuFontColorBlue"))->trigger();
        QCOMPARE(page.description->palette().color(QPalette::Text), QColor(0, 0, 0xFF));
        QVERIFY(!page.description->hasSelectedText());
        QCOMPARE(page.description->cursorPosition(), 3);
        menu->findChild<QAction*>(QStringLiteral("mnuBackgroundSilver"))->trigger();
        QCOMPARE(page.description->palette().color(QPalette::Base), QColor(0xE8, 0xE8, 0xE8));
        // The date goes in at caret 3, between "cap" and "tion".
        menu->findChild<QAction*>(QStringLiteral("mnuInsertDate"))->trigger();
        QCOMPARE(page.description->text(), QStringLiteral("capMon Dec.14tion"));
        // One lock request for each of the three entries: colour, background and date.
        QCOMPARE(page.locks, 3);
    }

    void sortWithAPictureExplainsAndKeepsIt()
    {
        TPage page;
        QTemporaryDir dir;
        QFile file(dir.filePath("p.jpg"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(jpegBytes({20, 20}));
        file.close();
        // The lines "b" and "a" are followed by a picture inserted at the end.
        page.field->setPlainText(QStringLiteral("b\na"));
        QTextCursor end = page.field->textCursor();
        end.movePosition(QTextCursor::End);
        page.field->setTextCursor(end);
        page.commands.insertPictureFile(page.field, file.fileName());
        page.field->selectAll();
        // With a picture in the selection, sort shows one information message and leaves the order
        // "b\na" and the picture as they were.
        page.commands.sortRichEdit(page.field);
        QCOMPARE(page.context.scripted.texts(TKind::Information).size(), 1);
        QVERIFY(page.field->toPlainText().startsWith(QStringLiteral("b\na")));
        QVERIFY(page.field->toPlainText().contains(QChar::ObjectReplacementCharacter));
    }

    void insertPictureRefusesWhatIsNoPicture_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("inserted");
        // A 600×100 JPEG, whole for the good row and missing its last 40 bytes for the damaged
        // one.
        const QByteArray jpeg = jpegBytes({600, 100});
        QTest::newRow("text named .jpg") << QByteArray("no picture here") << false;
        QTest::newRow("truncated jpeg") << jpeg.left(jpeg.size() - 40) << false;
        QTest::newRow("jpeg") << jpeg << true;
    }
    void insertPictureRefusesWhatIsNoPicture()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, inserted);
        TPage page;
        TEditToolbar toolbar(page.commands, 1);
        auto* button = toolbar.findChild<QToolButton*>(QStringLiteral("tbnInsertPicture"));
        QTemporaryDir dir;
        // The upper-case .JPG extension must be accepted like .jpg.
        const QString name = dir.filePath("Holiday.JPG");
        QFile file(name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        bool enabledWhileAsking = true;
        TEditCommands::THooks hooks;
        // The hook records the button's state while the file is being chosen, then returns the
        // test file's name.
        hooks.choosePictureFile = [&](QWidget*, const QString&) {
            enabledWhileAsking = button->isEnabled();
            return name;
        };
        page.commands.setHooks(hooks);
        focusIn(page.field);
        button->click();
        // The button is disabled while choosing and enabled again afterwards.
        QVERIFY(!enabledWhileAsking);
        QVERIFY(button->isEnabled());
        const QStringList errors = page.context.scripted.texts(TKind::Error);
        QCOMPARE(page.field->toPlainText().contains(QChar::ObjectReplacementCharacter), inserted);
        if (inserted) {
            QVERIFY(errors.isEmpty());
            // Wider than the field: shown at the field's width.
            const QTextImageFormat format = formatAt(page.field, 0).toImageFormat();
            QVERIFY(format.width() > 0 && format.width() < 300);
        } else {
            QCOMPARE(errors, QStringList{QStringLiteral("Cannot insert the image. It might be of a wrong format.\r\n"
                                                        "Folivo only accepts BMP, JPG, GIF and PNG pictures.")});
        }
    }

    void protectedTextLosesItsMarkOnTheFirstEdit()
    {
        TPage page;
        // The protected mark goes on "[lock]" (5..11) while loading is set, and processEvents then
        // lets any queued reactions run.
        page.field->setPlainText(QStringLiteral("open [lock] open"));
        // As the reader gives it while the category loads.
        page.elements.setLoading(true);
        QTextCharFormat locked;
        locked.setProperty(kProtectedTextProperty, true);
        QTextCursor cursor(page.field->document());
        cursor.setPosition(5);
        cursor.setPosition(11, QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(locked);
        page.elements.setLoading(false);
        QCoreApplication::processEvents();
        QVERIFY(TextFormat::documentHasProtectedText(page.field->document()));
        // Typing X over "lo" (6..8) gives "open [Xck] open" with the caret at 7 after the X.
        select(page.field, 6, 8);
        QTest::keyClicks(page.field, QStringLiteral("X"));
        // QTRY_VERIFY keeps processing events until the protected mark has left the document, or
        // the test times out.
        QTRY_VERIFY(!TextFormat::documentHasProtectedText(page.field->document()));
        QCOMPARE(page.field->toPlainText(), QStringLiteral("open [Xck] open"));
        QCOMPARE(page.field->textCursor().position(), 7);
        QVERIFY(!page.field->textCursor().hasSelection());
    }

    void lineLimits_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("storable");
        // Umlauts, ß and the euro sign fit the 1252 code page; CJK text and an emoji do not.
        QTest::newRow("plain") << "Shopping list" << true;
        QTest::newRow("umlauts and euro") << QStringLiteral("Gr\u00FC\u00DFe \u20AC") << true;
        // Only the sequence quote, blank, less-than is refused: "a\" <b" contains it, while "a\"<b
        // \" x <" has a quote before '<' but never that sequence.
        QTest::newRow("quote blank less-than") << "a\" <b" << false;
        QTest::newRow("quote and less-than apart") << "a\"<b \" x <" << true;
        QTest::newRow("outside code page 1252") << QStringLiteral("\u4E2D\u6587") << false;
        QTest::newRow("emoji") << QStringLiteral("\U0001F600") << false;
    }
    void lineLimits()
    {
        QFETCH(QString, text);
        QFETCH(bool, storable);
        // whyNotStorable returns an empty reason exactly when the text can be stored.
        QCOMPARE(LineTextLimits::whyNotStorable(text).isEmpty(), storable);
        TPage page;
        page.title->setText(QStringLiteral("x"));
        page.title->setCursorPosition(1);
        QApplication::clipboard()->setText(text);
        page.title->paste();
        // A paste is taken whole or refused whole, so the title is "x" plus the text or stays "x".
        QCOMPARE(page.title->text(), storable ? QStringLiteral("x") + text : QStringLiteral("x"));
        // A refused paste is reported without a message box.
        QVERIFY(page.context.scripted.boxes().isEmpty());  // a notice, not a box
    }

    void lineStopsAtItsFileLimit()
    {
        TPage page;
        // 250 characters plus "bbbb" stop at 252: two b's go in, and the two refused keys give a
        // single error.
        page.title->setText(QString(250, u'a'));
        page.title->setCursorPosition(250);
        QTest::keyClicks(page.title, QStringLiteral("bbbb"));
        QCOMPARE(page.title->text().size(), 252);
        QCOMPARE(page.context.scripted.texts(TKind::Error),
                 QStringList{QStringLiteral("Textfield is full! Delete some lines or use another one!")});
        page.context.scripted.clear();
        page.description->clear();
        // A 300-character paste into an empty line is cut to 252 characters, with one error.
        QApplication::clipboard()->setText(QString(300, u'c'));
        page.description->paste();
        QCOMPARE(page.description->text(), QString(252, u'c'));
        QCOMPARE(page.context.scripted.texts(TKind::Error).size(), 1);
        // Typing the sequence the file cannot hold is refused.
        page.description->setText(QStringLiteral("say\" "));
        page.description->setCursorPosition(5);
        QTest::keyClicks(page.description, QStringLiteral("<"));
        QCOMPARE(page.description->text(), QStringLiteral("say\" "));
    }

    void changeHandlerFailureIsToldOnceAndTheTextStays()
    {
        TPage page;
        // The handler throws on every change, yet both typed characters stay and the failure is
        // reported as one error starting with the handler's name.
        page.elements.setChangeHandler([](QWidget*) { throw std::runtime_error("broken"); });
        QTest::keyClicks(page.field, QStringLiteral("ab"));
        QCOMPARE(page.field->toPlainText(), QStringLiteral("ab"));
        const QStringList errors = page.context.scripted.texts(TKind::Error);
        QCOMPARE(errors.size(), 1);
        QVERIFY(errors.first().startsWith(QStringLiteral("Exception in ctlOnChangeSaveTest")));
    }

    void wordWrapReachesEveryField()
    {
        TPage page;
        // A second field and a field made with other arguments check that word wrap reaches beyond
        // the first field.
        QTextEdit* second = page.elements.getTextFieldIfMissingCreate(1, 2);
        QTextEdit* other = page.elements.getTextFieldIfMissingCreate(3, 1);
        // Turning wrap off sets NoWrap on each field; turning it on sets WidgetWidth.
        page.commands.performWordWrap(false);
        for (QTextEdit* field : {page.field, second, other})
            QCOMPARE(field->lineWrapMode(), QTextEdit::NoWrap);
        page.commands.performWordWrap(true);
        for (QTextEdit* field : {page.field, second, other})
            QCOMPARE(field->lineWrapMode(), QTextEdit::WidgetWidth);
    }
};

// QTEST_MAIN provides main, creating the application object that widgets and the clipboard need
// and running each private slot; the moc include below is needed because the Q_OBJECT class is
// declared in this source file.
QTEST_MAIN(EditCommandsTest)
#include "EditCommandsTest.moc"
