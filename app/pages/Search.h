#pragma once

#include "SearchScan.h"

#include <QKeyCombination>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

class QLineEdit;
class QProgressBar;
class QToolButton;
class QWidget;
class TPageElements;

enum TSearchState { kSearchIdle = 0, kSearchRunning = 1, kSearchFound = 2 };

// The search through all categories: each start shows the next hit and pauses;
// categories are scanned as files first and only loaded when they may hold the
// text. A search changes no text and takes no lock.
class TSearch : public QObject
{
    Q_OBJECT

public:
    struct THooks
    {
        std::function<void()> leaveSpecialModes;
        std::function<void()> saveCategoryIfChanged;
        std::function<void()> testColumnsTimestampAndReloadIfChanged;
        std::function<int()> selectedColumn;
        std::function<int()> selectedCategory;
        // Marks the category's button as current, loads it and shows the tab; false when it could not be left.
        std::function<bool(int column, int category, int tab)> goToCategory;
        std::function<void(int tab)> showTab;
        // Whether notebook page p (from 1) may hold the text; true for a page shown as widgets.
        std::function<bool(int page, const TSearchMatcher& matcher)> pageMayHold;
        std::function<QString(int column, int category)> categoryFileName;
        std::function<QString(int column, int category)> categoryName;
        std::function<void()> processEvents;  // pending input; only the stop acts meanwhile
        std::function<void()> beep;
        std::function<void(const QString& fileName)> tellUnreadable;
        std::function<bool()> toolbarShown;  // shown when empty
        std::function<bool()> freeformOn;
        std::function<void()> closeWindow;   // a close asked for while the search ran
        // A key the window has a command for: it leaves a hit waiting for the next start.
        std::function<bool(QKeyCombination key)> isWindowKey;
    };

    TSearch(TPageElements& elements, QWidget* parent);
    ~TSearch() override;
    void setHooks(THooks hooks) { m_hooks = std::move(hooks); }

    int searchState() const { return m_state; }
    bool searchStopRequested() const { return m_stopRequested; }
    QWidget* currentElement() const { return m_current; }
    // Categories looked at (scanned or loaded) after the starting one, in this search.
    int visitedCategories() const { return m_visited; }

    // The widgets: the top-bar box with its start button, the toolbar's find
    // panel with the find button, the progress bar and the stop button.
    QWidget* topBar() const { return m_topBar; }
    QWidget* findPanel() const { return m_findPanel; }
    QLineEdit* topBox() const { return m_topBox; }
    QLineEdit* toolbarBox() const { return m_toolbarBox; }
    QToolButton* startButton() const { return m_startButton; }
    QToolButton* findButton() const { return m_findButton; }
    QToolButton* stopButton() const { return m_stopButton; }
    QProgressBar* progressBar() const { return m_progress; }
    void setSearchText(const QString& text);

    void StartSearchClick();
    void initNewSearch();
    void continueSearch();
    void performSearchInFields();
    QWidget* getNextFindFieldForSearch(QWidget* element);
    void findAndSelectNextCategory();
    bool selectSearchWord(QWidget* element, const TSearchMatcher& matcher);
    bool searchInElement(QWidget* element);
    void JvImageQuitSearchClick();
    void mnuFindClick();
    // The context menu's entry on the selection of element.
    void mnuSearchShortClick(QWidget* element);
    // Commands of the command table.
    bool isSearchBox(const QWidget* widget) const;
    // A hit is shown and the key goes to a page element: Return goes on searching.
    bool hitWaitsIn(const QWidget* widget) const;
    // Return in a search box.
    void searchFromBox(QWidget* box);
    // Down in a search box.
    void focusFirstElement();
    // Watches what is typed while a hit is shown.
    void keyTyped(int key, Qt::KeyboardModifiers modifiers, QWidget* focus);
    // Whether a key pressed in a page element gets there, rather than being one
    // of the window's commands (F-keys, Escape, the Ctrl and Alt commands).
    bool keyReachesElement(int key, Qt::KeyboardModifiers modifiers) const;
    // Edits, freeform mode, a shape pressed: the next start begins anew.
    void setIdle();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void boxEdited(QLineEdit* box);
    void colourText(const QColor& text, const QColor& base, bool both);
    void placeProgress(bool running);
    void showNothingFound();
    void resetCaretsOfCategory();
    void backAtStart();
    void markFound();
    void call(const std::function<void()>& hook) const
    {
        if (hook)
            hook();
    }

    TPageElements& m_elements;
    THooks m_hooks;
    QWidget* m_topBar = nullptr;
    QWidget* m_findPanel = nullptr;
    QLineEdit* m_topBox = nullptr;
    QLineEdit* m_toolbarBox = nullptr;
    QToolButton* m_startButton = nullptr;
    QToolButton* m_findButton = nullptr;
    QToolButton* m_stopButton = nullptr;
    QProgressBar* m_progress = nullptr;

    int m_state = kSearchIdle;
    bool m_stopRequested = false;
    bool m_closeRequested = false;
    bool m_syncing = false;
    QPointer<QWidget> m_current;
    TSearchMatcher m_matcher;
    std::unique_ptr<TScanAhead> m_scanAhead;  // the files of this search's round, scanned ahead
    int m_pagesVisited = 0;
    int m_columnSwitches = 0;
    int m_startColumn = 1;
    int m_startCategory = 1;
    int m_startTab = 0;
    int m_column = 1;    // where the search stands, loaded or only scanned
    int m_category = 1;
    int m_counted = 0;
    int m_visited = 0;
    bool m_newPage = false;
    QSet<QString> m_unreadableNamed;
    // The context-menu search: the selection it started after, restored when nothing else is found.
    QString m_restoreName;
    int m_restoreStart = -1;
    int m_restoreEnd = -1;
};
