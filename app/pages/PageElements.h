#pragma once

#include "CategoryFile.h"
#include "PageDesignNames.h"

#include <QColor>
#include <QObject>
#include <QPalette>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

class QLineEdit;
class TPageGrid;
class QStackedWidget;
class QTabBar;
class QTextEdit;
class QWidget;

// Freeform place of one field, in 1/10000 of the notebook's client size.
struct FieldSlot
{
    bool descriptionShown = true;
    bool used = false;
    qint32 left = 0;
    qint32 top = 0;
    qint32 width = 0;
    qint32 height = 0;
};

struct PageLayout
{
    uint8_t design = kPageDesignUndefined;
    std::array<FieldSlot, kMaxFieldsPerPage + 1> slots{};  // 1..64; 0 unused
};

// Sets colors of a widget's palette for every color group, and the palette only
// when one of them was not set to that color already (each setPalette updates
// the widget and its children).
void setPaletteColors(QWidget* widget, std::initializer_list<std::pair<QPalette::ColorRole, QColor>> colors);

enum class TElementKind { TitleLine = 0, DescriptionLine = 1, TextField = 2, Unknown = 3 };

// The page elements of the notebook: notebook pages "Page"+P with their title
// line "page"+P+"Title", description lines "page"+P+"de"+F and text fields
// "page"+P+"rich"+F. Elements are found by name and created on demand, hidden;
// they are never destroyed while the program runs, only hidden and emptied.
class TPageElements : public QObject
{
    Q_OBJECT

public:
    TPageElements(QStackedWidget* notebook, QTabBar* tabs, QObject* parent = nullptr);

    QStackedWidget* notebook() const { return m_notebook; }
    QTabBar* tabs() const { return m_tabs; }

    // Font and word wrap for elements created from now on.
    void setUserFont(const QString& family) { m_fontFamily = family; }
    void setWordWrap(bool wrap) { m_wordWrap = wrap; }

    void createPage(int page);
    int createdPageCount() const { return m_createdPageCount; }
    QWidget* page(int page) const;

    QLineEdit* getTitleLineOfPageIfMissingCreate(int page);
    QLineEdit* getDescriptionLineIfMissingCreate(int page, int field);
    QTextEdit* getTextFieldIfMissingCreate(int page, int field);
    // Lookups without creating.
    QLineEdit* titleLine(int page) const;
    QLineEdit* descriptionLine(int page, int field) const;
    QTextEdit* textField(int page, int field) const;

    // Neighbours of an element on its page, created when missing; none when the
    // answer would be the element itself.
    QLineEdit* getDescriptionByTextFieldIfMissingCreate(QWidget* element);
    QTextEdit* getTextFieldByDescriptionOrTitleIfMissingCreate(QWidget* element);
    QLineEdit* getTitleOfFolivoElementIfMissingCreate(QWidget* element);
    void placeDescriptionLineAboveField(QTextEdit* field, const TPageGrid& grid);
    void hideDescriptionLineOfField(QTextEdit* field);
    // A design without a first description line hands its caption to an empty title line.
    void copyDescriptionLineToTitleLineInSpecialCases(int page, QTextEdit* field);

    static TElementKind getTypeOfFolivoElement(const QWidget* element);
    static int getPageNumberOfFolivoElement(const QWidget* element);
    static int getNumberOfFolivoElement(const QWidget* element);

    PageLayout& layout(int page) { return m_layouts[size_t(page)]; }

    // Tabs: the number of pages of the category and pageOrder (tab -> notebook page, from 0).
    int pageCount() const;
    void setPageCount(int count);
    int pageOfTab(int tab) const { return m_pageOrder[size_t(qBound(0, tab, kMaxPagesPerCategory - 1))]; }
    void resetPageOrder();
    // swapPages: tabs a and b trade their notebook pages and captions; the
    // notebook pages themselves stay where they are.
    void swapPages(int a, int b);
    // The tab bar has moved a caption from one place to another (a drag): the
    // page order follows it the same way, captions are left alone.
    void movePageOrder(int from, int to);
    // The highest tab that shows notebook page v (from 0), or 0 when none does.
    int notebookToTab(int v) const;

