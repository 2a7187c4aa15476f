/*
 * Tests TFlatColorButton by grabbing the widget into an image and checking pixels. The checks
 * cover its defaults, the Flat, Hot, Raised and Pressed looks with their bevels, latching, which
 * input emits clicks, a tiled background picture and caption alignment. Enter and leave events are
 * sent straight to the widget, so hot tracking is tested without moving the real pointer. The
 * colour constants are the fills and bevel edges each look is expected to paint.
 */
#include "FlatColorButton.h"

#include <QEnterEvent>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

namespace {

QImage shot(TFlatColorButton& button)
{
    // Converting to RGB32 makes every pixel opaque, so pixel() can be compared exactly with the
    // qRgb constants.
    return button.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

void enter(TFlatColorButton& button)
{
    // Local, scene and global positions are all (2, 2), a point inside the button.
    QEnterEvent event(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QCoreApplication::sendEvent(&button, &event);
}

void leave(TFlatColorButton& button)
{
    QEvent event(QEvent::Leave);
    QCoreApplication::sendEvent(&button, &event);
}

// Leftmost column of the caption's ink, or -1.
int inkLeft(const QImage& image, QRgb background)
{
    // Skips a 2-pixel band on each side where the bevel is drawn and scans column by column, so
    // the first pixel unlike the background is the caption's leftmost ink.
    for (int x = 2; x < image.width() - 2; ++x) {
        for (int y = 2; y < image.height() - 2; ++y) {
            if (image.pixel(x, y) != background)
                return x;
        }
    }
    return -1;
}

// The same scan row by row gives the caption's top edge, or -1 if nothing differs.
int inkTop(const QImage& image, QRgb background)
{
    for (int y = 2; y < image.height() - 2; ++y) {
        for (int x = 2; x < image.width() - 2; ++x) {
            if (image.pixel(x, y) != background)
                return y;
        }
    }
    return -1;
}

// Text drawn in red over yellow: full red, no blue, some green from the blend.
bool hasRedInk(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            // Anti-aliased edge pixels blend with the yellow, so ranges are used instead of an
            // exact red.
            if (qRed(p) > 200 && qGreen(p) < 160 && qBlue(p) < 60)
                return true;
        }
    }
    return false;
}

// Exact match anywhere in the image, edges included.
bool hasColor(const QImage& image, QRgb color)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) == color)
                return true;
        }
    }
    return false;
}

// Silver and dark grey match the default color and downColor; white and grey are the light and
// dark bevel edges.
const QRgb kSilver = qRgb(192, 192, 192);
const QRgb kYellow = qRgb(255, 255, 0);
const QRgb kDarkGrey = qRgb(169, 169, 169);
const QRgb kWhite = qRgb(255, 255, 255);
const QRgb kGrey = qRgb(128, 128, 128);

}  // namespace

class FlatColorButtonTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void defaults()
    {
        TFlatColorButton button;
        QCOMPARE(button.size(), QSize(24, 24));
        QCOMPARE(button.focusPolicy(), Qt::NoFocus);
        QCOMPARE(button.color(), QColor(192, 192, 192));
        QCOMPARE(button.downColor(), QColor(169, 169, 169));
        // A new button is flat, hot-tracking, not latching and not down.
        QVERIFY(button.flat() && button.hotTrack() && !button.latching() && !button.down());
    }

    // Flat silver without a bevel; hot yellow, raised, red text; pressed dark
    // grey, sunken, black text one pixel lower and further right.
    void looksOfADefaultButton()
    {
        TFlatColorButton button;
        button.resize(80, 24);
        button.setCaption("Save");
        button.show();

        QImage image = shot(button);
        QCOMPARE(button.currentLook(), TFlatColorButton::TLook::Flat);
        QCOMPARE(image.pixel(0, 0), kSilver);
        QCOMPARE(image.pixel(79, 23), kSilver);
        // Ink position in the flat look, the baseline for the one-pixel shift when pressed.
        const int flatLeft = inkLeft(image, kSilver);
        const int flatTop = inkTop(image, kSilver);
        QVERIFY(flatLeft > 0);

        enter(button);
        image = shot(button);
        QCOMPARE(button.currentLook(), TFlatColorButton::TLook::Hot);
        QCOMPARE(image.pixel(5, 3), kYellow);
        QCOMPARE(image.pixel(0, 5), kWhite);   // left edge
        QCOMPARE(image.pixel(40, 0), kWhite);  // top edge
        QCOMPARE(image.pixel(40, 23), kGrey);  // bottom edge
        QCOMPARE(image.pixel(79, 5), kGrey);   // right edge
        QVERIFY(hasRedInk(image));

        // Pressing swaps the bevel so white is at the bottom and grey at the left, and the caption
        // turns from red to black.
        QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(5, 5));
        image = shot(button);
        QCOMPARE(button.currentLook(), TFlatColorButton::TLook::Pressed);
        QCOMPARE(image.pixel(5, 3), kDarkGrey);
        QCOMPARE(image.pixel(0, 5), kGrey);
        QCOMPARE(image.pixel(40, 23), kWhite);
        QVERIFY(!hasRedInk(image));
        QCOMPARE(inkLeft(image, kDarkGrey), flatLeft + 1);
        QCOMPARE(inkTop(image, kDarkGrey), flatTop + 1);
        // Releasing over the button returns to Hot; leaving then returns to Flat.
        QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(button.currentLook(), TFlatColorButton::TLook::Hot);

        leave(button);
        QCOMPARE(button.currentLook(), TFlatColorButton::TLook::Flat);
    }

    // Hot needs both hot tracking and the pointer over the button. A button that is not flat, or
    // one without hot tracking, is Raised otherwise, and Flat appears only for a flat button with
    // the pointer elsewhere.
    void lookByHotTrackAndFlat_data()
    {
        QTest::addColumn<bool>("hotTrack");
        QTest::addColumn<bool>("flat");
        QTest::addColumn<bool>("mouseOver");
        QTest::addColumn<int>("look");
        using L = TFlatColorButton::TLook;
        QTest::newRow("no hot track, over") << false << true << true << int(L::Raised);
        QTest::newRow("not flat, elsewhere") << true << false << false << int(L::Raised);
        QTest::newRow("not flat, over") << true << false << true << int(L::Hot);
        QTest::newRow("flat, elsewhere") << true << true << false << int(L::Flat);
    }

    void lookByHotTrackAndFlat()
    {
        QFETCH(bool, hotTrack);
        QFETCH(bool, flat);
        QFETCH(bool, mouseOver);
        QFETCH(int, look);
        TFlatColorButton button;
        button.resize(40, 20);
        button.setHotTrack(hotTrack);
        button.setFlat(flat);
        button.show();
        if (mouseOver)
            enter(button);
        QCOMPARE(int(button.currentLook()), look);
        const QImage image = shot(button);
        // Every look but Flat draws the white left bevel edge.
        const bool bevel = look != int(TFlatColorButton::TLook::Flat);
        QCOMPARE(image.pixel(0, 10) == kWhite, bevel);
        // The raised look keeps the normal colour, only the hot look turns yellow.
        QCOMPARE(image.pixel(10, 10), look == int(TFlatColorButton::TLook::Hot) ? kYellow : kSilver);
    }

    // A latching button stays down after the first click and comes up after the
    // second, by any mouse button; down shows pressed wherever the pointer is.
    void latching()
    {
        // The default size is kept; the test only clicks near the corner.
        TFlatColorButton button;
        button.setLatching(true);
        button.show();
        QSignalSpy clicks(&button, &TFlatColorButton::clicked);
        QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(button.down());
        QCOMPARE(clicks.size(), 1);
        QCOMPARE(button.currentLook(), TFlatColorButton::TLook::Pressed);
        enter(button);
        QCOMPARE(button.currentLook(), TFlatColorButton::TLook::Pressed);
        leave(button);
        QCOMPARE(shot(button).pixel(10, 10), kDarkGrey);

        // Toggling takes any mouse button, but clicked is emitted only for the left one.
        QTest::mouseClick(&button, Qt::RightButton, {}, QPoint(5, 5));
        QVERIFY(!button.down());
        QCOMPARE(clicks.size(), 1);  // a right click toggles but does not click
        QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(button.down());
    }

    // Only a press and release of the mouse on the button clicks it.
    void clicksComeOnlyFromTheMouse()
    {
        TFlatColorButton button;
        button.resize(30, 30);
        button.show();
        QSignalSpy clicks(&button, &TFlatColorButton::clicked);
        QSignalSpy downs(&button, &TFlatColorButton::mouseDown);
        QSignalSpy ups(&button, &TFlatColorButton::mouseUp);
        // A programmatic click() emits no clicked signal.
        button.click();
        QCOMPARE(clicks.size(), 0);
        // One left press and release gives one each of mouseDown, mouseUp and clicked.
        QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(3, 3));
        QCOMPARE(clicks.size(), 1);
        QCOMPARE(downs.size(), 1);
        QCOMPARE(ups.size(), 1);
        // Released outside: no click.
        QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(3, 3));
        // Releasing outside the button gives no click and leaves it not pushed down.
        QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(50, 50));
        QCOMPARE(clicks.size(), 1);
        QVERIFY(!button.isPushedDown());
    }

    // 131 x 25 with a 50 x 20 picture: 3 x 2 tiles cut at the edge, no colour painted.
    void tiledPicture()
    {
        // The button is 131 x 25 and the tile 50 x 20, so there are two full columns plus 31
        // pixels and one full row plus 5 pixels. Green corners land at x 0, 50, 100 and y 0, 20.
        QPixmap picture(50, 20);
        picture.fill(QColor(0, 0, 255));
        {
            QPainter painter(&picture);
            painter.fillRect(0, 0, 1, 1, QColor(0, 255, 0));  // marks each tile's corner
        }
        TFlatColorButton button;
        button.resize(131, 25);
        button.setBackBitmap(picture);
        // Changing the pixmap after handing it over must not change what the button paints.
        picture.fill(Qt::black);  // the button keeps its own copy
        button.show();
        const QImage image = shot(button);
        for (int column = 0; column < 3; ++column) {
            for (int row = 0; row < 2; ++row)
                QCOMPARE(image.pixel(column * 50, row * 20), qRgb(0, 255, 0));
        }
        // (130, 24) falls inside a cut-off tile, away from its corner, so it is blue.
        QCOMPARE(image.pixel(130, 24), qRgb(0, 0, 255));
        // No silver anywhere shows the picture replaces the colour fill entirely.
        QVERIFY(!hasColor(image, kSilver));
    }

    void alignment_data()
    {
        QTest::addColumn<int>("alignment");
        QTest::newRow("left") << int(TFlatColorButton::TAlignment::Left);
        QTest::newRow("right") << int(TFlatColorButton::TAlignment::Right);
        QTest::newRow("center") << int(TFlatColorButton::TAlignment::Center);
    }

    // The caption keeps MarginHorizontal free at the side it is aligned to.
    void alignment()
    {
        // In a 200-pixel button the ink of "ii" must start near the left margin (8..19), past 150
        // when right-aligned, or between 80 and 100 when centred.
        QFETCH(int, alignment);
        TFlatColorButton button;
        button.resize(200, 24);
        button.setCaption("ii");
        button.setAlignment(TFlatColorButton::TAlignment(alignment));
        button.show();
        const QImage image = shot(button);
        const int left = inkLeft(image, kSilver);
        QVERIFY(left >= 0);
        switch (TFlatColorButton::TAlignment(alignment)) {
        case TFlatColorButton::TAlignment::Left:
            QVERIFY2(left >= 8 && left < 20, qPrintable(QString::number(left)));
            break;
        case TFlatColorButton::TAlignment::Right:
            QVERIFY2(left > 150 && left < 192, qPrintable(QString::number(left)));
            break;
        case TFlatColorButton::TAlignment::Center:
            QVERIFY2(left > 80 && left < 100, qPrintable(QString::number(left)));
            break;
        }
    }
};

// Runs every test slot of FlatColorButtonTest under an application object; the .moc include serves
// the Q_OBJECT class declared in this file.
QTEST_MAIN(FlatColorButtonTest)
#include "FlatColorButtonTest.moc"
