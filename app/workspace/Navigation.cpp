/*
 * Moves the selection between the columns and their categories without keeping a selection of its
 * own. The column and category live in TColumns, each column's last position lives in the user
 * settings, and every other window action goes through THooks, where an empty hook is skipped.
 * Each move first leaves the shown category by saving it, and gives up when it cannot. A change of
 * column also goes through leaveColumn and ends in switchColumn. A change within a column uses
 * leaveFor, which can run the save of the left category while the new one is loaded.
 */
#include "workspace/Navigation.h"

#include "AppMessages.h"
#include "CategoryFile.h"
#include "FolivoSettings.h"
#include "workspace/CategoryButtons.h"
#include "workspace/Columns.h"
#include "workspace/PageTabs.h"
#include "workspace/UserSettings.h"

#include <QPushButton>

TNavigation::TNavigation(TUserSettings& settings, TColumns& columns, TCategoryButtons& buttons, TPageTabs& tabs,
                         QObject* parent)
    : QObject(parent), m_settings(settings), m_columns(columns), m_buttons(buttons), m_tabs(tabs)
{
    // Clicks on the category buttons and the column arrows arrive here as signals.
    connect(&m_buttons, &TCategoryButtons::categoryClicked, this, &TNavigation::btnCategoryClick);
    connect(&m_buttons, &TCategoryButtons::arrowUpClicked, this, &TNavigation::imgArrowUpClick);
    connect(&m_buttons, &TCategoryButtons::arrowDownClicked, this, &TNavigation::imgArrowDownClick);
}

int TNavigation::selectedColumn() const
{
    return m_columns.selectedColumn();
}

int TNavigation::selectedCategory() const
{
    return m_columns.selectedCategory();
}

bool TNavigation::leaveCategory()
{
    call(m_hooks.leaveSpecialModes);
    call(m_hooks.SaveCategory);
    // Without a categoryUnsaved hook the category always counts as left.
    return !(m_hooks.categoryUnsaved && m_hooks.categoryUnsaved());
}

void TNavigation::refreshButtons()
{
    const int column = selectedColumn();
    m_buttons.refreshColumns(m_columns.column(column));
    m_buttons.arrangeCategoryButtons(selectedCategory());
    m_buttons.makeOnlyNamedCategoriesVisual(m_settings.user().userCategoriesAutoHide, selectedCategory());
    m_buttons.setArrowsForColumn(column);
}

// The rename is ended, and the position and user data are stored before the category is saved. On
// a failed leave, the column files are not checked again.
bool TNavigation::leaveColumn()
{
    m_tabs.RenameFinished();
    call(m_hooks.rememberPosition);
    call(m_hooks.saveUserData);
    if (!leaveCategory())
        return false;
    // Another program may have renamed or recoloured categories meanwhile: the
    // column about to be shown has to be the one on disk.
    call(m_hooks.testColumnsTimestampAndReloadIfChanged);
    return true;
}

void TNavigation::selectColumn(int column)
{
    // An out-of-range column, or a category that cannot be left, changes nothing. Choosing the
    // shown column again still saves and switches.
    if (column < 1 || column > kColumnCount || !leaveColumn())
        return;
    const TColumnPosition position = m_settings.user().column(column);
    // The stored category is clamped: 0 becomes 1, and anything above kCategoriesPerColumn becomes
    // kCategoriesPerColumn. The page is checked in switchColumn.
    switchColumn(column, qBound(1, int(position.columnLastSelectedCategory), kCategoriesPerColumn),
                 position.columnLastSelectedPage);
}

void TNavigation::switchColumn(int column, int category, int page)
{
    m_settings.user().userSelectedColumn = uint8_t(column);
    m_columns.setSelection(column, category);
    m_buttons.refreshColumns(m_columns.column(column));
    call(m_hooks.LoadCategory);
    // The page is 1-based while tabs are 0-based. A page of 0, or one past pageCount, gives tab 0.
    int tab = page - 1;
    if (tab < 0 || tab >= m_tabs.pageCount())
        tab = 0;
    m_tabs.showPage(tab);
    refreshButtons();
    m_settings.markChanged();
}

bool TNavigation::goToCategory(int column, int category, int tab)
{
    if (column < 1 || column > kColumnCount || category < 1 || category > kCategoriesPerColumn)
        return false;
    m_tabs.RenameFinished();
    call(m_hooks.forgetActiveElement);
    if (!leaveCategory())
        return false;
    // Only a change of column stores the old column's position. Unlike leaveColumn, user data is
    // not saved here and the column files are not reread.
    if (column != selectedColumn()) {
        call(m_hooks.rememberPosition);
        m_settings.user().userSelectedColumn = uint8_t(column);
    }
    // tab is 0-based, and switchColumn expects a 1-based page.
    switchColumn(column, category, tab + 1);
    return true;
}

