#pragma once

#include "CategoryFile.h"

#include <QList>

#include <vector>

// Category designs: ready-made sets of pages, each page with its page design.
// Choosing one empties the category and gives it these pages; a new or
// emptied category starts with the default one. Ids run 1..11; 0 means that
// the pages match none.

constexpr int kCategoryDesignCount = 11;
constexpr int kDefaultCategoryDesign = 6;

bool isCategoryDesign(int design);

// The page designs of a category design's pages in tab order; empty for an id outside 1..11.
QList<int> pageDesignsOfCategoryDesign(int design);

// The pages a category design gives, all empty and named "-": each with its
// page design and as many fields as that design shows. None for an id outside 1..11.
std::vector<TCategoryPage> makeCategoryDesign(int design);

// The category design that pages with these page designs make, read in tab
// order; 0 when they match none. Some designs are recognised by which page
// designs are present, whatever their order.
int getCategoryDesign(const QList<int>& pageDesignsInTabOrder);
