#pragma once

#include "GetDesignPageSRC.h"

#include <QRect>
#include <QSize>
#include <QString>

// The category design picker: one cell per category design, showing the
// design's pages side by side.

constexpr QSize kCategoryPickerClientSize{466, 450};
constexpr int kCategoryPickerCellCount = 11;  // A..K

// Category design shown in cell `index` (0 = A); 0 outside the cells.
int categoryDesignAtPickerCell(int index);
// "A".."K" for a category design that has a cell, else empty.
QString pickerCellNameOfCategoryDesign(int design);
QRect categoryPickerCellRect(int index);

class TGetDesignCategoryForm : public TDesignPickerForm
{
    Q_OBJECT

public:
    explicit TGetDesignCategoryForm(int currentDesign, QWidget* parent = nullptr);
};