    // Emptiness as saving decides it: a picture alone is content.
    static bool checkIfTextFieldIsEmpty(const QTextEdit* field);
    bool checkIfTextFieldAndDescriptionLineAreEmpty(int page, int field) const;
    bool checkIfPageIsEmpty(int page, const QString& tabCaption) const;
    bool checkIfWholeCategoryIsEmpty(const QString& categoryName) const;
    bool checkIfFieldsEmptyOnPageBeginningWith(int page, int first, int last) const;
    void clearTextField(QTextEdit* field);
    // Empty, in the colours and font of a new line.
    void clearTitleLine(QLineEdit* title) { clearLine(title, true); }
    void clearDescriptionLine(QLineEdit* description) { clearLine(description, false); }
    // Empties the page of a tab: caption "-", title and description lines, fields;
    // its design and what is shown or hidden stay.
    void clearPage(int tab);
    void clearCategoryFields();
    void clearCategoryTitlesAndDescriptions();
    // Every element of every page emptied, and two tabs without captions.
    void ClearWholeCategory();
    // The tabs set to the captions (from 1 to 50), in their first order, the first one current.
    void setCategoryTabs(const QStringList& captions);
    void makeAllFollowingPageElementsInvisible(int page, int firstField);

    // Reading order.
    QWidget* getFirstElementOfPage(int page);
    // Of the page the current tab shows: its first element, and its first text field when that is visible.
    QWidget* firstElementOfShownPage();
    QTextEdit* firstVisibleFieldOfShownPage() const;
    QWidget* getFirstBodyElementOfPage(int page);
    QTextEdit* getLastVisibleTextField(int page) const;
    QWidget* getNextElementAfterTextField(QTextEdit* field) const;
    QWidget* getNextElementInReadingOrder(QWidget* element);
    static void activateNextTextField(QWidget* element);

    QTextEdit* activeTextField() const { return m_activeTextField; }
    QLineEdit* activeLineEdit() const { return m_activeLineEdit; }
    // A change of page or category: the elements of the page left are no target any more.
    void forgetActiveElement()
    {
        m_activeTextField = nullptr;
        m_activeLineEdit = nullptr;
    }

    // Called with the element on every change of its content (not while loading).
    void setChangeHandler(std::function<void(QWidget* element)> handler) { m_changeHandler = std::move(handler); }
    void setLoading(bool loading) { m_loading = loading; }
    bool isLoading() const { return m_loading; }

Q_SIGNALS:
    // A new title line, description line or text field.
    void elementCreated(QWidget* element);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void clearLine(QLineEdit* line, bool bold);
    void elementChanged();
    void checkTextLimit(QObject* element);
    QString fontFamily() const;

    // The elements of a page by kind and number, as a walk over the page's
    // children by name finds them; walked again after a name of the page changed.
    struct TPageIndex
    {
        bool built = false;
        QPointer<QLineEdit> title;
        std::array<QPointer<QLineEdit>, kMaxFieldsPerPage + 1> descriptions;
        std::array<QPointer<QTextEdit>, kMaxFieldsPerPage + 1> fields;
    };
    const TPageIndex& pageIndex(int page) const;
    // The element's page indexes it again once its name changes.
    void followName(QWidget* element, int page);

    QStackedWidget* m_notebook;
    QTabBar* m_tabs;
    mutable std::array<TPageIndex, kMaxPagesPerCategory + 1> m_pageIndex;
    int m_createdPageCount = 0;
    std::array<PageLayout, kMaxPagesPerCategory + 1> m_layouts{};
    std::array<int, kMaxPagesPerCategory> m_pageOrder{};
    QString m_fontFamily;
    bool m_wordWrap = true;
    QTextEdit* m_activeTextField = nullptr;
    QLineEdit* m_activeLineEdit = nullptr;
    std::function<void(QWidget*)> m_changeHandler;
    bool m_loading = false;
    bool m_changeFailureReported = false;
};
