/*
 * Maps the eleven cells of the category design picker, lettered A to K, to category designs and to
 * their places in the dialog, then builds the dialog from that table. The constructor walks the
 * cells in order and gives each one a widget showing the design's pages. It adds the buttons last,
 * so the current design's cell can be selected.
 */
#include "GetDesignCategorySRC.h"

#include "pages/CategoryDesigns.h"

#include <QChar>

namespace {

constexpr int kCellHeight = 57;

// One picker cell: its left, top and width in dialog pixels, and the category design it offers.
// Every cell is kCellHeight tall.
struct TCategoryCell
{
    int left;
    int top;
    int width;
    int design;
};

// The one-page designs first, then by growing number of pages.
constexpr TCategoryCell kCells[kCategoryPickerCellCount] = {
    {19, 32, 106, 4},   {148, 32, 106, 5},  {279, 32, 168, 6},  {19, 92, 106, 7},
    {148, 92, 106, 8},  {279, 92, 168, 9},  {19, 152, 168, 10}, {214, 152, 233, 11},
    {19, 212, 428, 1},  {19, 272, 428, 2},  {19, 332, 428, 3},
};

QString cellName(int index)
{
    // Index 0 gives "A" and index 8 gives "I".
    return QString(QChar(u'A' + index));
}

}  // namespace

int categoryDesignAtPickerCell(int index)
{
    if (index < 0 || index >= kCategoryPickerCellCount)
        return 0;
    return kCells[index].design;
}

QString pickerCellNameOfCategoryDesign(int design)
{
    for (int index = 0; index < kCategoryPickerCellCount; ++index) {
        if (kCells[index].design == design)
            return cellName(index);
    }
    return QString();
}

QRect categoryPickerCellRect(int index)
{
    if (index < 0 || index >= kCategoryPickerCellCount)
        return QRect();
    // Index 7, for example, gives QRect(214, 152, 233, 57).
    return QRect(kCells[index].left, kCells[index].top, kCells[index].width, kCellHeight);
}

TGetDesignCategoryForm::TGetDesignCategoryForm(int currentDesign, QWidget* parent)
    : TDesignPickerForm(currentDesign, parent)
{
    setObjectName(QStringLiteral("frmGetDesignCategory"));
    setWindowTitle(QStringLiteral("Please choose a new Design for the Category:"));
    setFixedSize(kCategoryPickerClientSize);
    for (int index = 0; index < kCategoryPickerCellCount; ++index) {
        const int design = categoryDesignAtPickerCell(index);
        addCell(new TPageDesignCell(design, pageDesignsOfCategoryDesign(design), this), cellName(index),
                categoryPickerCellRect(index));
    }
    // Called after every cell exists, because selecting the current design's cell needs the OK
    // button.
    addButtons(315, 150);
}