void TNavigation::imgArrowDownClick()
{
    if (selectedColumn() < kColumnCount)
        selectColumn(selectedColumn() + 1);
}

void TNavigation::imgArrowUpClick()
{
    if (selectedColumn() > 1)
        selectColumn(selectedColumn() - 1);
}

void TNavigation::btnCategoryClick(int number)
{
    m_tabs.RenameFinished();
    CategorySelected(number);
    m_tabs.clearTabClickMark();
    m_buttons.makeOnlyNamedCategoriesVisual(m_settings.user().userCategoriesAutoHide, selectedCategory());
}

void TNavigation::CategorySelected(int number)
{
    m_tabs.RenameFinished();
    call(m_hooks.leaveSpecialModes);
    // After the error, the number falls back to the shown category, which takes the branch just
    // below.
    if (number < 1 || number > kCategoriesPerColumn) {
        number = selectedCategory();
        AppMessages::showError(
            QStringLiteral("Unexpected Bug! Category selected is out of Range (1-20). Please report this bug to ") +
            FolivoSettings::supportEmail() + u'!');
    }
    // Choosing the shown category saves nothing and only arranges the buttons again.
    if (number == selectedCategory()) {
        m_buttons.arrangeCategoryButtons(selectedCategory());
        return;
    }
    call(m_hooks.forgetActiveElement);
    call(m_hooks.resetSearchContinuation);
    const int column = selectedColumn();
    const int left = selectedCategory();
    // The column is captured once, so both selections stay within the column the user is in.
    const auto select = [this, column](int category) {
        m_columns.setSelection(column, category);
        m_buttons.arrangeCategoryButtons(category);
    };
    if (!leaveFor([&] { select(number); }, [&] { select(left); })) {
        // The notes could not be written: stay with them.
        m_buttons.arrangeCategoryButtons(selectedCategory());
        return;
    }
    m_settings.markChanged();
}

// There are two paths. If beginLeavingSave starts an overlapped save, the new category is selected
// and shown while the save finishes. When the write succeeded, the category is loaded only if it
// was not already shown. When it failed, the old category is selected and taken back; if it is
// still unsaved, the function stays there, and otherwise it falls through to select and load the
// new one. Without an overlapped save, the plain leaveCategory decides.
bool TNavigation::leaveFor(const std::function<void()>& select, const std::function<void()>& selectBack)
{
    call(m_hooks.leaveSpecialModes);
    if (m_hooks.beginLeavingSave && m_hooks.beginLeavingSave()) {
        select();
        const bool shown = m_hooks.showCategoryIfSound && m_hooks.showCategoryIfSound();
        if (m_hooks.finishLeavingSave && m_hooks.finishLeavingSave()) {
            // A file that needs questions is loaded now, the category left being safe.
            if (!shown)
                call(m_hooks.LoadCategory);
            return true;
        }
        // Not written: the category left comes back with its text before anything is asked.
        selectBack();
        call(m_hooks.takeBackLeftCategory);
        if (m_hooks.categoryUnsaved && m_hooks.categoryUnsaved())
            return false;
    } else if (!leaveCategory()) {
        return false;
    }
    select();
    call(m_hooks.LoadCategory);
    return true;
}

// Pressing a column's key while that column is shown jumps to its category 1 and first page.
void TNavigation::columnKey(int column)
{
    if (column == selectedColumn()) {
        CategorySelected(1);
        m_tabs.showPage(0);
    } else {
        selectColumn(column);
    }
    m_tabs.clearTabClickMark();
}

void TNavigation::selectPreviousCategory()
{
    m_tabs.clearTabClickMark();
    // Categories whose button is hidden are stepped over.
    for (int c = selectedCategory() - 1; c >= 1; --c) {
        if (!m_buttons.button(c)->isHidden()) {
            CategorySelected(c);
            return;
        }
    }
    if (selectedColumn() <= 1 || !leaveColumn())
        return;
    // When no visible category is above, the previous column opens at its last category and first
    // page.
    switchColumn(selectedColumn() - 1, kCategoriesPerColumn, 1);
}

void TNavigation::selectNextCategory()
{
    m_tabs.clearTabClickMark();
    for (int c = selectedCategory() + 1; c <= kCategoriesPerColumn; ++c) {
        if (!m_buttons.button(c)->isHidden()) {
            CategorySelected(c);
            return;
        }
    }
    if (selectedColumn() >= kColumnCount || !leaveColumn())
        return;
    // When no visible category is below, the next column opens at its first category and page.
    switchColumn(selectedColumn() + 1, 1, 1);
}
