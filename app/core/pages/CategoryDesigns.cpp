#include "pages/CategoryDesigns.h"

#include "PageDesignNames.h"

#include <algorithm>
#include <array>

namespace {

// Pages in tab order, by page design id; index 0 is category design 1.
const std::array<QList<int>, kCategoryDesignCount> kCategoryDesignPages = {{
    {2, 2, 2, 2, 2, 2},      // 1: six large fields
    {16, 2, 18, 20, 21, 9},  // 2: small fields
    {11, 2, 3, 5, 22, 6},    // 3: extra fields
    {2},                     // 4: one page, one large field
    {11},                    // 5: one page, four square fields
    {11, 2},                 // 6: four square fields, then one large field
    {4},                     // 7: one page, two fields side by side
    {23},                    // 8: one page, six fields in two columns
    {19, 24},                // 9: five fields, then seven fields
    {8, 11},                 // 10: three fields, then four square fields
    {11, 2, 2},              // 11: four square fields, then two pages with one large field
}};

// Designs recognised by the page designs present on the first six pages,
// whatever their order.
bool allPresent(const QList<int>& pages, std::initializer_list<int> designs)
{
    const QList<int> firstSix = pages.mid(0, 6);
    return std::all_of(designs.begin(), designs.end(), [&firstSix](int d) { return firstSix.contains(d); });
}

}  // namespace

bool isCategoryDesign(int design)
{
    return design >= 1 && design <= kCategoryDesignCount;
}

QList<int> pageDesignsOfCategoryDesign(int design)
{
    if (!isCategoryDesign(design))
        return {};
    return kCategoryDesignPages[size_t(design - 1)];
}

std::vector<TCategoryPage> makeCategoryDesign(int design)
{
    std::vector<TCategoryPage> pages;
    for (int pageDesign : pageDesignsOfCategoryDesign(design)) {
        TCategoryPage page;
        page.design = pageDesign;
        page.fields.resize(size_t(getFieldNumberByPageDesign(pageDesign)));
        pages.push_back(std::move(page));
    }
    return pages;
}

int getCategoryDesign(const QList<int>& pages)
{
    const qsizetype n = pages.size();
    const auto first = [&pages](int design) { return !pages.isEmpty() && pages.first() == design; };
    if (n == 6 && std::all_of(pages.begin(), pages.end(), [](int d) { return d == 2; }))
        return 1;
    if (n == 6 && allPresent(pages, {16, 2, 18, 20, 21, 9}))
        return 2;
    if (n == 6 && allPresent(pages, {11, 2, 3, 5, 22, 6}))
        return 3;
    if (n == 1 && first(2))
        return 4;
    if (n == 1 && first(11))
        return 5;
    if (n == 2 && allPresent(pages, {11, 2}))
        return 6;
    if (n == 1 && first(4))
        return 7;
    if (n == 1 && first(23))
        return 8;
    if (n == 2 && allPresent(pages, {19, 24}))
        return 9;
    if (n == 2 && allPresent(pages, {8, 11}))
        return 10;
    if (n == 3 && pages == QList<int>{11, 2, 2})
        return 11;
    return 0;
}
