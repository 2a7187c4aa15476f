/*
 * Tests the page design picker TGetDesignPageForm, its GetDesignPage export, and the shared dialog
 * helpers these pickers rely on. The picker has 24 cells in a grid, rows A to D and columns 1 to
 * 6, each a TPageDesignCell holding one page design; tests cover the cell table, designs with no
 * cell, how the highlight and OK button follow the selection, the export's answers, and how the
 * caller's font, stay-on-top flag and window reach the picker. callPicker lets GetDesignPage open
 * the picker modally and runs a drive function on it from a zero-delay timer, closing it
 * afterwards if the drive left it open. Separate tests check the pure helpers for centring and
 * monitor choice, the page pictures against their layout, the library's message talk, cleanup
 * after a throwing export, hint colours and text copying.
 */
#include "DialogFrame.h"
#include "Exports.h"
#include "GetDesignPageSRC.h"
#include "PageDesignNames.h"
#include "TestContext.h"
#include "pages/PageDesigns.h"

#include <QApplication>
#include <QDir>
#include <QHelpEvent>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QWindow>

#include <functional>
#include <stdexcept>

namespace {

TGetDesignPageForm* openPicker()
{
    // Null when no picker is open modally; answers checks that the export leaves none open.
    return qobject_cast<TGetDesignPageForm*>(QApplication::activeModalWidget());
}

QWidget* cellOf(QWidget& picker, const QString& name)
{
    // Cells carry the object name "imgDesign" plus row letter and column digit, such as
    // "imgDesignB4".
    return picker.findChild<QWidget*>(QStringLiteral("imgDesign") + name);
}

// Plays a script such as "click B4; key Escape" on the open picker.
void play(TGetDesignPageForm& picker, const QString& script)
{
    // Each step needs a verb and an argument; words.at(1) asserts if the argument is missing, and
    // unknown verbs are ignored.
    for (const QString& step : script.split(u';', Qt::SkipEmptyParts)) {
        const QStringList words = step.trimmed().split(u' ');
        const QString& verb = words.at(0);
        const QString& what = words.at(1);
        if (verb == QLatin1String("click")) {
            QTest::mouseClick(cellOf(picker, what), Qt::LeftButton);
        } else if (verb == QLatin1String("dclick")) {
            // As a hand does it: a click, the second press reported as double click, the release.
            QWidget* cell = cellOf(picker, what);
            QTest::mouseClick(cell, Qt::LeftButton);
            QTest::mouseDClick(cell, Qt::LeftButton);
            QTest::mouseRelease(cell, Qt::LeftButton);
        } else if (verb == QLatin1String("key")) {
            // Enter and Return are sent as different keys so both can be shown to accept; any
            // other name sends Escape.
            const Qt::Key key = what == QLatin1String("Return")  ? Qt::Key_Return
                                : what == QLatin1String("Enter") ? Qt::Key_Enter
                                                                 : Qt::Key_Escape;
            QTest::keyClick(&picker, key);
        } else if (verb == QLatin1String("button")) {
            QTest::mouseClick(picker.findChild<QPushButton*>(QStringLiteral("btn") + what), Qt::LeftButton);
        }
    }
}

// Calls the export; `drive` acts on the picker once it is open. Returns the
// export's answer; `closedByDrive` tells whether the picker was closed by it.
uint8_t callPicker(uint8_t current, const std::function<void(TGetDesignPageForm&)>& drive, bool* closedByDrive,
                   const char16_t* font = u"", uint8_t stayOnTop = 0, uintptr_t window = 0)
{
    *closedByDrive = false;
    // closedByDrive points at the caller's local, which stays valid because GetDesignPage blocks
    // until the picker is closed.
    QTimer::singleShot(0, qApp, [drive, closedByDrive] {
        TGetDesignPageForm* picker = openPicker();
        if (!picker)
            return;
        drive(*picker);
        *closedByDrive = !picker->isVisible();
        if (picker->isVisible())
            picker->reject();  // never leave the test waiting on a dialog
    });
    // The font, stay-on-top flag and window handle go straight to the export;
    // takesOverTheCallersSettings checks what the picker does with them.
    return GetDesignPage(current, font, stayOnTop, window);
}

}  // namespace

