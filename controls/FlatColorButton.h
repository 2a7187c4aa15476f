#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>
#include <QWidget>

// The program's own push button: paints itself flat, raised, hot or pressed,
// each look with its own colours, optionally over a tiled picture, and can
// latch. It never takes the keyboard focus, so a click leaves the focus (and
// the caret) where the user was typing.
class TFlatColorButton : public QWidget
{
    Q_OBJECT

public:
    enum class TAlignment { Left, Right, Center };
    enum class TLook { Flat, Raised, Hot, Pressed };

    explicit TFlatColorButton(QWidget* parent = nullptr);
    ~TFlatColorButton() override;

    QString caption() const { return m_caption; }
    void setCaption(const QString& caption);

    bool hotTrack() const { return FHotTrack; }
    void setHotTrack(bool hotTrack) { FHotTrack = hotTrack; }
    QColor color() const { return FColor; }
    void setColor(const QColor& color);
    QColor hotColor() const { return FHotColor; }
    void setHotColor(const QColor& color) { FHotColor = color; }
    QColor hotFontColor() const { return FHotFontColor; }
    void setHotFontColor(const QColor& color) { FHotFontColor = color; }
    int marginHorizontal() const { return FMarginHorizontal; }
    void setMarginHorizontal(int margin);
    int marginVertical() const { return FMarginVertical; }
    void setMarginVertical(int margin);
    TAlignment alignment() const { return FAlignment; }
    void setAlignment(TAlignment alignment);
    const QPixmap& backBitmap() const { return FBackBitmap; }
    void setBackBitmap(const QPixmap& picture);
    bool latching() const { return FLatching; }
    void setLatching(bool latching) { FLatching = latching; }
    bool down() const { return FDown; }
    void setDown(bool down);
    QColor downColor() const { return FDownColor; }
    void setDownColor(const QColor& color) { FDownColor = color; }
    QColor downFontColor() const { return FDownFontColor; }
    void setDownFontColor(const QColor& color) { FDownFontColor = color; }
    bool flat() const { return FFlat; }
    void setFlat(bool flat);

    bool isPushedDown() const { return FPushDown; }
    bool isMouseOver() const { return FMouseOver; }
    // The look the next paint uses.
    TLook currentLook() const;

    // A click asked for by code: passed on only while a mouse press on the
    // button is in progress, as a click of the mouse is.
    void click();

    QSize sizeHint() const override { return QSize(24, 24); }

Q_SIGNALS:
    void clicked();
    void mouseDown(Qt::MouseButton button, const QPoint& at);
    void mouseMove(const QPoint& at);
    void mouseUp(Qt::MouseButton button, const QPoint& at);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void paintNow();

    QString m_caption;
    bool FPushDown = false;
    bool FMouseOver = false;
    bool FHotTrack = true;
    QColor FColor{192, 192, 192};
    QColor FHotColor{255, 255, 0};
    QColor FHotFontColor{255, 0, 0};
    int FMarginHorizontal = 8;
    TAlignment FAlignment = TAlignment::Center;
    int FMarginVertical = 4;
    QPixmap FBackBitmap;
    bool FLatching = false;
    bool FDown = false;
    QColor FDownColor{169, 169, 169};
    QColor FDownFontColor{0, 0, 0};
    bool FFlat = true;
};
