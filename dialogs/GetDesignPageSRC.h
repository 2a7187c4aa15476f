#pragma once

#include "DialogFrame.h"
#include <QColor>
#include <QDialog>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>

class QPainter;
class QPushButton;

// The design pickers: one cell per design, each showing its pages in
// miniature, drawn from the same geometry the pages use. The page picker
// offers the fixed page designs, the category picker the category designs.

constexpr int kPagePickerRows = 4;     // A..D
constexpr int kPagePickerColumns = 6;  // 1..6
constexpr QSize kPagePickerClientSize{577, 450};
constexpr QSize kPagePickerCellSize{84, 77};

// Design shown in a cell (row 0 = A, column 0 = 1); 0 outside the grid.
int pageDesignAtPickerCell(int row, int column);
// "A1".."D6" for a design that has a cell, else empty (freeform, undefined).
QString pickerCellNameOfPageDesign(int design);
QRect pagePickerCellRect(int row, int column);

enum class TCellLook { Normal, Hover, Pressed };

// Colours of a page picture: fields stand out white on the paper, so the gaps
// between them read as lines of paper colour.
namespace PagePictureColours {
constexpr QColor kPaper{223, 230, 238};
constexpr QColor kPaperHover{236, 242, 249};
constexpr QColor kPaperPressed{201, 213, 227};
constexpr QColor kTitle{91, 123, 166};
constexpr QColor kDescription{169, 188, 212};
constexpr QColor kField{255, 255, 255};
constexpr QColor kHighlight{31, 95, 191};
}  // namespace PagePictureColours

// Draws a page of the given client size laid out in the design, scaled into target.
void paintPageDesignPicture(QPainter& painter, const QRect& target, int design, QSize pageSize,
                            TCellLook look = TCellLook::Normal);

// A picker cell: the pages of its design side by side, as miniatures.
class TPageDesignCell : public QWidget
{
public:
    // A page design: one page.
    TPageDesignCell(int design, QWidget* parent);
    // A design of several pages, each with its page design, in tab order.
    TPageDesignCell(int design, QList<int> pageDesigns, QWidget* parent);

    int design() const { return m_design; }
    std::function<void(int design)> onClicked;
    std::function<void(int design)> onDoubleClicked;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    int m_design;
    QList<int> m_pageDesigns;
    bool m_hovered = false;
    bool m_pressed = false;
};

// What both pickers do: the current design preselected, OK enabled by the
// first selection, a double click choosing at once, Return and Escape, and
// dragging by the background.
class TDesignPickerForm : public QDialog
{
    Q_OBJECT

public:
    // The chosen design; the current one after Cancel or Escape.
    int chosenDesign() const { return m_result; }

public Q_SLOTS:
    void reject() override;

protected:
    TDesignPickerForm(int currentDesign, QWidget* parent);
    // A cell at its place; the current design's cell is selected once the buttons exist.
    void addCell(TPageDesignCell* cell, const QString& name, const QRect& place);
    // OK and Cancel, 140 x 25 at top 415; then the current design's cell is selected.
    void addButtons(int okLeft, int cancelLeft);

    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void selectCell(TPageDesignCell* cell);
    void chooseAndClose(int design);

    int m_result;
    int m_restoreOnCancel;
    TPageDesignCell* m_current = nullptr;
    TPageDesignCell* m_selected = nullptr;
    QWidget* m_highlight = nullptr;
    QPushButton* m_ok = nullptr;
    TWindowDrag m_drag;
};

class TGetDesignPageForm : public TDesignPickerForm
{
    Q_OBJECT

public:
    explicit TGetDesignPageForm(int currentDesign, QWidget* parent = nullptr);
};
