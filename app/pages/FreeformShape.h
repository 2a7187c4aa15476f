#pragma once

#include <QWidget>

// The hatched frame around one field while the freeform mode is on: "MyShape"
// + the field's number. It only paints and reports the mouse; what a press or
// a movement does is the mode's business.
class TFreeformShape : public QWidget
{
    Q_OBJECT

public:
    enum class TPen { Black, Red, Blue };

    TFreeformShape(int number, QWidget* parent);

    int number() const { return m_number; }
    void setPen(TPen pen);
    TPen pen() const { return m_pen; }
    QColor penColor() const;

Q_SIGNALS:
    void pressed(TFreeformShape* shape, QPoint local, QPoint global);
    void moved(TFreeformShape* shape, QPoint global);
    void released(TFreeformShape* shape);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int m_number;
    TPen m_pen = TPen::Black;
};