class GetDesignPageTest : public QObject
{
    Q_OBJECT

    TTestContext m_context;  // the library's boxes go to the script, never to the screen

private Q_SLOTS:
    void init() { m_context.scripted.clear(); }

    void cellsSitWhereTheTableSays_data()
    {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<int>("design");
        QTest::addColumn<QRect>("rect");
        // Cells are 84 by 77 pixels; for example C3 sits at left 201, top 223, and holds design
        // 21.
        const int lefts[] = {15, 107, 201, 294, 387, 477};
        const int tops[] = {43, 132, 223, 311};
        // The ids do not run in cell order: A2 holds 4 and A3 holds 3, C3 holds 21 and C4 holds
        // 20.
        const int designs[4][6] = {
            {2, 4, 3, 5, 6, 7}, {8, 9, 10, 11, 12, 13}, {14, 15, 21, 20, 16, 17}, {18, 19, 22, 23, 24, 25}};
        for (int row = 0; row < 4; ++row) {
            for (int column = 0; column < 6; ++column) {
                const QString cell = QString(QChar(u'A' + row)) + QString::number(column + 1);
                QTest::newRow(qPrintable(cell)) << cell << designs[row][column]
                                                << QRect(lefts[column], tops[row], 84, 77);
            }
        }
    }
    void cellsSitWhereTheTableSays()
    {
        QFETCH(QString, cell);
        QFETCH(int, design);
        QFETCH(QRect, rect);
        TGetDesignPageForm picker(2);
        auto* widget = dynamic_cast<TPageDesignCell*>(cellOf(picker, cell));
        QVERIFY(widget);
        QCOMPARE(widget->design(), design);
        QCOMPARE(widget->geometry(), rect);
        QCOMPARE(pickerCellNameOfPageDesign(design), cell);
        QCOMPARE(picker.size(), QSize(577, 450));
    }

    void designsWithoutCell_data()
    {
        QTest::addColumn<int>("design");
        // None of these ids has a cell: the picker shows no highlight, disables OK, and still
        // reports the id it was given.
        QTest::newRow("undefined") << kPageDesignUndefined;
        QTest::newRow("freeform") << kPageDesignFreeform;
        QTest::newRow("unknown") << kPageDesignLast + 1;
    }
    void designsWithoutCell()
    {
        QFETCH(int, design);
        QCOMPARE(pickerCellNameOfPageDesign(design), QString());
        TGetDesignPageForm picker(design);
        QVERIFY(!picker.findChild<QWidget*>(QStringLiteral("imgHighlight"))->isVisibleTo(&picker));
        QVERIFY(!picker.findChild<QPushButton*>(QStringLiteral("btnOK"))->isEnabled());
        QCOMPARE(picker.chosenDesign(), design);
    }

    void selectionMovesTheHighlight()
    {
        TGetDesignPageForm picker(kPageDesignFreeform);
        picker.show();
        QVERIFY(QTest::qWaitForWindowExposed(&picker));
        auto* ok = picker.findChild<QPushButton*>(QStringLiteral("btnOK"));
        QWidget* highlight = picker.findChild<QWidget*>(QStringLiteral("imgHighlight"));
        QVERIFY(!ok->isEnabled());
        QVERIFY(!highlight->isVisible());

        // Clicking selects without closing: the highlight jumps onto the clicked cell and OK is
        // enabled.
        QTest::mouseClick(cellOf(picker, "B4"), Qt::LeftButton);
        QVERIFY(ok->isEnabled());
        QVERIFY(highlight->isVisible());
        QCOMPARE(highlight->geometry(), cellOf(picker, "B4")->geometry());
        QCOMPARE(picker.chosenDesign(), 11);

        QTest::mouseClick(cellOf(picker, "D2"), Qt::LeftButton);
        QCOMPARE(highlight->geometry(), cellOf(picker, "D2")->geometry());
        QCOMPARE(picker.chosenDesign(), 19);
        QVERIFY(picker.isVisible());
    }

