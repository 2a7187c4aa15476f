#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QLineEdit;
class QScrollBar;
class QTabBar;
class QToolButton;
class TPageElements;

// Which items of the page tab menu can be used now.
struct TPagesMenuState
{
    bool rename = false;
    bool print = false;
    bool deletePage = false;
    bool copy = false;
    bool insertPage = false;
    bool moveLeft = false;
    bool moveRight = false;
    bool design = false;
    bool paste = false;
};
TPagesMenuState pagesMenuState(int pageCount, int selectedTab, bool freeform, bool maximised, bool pageInClipboard);

// The pages of the selected category as tabs: inserting, deleting, moving and
// renaming pages, and showing the page of a tab. Tab positions count from 0.
class TPageTabs : public QObject
{
    Q_OBJECT

public:
    struct THooks
    {
        std::function<bool()> lockActualCategory;   // takes the category for editing
        std::function<void(int page)> prepareNewPage;  // notebook page (from 1) becomes an empty one-field page
        std::function<void(int tab)> showTab;       // shows the notebook page of the tab
        std::function<void()> leaveSpecialModes;
        std::function<void()> forgetActiveElement;
        std::function<void()> tabClicked;           // selected page remembered, buttons redrawn
        std::function<void()> focusFirstElement;    // of the page shown
        std::function<void()> finishCategoryRename;  // the same box's work on a category button
    };

    TPageTabs(TPageElements& elements, QScrollBar* scrollBar, QToolButton* newPage, QToolButton* deletePage,
              QObject* parent = nullptr);
    void setHooks(THooks hooks) { m_hooks = std::move(hooks); }
    const THooks& hooks() const { return m_hooks; }

    int selectedTab() const;
    int pageCount() const;

    void setNumberOfPagesAndTabs(int count);
    void clearAllPageNames();
    void activateOrDeactivatePageIcons();

    void InsertPage();
    void mnuDeletePageClick();
    void mnuMovePageLeftClick();
    void mnuMovePageRightClick();
    // The user dragged a tab; the tab bar has moved it already.
    void advTabSetTabMoved(int from, int to);
    void advTabSetClick();
    void ScrollBarChange(int value);
    // Selects the tab and shows its page as a click on it would.
    void showPage(int tab);
    void selectPreviousPage();
    void selectNextPage();

    void renamePage();
    void RenameFinished();
    bool isRenaming() const;
    QLineEdit* renameBox() const { return m_renameBox; }

    // Whether the last navigation was a tab click (F2 renames the page then).
    bool lastNavigationByTab() const { return m_lastNavigationByTab; }
    void clearTabClickMark() { m_lastNavigationByTab = false; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showScrollBarOnlyWhenTabsOverflow();

private:
    void selectTab(int tab);
    bool lock();
    void call(const std::function<void()>& hook) const
    {
        if (hook)
            hook();
    }

    TPageElements& m_elements;
    QTabBar* m_tabs;
    QPointer<QScrollBar> m_scrollBar;
    QPointer<QToolButton> m_newPage;
    QPointer<QToolButton> m_deletePage;
    QLineEdit* m_renameBox = nullptr;
    int m_renamedTab = -1;
    bool m_lastNavigationByTab = false;
    bool m_moving = false;
    THooks m_hooks;
};
