#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class TCategoryLock;
class TCategoryStore;
class TColumns;
class TPageElements;
class TPageTabs;
class TSaveIndication;
struct TRunState;

// The page designs of the pages the tabs show, in tab order. A tab may show
// any notebook page: after a page was moved or deleted, a notebook page can
// be a deleted one that still keeps its design.
QList<int> pageDesignsInTabOrder(TPageElements& elements);
// The category design of the category on display; 0 for none.
int getCategoryDesign(TPageElements& elements);

QString categoryDesignQuestion(const QString& categoryName);
QString unsupportedCategoryDesignMessage();

// The category menu's "&Design": the user picks a category design for the
// shown category, which then loses all its text and gets the design's pages.
class TCategoryDesignCommand
{
public:
    struct TParts
    {
        TRunState& state;
        TColumns& columns;
        TCategoryLock& lock;
        TCategoryStore& store;
        TPageElements& elements;
        TPageTabs& tabs;
        TSaveIndication& saveIndication;
    };
    struct THooks
    {
        // The library's category design picker, with the window's stay-on-top
        // state suspended around it: the chosen id; none when it could not be asked.
        std::function<std::optional<int>(int current)> GetDesignCategory;
        std::function<void()> leaveSpecialModes;
    };

    TCategoryDesignCommand(TParts parts, THooks hooks);

    void mnuCategoryDesignClick();

private:
    QString categoryName() const;
    void giveBackUnchangedCategory();
    void nameFirstPage(const QString& name);

    TParts m_parts;
    THooks m_hooks;
};