    void currentDesignIsPreselected()
    {
        TGetDesignPageForm picker(11);
        QWidget* highlight = picker.findChild<QWidget*>(QStringLiteral("imgHighlight"));
        QVERIFY(highlight->isVisibleTo(&picker));
        QCOMPARE(highlight->geometry(), cellOf(picker, "B4")->geometry());
        QVERIFY(picker.findChild<QPushButton*>(QStringLiteral("btnOK"))->isEnabled());
    }

    void answers_data()
    {
        QTest::addColumn<int>("current");
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("expected");
        // A double click returns its own cell at once even after another cell was clicked (A5,
        // design 6, beats B4); Escape and Cancel return the design passed in; with freeform and
        // nothing selected, Return and the disabled OK both leave the answer at 1.
        QTest::newRow("double click returns at once") << 2 << "dclick D6" << 25;
        QTest::newRow("click then Escape keeps the current design") << 5 << "click B4; key Escape" << 5;
        QTest::newRow("click then OK") << 5 << "click B4; button OK" << 11;
        QTest::newRow("click then Return") << 5 << "click C3; key Return" << 21;
        QTest::newRow("click then Enter") << 5 << "click C4; key Enter" << 20;
        QTest::newRow("click then Cancel") << 7 << "click A1; button Cancel" << 7;
        QTest::newRow("freeform, Return keeps freeform") << 1 << "key Return" << 1;
        QTest::newRow("freeform, disabled OK does nothing") << 1 << "button OK; key Escape" << 1;
        QTest::newRow("freeform, click then OK") << 1 << "click A2; button OK" << 4;
        QTest::newRow("double click wins over an earlier click") << 3 << "click B4; dclick A5" << 6;
        QTest::newRow("Return on the preselected design") << 13 << "key Return" << 13;
    }
    void answers()
    {
        QFETCH(int, current);
        QFETCH(QString, script);
        QFETCH(int, expected);
        bool closed = false;
        const uint8_t chosen =
            callPicker(uint8_t(current), [&script](TGetDesignPageForm& picker) { play(picker, script); }, &closed);
        // Without it, a picker closed by the fallback reject would pass rows that expect the
        // current design.
        QVERIFY2(closed, "the script did not close the picker");
        QCOMPARE(int(chosen), expected);
        QVERIFY(!openPicker());
    }

    void disabledOkIgnoresClicks()
    {
        // The freeform rows above cannot tell a disabled OK from one that returns the current design.
        TGetDesignPageForm picker(kPageDesignFreeform);
        picker.show();
        QVERIFY(QTest::qWaitForWindowExposed(&picker));
        QTest::mouseClick(picker.findChild<QPushButton*>(QStringLiteral("btnOK")), Qt::LeftButton);
        QVERIFY(picker.isVisible());
    }

    void takesOverTheCallersSettings_data()
    {
        QTest::addColumn<QString>("font");
        QTest::addColumn<bool>("stayOnTop");
        QTest::newRow("serif, on top") << "DejaVu Serif" << true;
        QTest::newRow("no font, normal") << "" << false;
    }
    void takesOverTheCallersSettings()
    {
        QFETCH(QString, font);
        QFETCH(bool, stayOnTop);
        QWidget caller;
        caller.resize(300, 200);
        caller.show();
        QVERIFY(QTest::qWaitForWindowExposed(&caller));
        // A fresh button shows the default font the picker's buttons should keep when no font is
        // given.
        const QFont defaultButtonFont = QPushButton().font();

        QString family;
        int pointSize = 0;
        // Starts opposite to the expected value, so the comparison fails if the drive never ran.
        bool onTop = !stayOnTop;
        QWindow* transientParent = nullptr;
        QPoint position;
        QSize size;
        bool closed = false;
        callPicker(
            3,
            [&](TGetDesignPageForm& picker) {
                const QFont buttonFont = picker.findChild<QPushButton*>(QStringLiteral("btnCancel"))->font();
                family = buttonFont.family();
                pointSize = buttonFont.pointSize();
                onTop = picker.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
                transientParent = picker.windowHandle()->transientParent();
                position = picker.pos();
                size = picker.size();
                QTest::keyClick(&picker, Qt::Key_Escape);
            },
            &closed, reinterpret_cast<const char16_t*>(font.utf16()), stayOnTop ? 1 : 0, caller.winId());
        QVERIFY(closed);
        // The caller's font changes only the family; the point size stays the default.
        QCOMPARE(family, font.isEmpty() ? defaultButtonFont.family() : font);
        QCOMPARE(pointSize, defaultButtonFont.pointSize());
        QCOMPARE(onTop, stayOnTop);
        QCOMPARE(transientParent, caller.windowHandle());
        // Placed before it is shown, when the window manager has not yet added a frame.
        QCOMPARE(position, centredTopLeft(caller.screen()->geometry(), size));
    }

