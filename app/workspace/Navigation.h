#pragma once

#include <QObject>

#include <functional>

class TCategoryButtons;
class TColumns;
class TPageTabs;
class TUserSettings;

// Moving between the three columns and their categories: the current category
// is saved before it is left, and a category that could not be saved is not left.
class TNavigation : public QObject
{
    Q_OBJECT

public:
    struct THooks
    {
        std::function<void()> saveUserData;
        std::function<void()> leaveSpecialModes;
        std::function<void()> SaveCategory;
        // True while the category may not be left: it holds changes not in its
        // file, or the program is ending after a failure.
        std::function<bool()> categoryUnsaved;
        std::function<void()> testColumnsTimestampAndReloadIfChanged;
        std::function<void()> LoadCategory;
        std::function<void()> forgetActiveElement;
        std::function<void()> resetSearchContinuation;
        std::function<void()> rememberPosition;  // the shown category and tab into the column's record
        // The save of a category left for another of its column runs while the
        // other is read and shown. beginLeavingSave starts it (false: nothing
        // to save, or it goes the usual way); showCategoryIfSound is LoadCategory
        // for a sound file and asks nothing otherwise (false); finishLeavingSave
        // waits and is true when the file was written; takeBackLeftCategory
        // shows the category left again and goes on with its save the usual way.
        std::function<bool()> beginLeavingSave;
        std::function<bool()> showCategoryIfSound;
        std::function<bool()> finishLeavingSave;
        std::function<void()> takeBackLeftCategory;
    };

    TNavigation(TUserSettings& settings, TColumns& columns, TCategoryButtons& buttons, TPageTabs& tabs,
                QObject* parent = nullptr);
    void setHooks(THooks hooks) { m_hooks = std::move(hooks); }
    const THooks& hooks() const { return m_hooks; }

    int selectedColumn() const;
    int selectedCategory() const;

    void selectColumn(int column);
    void selectColumn1() { selectColumn(1); }
    void selectColumn2() { selectColumn(2); }
    void selectColumn3() { selectColumn(3); }
    void imgArrowDownClick();
    void imgArrowUpClick();
    void btnCategoryClick(int number);
    void CategorySelected(int number);
    // The keys: a column's key selects its first category and page when the
    // column is shown already; up and down step over hidden buttons and into
    // the neighbouring column.
    void columnKey(int column);
    void selectPreviousCategory();
    void selectNextCategory();

    // Straight to a category of any column, showing one of its tabs (the search
    // goes there); false when the shown category could not be left.
    bool goToCategory(int column, int category, int tab);

    // Buttons, arrows and auto-hide after a change of the selection or of the columns.
    void refreshButtons();

private:
    // Saves the category before it is left; false when it still holds unsaved changes.
    bool leaveCategory();
    // Before another column is shown: the place in this one is remembered and
    // the settings saved, the category saved, and the column files read again
    // when their times changed. False when the category could not be left.
    bool leaveColumn();
    // Leaves the category for the one select selects and shows that one; on a
    // failed save the one selectBack selects again stays. False when it stays.
    bool leaveFor(const std::function<void()>& select, const std::function<void()>& selectBack);
    void switchColumn(int column, int category, int page);
    void call(const std::function<void()>& hook) const
    {
        if (hook)
            hook();
    }

    TUserSettings& m_settings;
    TColumns& m_columns;
    TCategoryButtons& m_buttons;
    TPageTabs& m_tabs;
    THooks m_hooks;
};