    void centring_data()
    {
        QTest::addColumn<QRect>("monitor");
        QTest::addColumn<QSize>("form");
        QTest::addColumn<QPoint>("expected");
        // Centring halves the free space and rounds halves to even: (1920 - 577) / 2 = 671.5 gives
        // 672, (1366 - 585) / 2 = 390.5 gives 390.
        QTest::newRow("odd half rounds up to even") << QRect(0, 0, 1920, 1080) << QSize(577, 450) << QPoint(672, 315);
        QTest::newRow("odd half rounds down to even") << QRect(0, 0, 1366, 768) << QSize(585, 490) << QPoint(390, 139);
        // The monitor's offset is added: 1920 + (1280 - 585) / 2 = 1920 + 347.5, rounded to 348,
        // gives 2268.
        QTest::newRow("second monitor on the right")
            << QRect(1920, 0, 1280, 1024) << QSize(585, 490) << QPoint(2268, 267);
        QTest::newRow("monitor left of the primary")
            << QRect(-1280, 0, 1280, 1024) << QSize(577, 450) << QPoint(-928, 287);
        QTest::newRow("monitor below") << QRect(0, 1080, 1920, 1200) << QSize(577, 451) << QPoint(672, 1454);
        // A form larger than the monitor gets a negative offset: (800 - 1001) / 2 = -100.5 gives
        // -100.
        QTest::newRow("form larger than the monitor") << QRect(0, 0, 800, 600) << QSize(1001, 701) << QPoint(-100, -50);
    }
    void centring()
    {
        QFETCH(QRect, monitor);
        QFETCH(QSize, form);
        QFETCH(QPoint, expected);
        QCOMPARE(centredTopLeft(monitor, form), expected);
    }

    void nearestMonitor_data()
    {
        QTest::addColumn<QList<QRect>>("monitors");
        QTest::addColumn<QRect>("window");
        QTest::addColumn<int>("expected");
        const QList<QRect> pair{{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
        const QList<QRect> apart{{0, 0, 1000, 800}, {1200, 0, 1000, 800}};
        QTest::newRow("on the second") << pair << QRect(2000, 100, 800, 600) << 1;
        // The rows pick the monitor with the largest overlap: 1500 to 2300 overlaps the first by
        // 420 and the second by 380. A window on no monitor goes to the one with the smaller gap:
        // at 1010 to 1110 the gaps are 10 and 90. An empty list gives -1.
        QTest::newRow("mostly on the first") << pair << QRect(1500, 100, 800, 600) << 0;
        QTest::newRow("mostly on the second") << pair << QRect(1700, 100, 800, 600) << 1;
        QTest::newRow("beyond the right edge") << pair << QRect(3500, 100, 400, 300) << 1;
        QTest::newRow("above and left of everything") << pair << QRect(-900, -700, 400, 300) << 0;
        QTest::newRow("in the gap, nearer the first") << apart << QRect(1010, 100, 100, 100) << 0;
        QTest::newRow("in the gap, nearer the second") << apart << QRect(1150, 100, 40, 100) << 1;
        QTest::newRow("no monitors") << QList<QRect>{} << QRect(0, 0, 10, 10) << -1;
    }
    void nearestMonitor()
    {
        QFETCH(QList<QRect>, monitors);
        QFETCH(QRect, window);
        QFETCH(int, expected);
        QCOMPARE(nearestMonitorIndex(window, monitors), expected);
    }

    void dragsByItsBackground()
    {
        if (QGuiApplication::platformName() != QLatin1String("offscreen"))
            QSKIP("a window manager moves the window itself");
        TGetDesignPageForm picker(5);
        picker.move(100, 100);
        picker.show();
        QVERIFY(QTest::qWaitForWindowExposed(&picker));
        const QPoint start = picker.pos();
        // Pressing at (5,5) and releasing at (45,25) on the background moves the window by 40 by
        // 20, and dragging does not change the choice.
        QTest::mousePress(&picker, Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseMove(&picker, QPoint(45, 25));
        QTest::mouseRelease(&picker, Qt::LeftButton, {}, QPoint(45, 25));
        QCOMPARE(picker.pos(), start + QPoint(40, 20));
        QCOMPARE(picker.chosenDesign(), 5);
    }

    // Each picture is the page's own layout: fields white where the layout
    // puts them, paper in the gaps, description and title lines in their colours.
    void picturesFollowTheLayout_data()
    {
        QTest::addColumn<int>("design");
        // Every design from 2 to the last one is checked.
        for (int design = 2; design <= kPageDesignLast; ++design)
            QTest::newRow(qPrintable(pageDesignName(design))) << design;
    }
    void picturesFollowTheLayout()
    {
        QFETCH(int, design);
        const QSize page(969, 728);
        QImage image(page, QImage::Format_RGB32);
        // Black is none of the picture's colours, so a pixel the painting missed fails every
        // comparison.
        image.fill(Qt::black);
        QPainter painter(&image);
        paintPageDesignPicture(painter, image.rect(), design, page);
        painter.end();

        const TPageGrid grid(page);
        // The layout is computed on the same 969 by 728 page that was painted, so its coordinates
        // index the image directly.
        const TPageDesignLayout layout = layoutPageDesign(grid, design);
        const auto colourAt = [&image](int x, int y) { return QColor(image.pixel(x, y)); };
        QCOMPARE(colourAt(layout.title.center().x(), layout.title.center().y()), PagePictureColours::kTitle);
        for (const TFieldPlacement& p : layout.fields) {
            const QPoint centre = p.field.center();
            QCOMPARE(colourAt(centre.x(), centre.y()), PagePictureColours::kField);
            if (p.descriptionShown)
                QCOMPARE(colourAt(centre.x(), p.description.center().y()), PagePictureColours::kDescription);
            // left + width is the first pixel past the field, since QRect::right() is one less; it
            // must be paper unless the field reaches the page edge.
            const int right = p.field.left() + p.field.width();
            if (right < grid.pageRight())
                QCOMPARE(colourAt(right, centre.y()), PagePictureColours::kPaper);
            const int bottom = p.field.top() + p.field.height();
            if (bottom < grid.pageBottom())
                QCOMPARE(colourAt(centre.x(), bottom), PagePictureColours::kPaper);
        }
    }

    void libraryBoxesGoThroughTheTalk()
    {
        // Answers are used in the order queued; Failed counts as No, as the third question shows.
        m_context.scripted.queueAnswer(TAnswer::Yes);
        m_context.scripted.queueAnswer(TAnswer::No);
        m_context.scripted.queueAnswer(TAnswer::Failed);
        installLibraryTalk();  // keeps a talk that is already there
        QVERIFY(showAskYesNoMessage(QStringLiteral("first?")));
        QVERIFY(!showAskYesNoMessage(QStringLiteral("second?")));
        QVERIFY(!showAskYesNoMessage(QStringLiteral("third?")));
        showMessage(QStringLiteral("note"));
        showErrorMessage(QStringLiteral("fault"));
        // Every box is recorded with its kind and text, in the order shown.
        QCOMPARE(m_context.scripted.texts(TScriptedTalk::TKind::Question),
                 (QStringList{"first?", "second?", "third?"}));
        QCOMPARE(m_context.scripted.texts(TScriptedTalk::TKind::Information), QStringList{"note"});
        QCOMPARE(m_context.scripted.texts(TScriptedTalk::TKind::Error), QStringList{"fault"});
    }

    void failingExportFreesItsForm()
    {
        QDialog* slot = nullptr;
        QDialog* whileOpen = nullptr;
        QDialog* created = nullptr;
        QPointer<QDialog> form;
        // The export body opens a form through TOpenDialog and throws while it is open.
        const bool finished = runDialogExport(QStringLiteral("GetDesignPage"), [&] {
            TOpenDialog<QDialog> open(slot);
            form = &*open;
            created = &*open;
            whileOpen = slot;
            throw std::runtime_error("broken");
        });
        QVERIFY(!finished);
        // While open, TOpenDialog puts its form in slot; when the throw unwinds it, slot is
        // emptied again and the form deleted, which the QPointer shows by going null.
        QVERIFY(whileOpen && whileOpen == created);
        QCOMPARE(slot, nullptr);
        QVERIFY(form.isNull());
        // The export reports the throw as one error box whose text names the export, and returns
        // false.
        QCOMPARE(m_context.scripted.texts(TScriptedTalk::TKind::Error),
                 QStringList{exportFailureText(QStringLiteral("GetDesignPage"))});
        QVERIFY(exportFailureText(QStringLiteral("GetDesignPage"))
                    .startsWith(QStringLiteral("Exception in GetDesignPage: This is - likely - an undiscovered bug!")));
    }

    void hintsUseTheLibraryLook()
    {
        const QColor programColour = QToolTip::palette().color(QPalette::ToolTipBase);
        QWidget form;
        auto* button = new QPushButton(QStringLiteral("Go"), &form);
        button->setToolTip(QStringLiteral("Starts it"));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        {
            // For as long as the hints object lives, the tooltip palette uses the library's hint
            // colour; its destruction restores the program's colour, as the check after the block
            // shows.
            TDialogHints hints(form, 400);
            QCOMPARE(QToolTip::palette().color(QPalette::ToolTipBase), TDialogHints::kHintColour);
            // The toolkit's own hint request is swallowed: hints come on the dialog's delay.
            QHelpEvent request(QEvent::ToolTip, QPoint(5, 5), button->mapToGlobal(QPoint(5, 5)));
            QApplication::sendEvent(button, &request);
            QVERIFY(!QToolTip::isVisible());
            QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(button->mapToGlobal(QPoint(5, 5))),
                             Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(button, &move);
            QVERIFY(!QToolTip::isVisible());
            // QTRY_VERIFY polls, so the hint only has to appear after the dialog's delay.
            QTRY_VERIFY(QToolTip::isVisible());
            QCOMPARE(QToolTip::text(), QStringLiteral("Starts it"));
            QToolTip::hideText();
        }
        QCOMPARE(QToolTip::palette().color(QPalette::ToolTipBase), programColour);
    }

    void copiesTheCallersTexts()
    {
        char16_t text[] = u"DejaVu Sans";
        const QString copy = copyDialogText(text);
        // The copy stays the same after the caller's buffer changes, so the dialog text owns its
        // own copy.
        text[0] = u'X';
        QCOMPARE(copy, QStringLiteral("DejaVu Sans"));
        // A null pointer gives an empty QString.
        QCOMPARE(copyDialogText(nullptr), QString());
    }

    // Pictures for a person to look at: the picker and a page in three designs.
    void screenshots()
    {
        const QString folder = qEnvironmentVariable("FV_SCREENSHOT_DIR");
        if (folder.isEmpty())
            QSKIP("FV_SCREENSHOT_DIR names no folder");
        QVERIFY(QDir().mkpath(folder));
        const QDir dir(folder);
        for (const int current : {kPageDesignFreeform, 11}) {
            TGetDesignPageForm picker(current);
            picker.show();
            QVERIFY(QTest::qWaitForWindowExposed(&picker));
            const QPixmap shot = picker.grab();
            // Dividing by the device pixel ratio compares in logical pixels, so high-density
            // screens give the same 577 by 450.
            QCOMPARE(shot.size() / shot.devicePixelRatio(), QSize(577, 450));
            QVERIFY(shot.save(dir.filePath(QStringLiteral("page-picker-current-%1.png").arg(current))));
        }
        for (const int design : {5, 20, 25}) {
            QImage page(969, 728, QImage::Format_RGB32);
            QPainter painter(&page);
            paintPageDesignPicture(painter, page.rect(), design, page.size());
            painter.end();
            QVERIFY(page.save(dir.filePath(QStringLiteral("page-design-%1-%2.png").arg(design).arg(pageDesignName(design)))));
        }
    }
};

QTEST_MAIN(GetDesignPageTest)
#include "GetDesignPageTest.moc"
