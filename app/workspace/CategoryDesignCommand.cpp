/*
 * Carries out the category menu's design command. It reads the current category design from the
 * page designs in tab order and asks the picker hook for a new one. Only after a real, supported
 * choice does it take the category through the lock, ask the user to confirm that the text is
 * deleted, and let the store rebuild the category from the design. When the user refuses, the lock
 * is given back only if this command took it. After a rebuild, every tab caption becomes "-" and
 * the current tab and its page title carry the category name.
 */
#include "workspace/CategoryDesignCommand.h"

#include "AppMessages.h"
#include "pages/CategoryDesigns.h"
#include "pages/PageElements.h"
#include "workspace/CategoryLock.h"
#include "workspace/CategoryStore.h"
#include "workspace/Columns.h"
#include "workspace/PageTabs.h"
#include "workspace/SaveIndication.h"

#include <QLineEdit>
#include <QTabBar>

// Tabs are walked 0 to pageCount-1; pageOfTab gives a zero-based notebook page, while layout takes
// one-based page numbers, hence the + 1.
QList<int> pageDesignsInTabOrder(TPageElements& elements)
{
    QList<int> designs;
    for (int tab = 0; tab < elements.pageCount(); ++tab)
        designs.append(elements.layout(elements.pageOfTab(tab) + 1).design);
    return designs;
}

int getCategoryDesign(TPageElements& elements)
{
    return getCategoryDesign(pageDesignsInTabOrder(elements));
}

QString categoryDesignQuestion(const QString& categoryName)
{
    return QStringLiteral("If you select a new Design, all the text of the Category will be deleted!\r\n"
                          "Do you really want to delete Category '%1'?")
        .arg(categoryName);
}

QString unsupportedCategoryDesignMessage()
{
    return QStringLiteral("This Category Design is currently not supported!");
}

TCategoryDesignCommand::TCategoryDesignCommand(TParts parts, THooks hooks)
    : m_parts(parts), m_hooks(std::move(hooks))
{
}

QString TCategoryDesignCommand::categoryName() const
{
    TColumns& columns = m_parts.columns;
    return columns.column(columns.selectedColumn()).category(columns.selectedCategory()).categoryName;
}

void TCategoryDesignCommand::mnuCategoryDesignClick()
{
    // Without a picker there is nothing to ask, so the command does nothing at all.
    if (!m_hooks.GetDesignCategory)
        return;
    const int current = getCategoryDesign(m_parts.elements);
    const std::optional<int> chosen = m_hooks.GetDesignCategory(current);
    // 0 is what the picker gives back when it was closed without a choice.
    if (!chosen || *chosen == current || *chosen == 0)
        return;
    // Known before anything is taken or emptied: a picker of another version may offer more.
    if (!isCategoryDesign(*chosen)) {
        AppMessages::showError(unsupportedCategoryDesignMessage());
        return;
    }
    if (m_hooks.leaveSpecialModes)
        m_hooks.leaveSpecialModes();
    // Taken only now, so a cancelled picker leaves the category as free as it was.
    const bool takenBefore = m_parts.state.dirty.category;
    // A refused lock stops the command before anything in the category has been emptied.
    if (!m_parts.lock.lockActualCategory())
        return;
    // Taking it may have read the category again: the question is about what it holds now.
    const QString name = categoryName();
    if (!AppMessages::askYesNo(categoryDesignQuestion(name))) {
        // A category that was already being changed before this command keeps its mark and save
        // button; only a lock taken here is given back.
        if (!takenBefore)
            giveBackUnchangedCategory();
        return;
    }
    // The store rebuilds first, so the captions and page icons set afterwards refer to the
    // design's new pages.
    m_parts.store.makeCategoryDesign(*chosen);
    nameFirstPage(name);
    m_parts.tabs.activateOrDeactivatePageIcons();
}

void TCategoryDesignCommand::giveBackUnchangedCategory()
{
    m_parts.lock.releaseOwnMark();
    m_parts.saveIndication.withdrawSaveButton();
}

void TCategoryDesignCommand::nameFirstPage(const QString& name)
{
    TPageElements& elements = m_parts.elements;
    const int tab = elements.tabs()->currentIndex();
    // With no current tab (-1) there is no shown page to name.
    if (tab < 0)
        return;
    // The previous loading state is restored rather than cleared, so a call made during loading
    // leaves the flag on. While the flag is set, the caption and title changes are made under the
    // loading state that change handlers check.
    const bool wasLoading = elements.isLoading();
    elements.setLoading(true);
    for (int t = 0; t < elements.pageCount(); ++t)
        elements.tabs()->setTabText(t, QStringLiteral("-"));
    // An empty name shows "-" like the other tabs, so no tab caption is ever blank.
    elements.tabs()->setTabText(tab, name.isEmpty() ? QStringLiteral("-") : name);
    if (QLineEdit* title = elements.getTitleLineOfPageIfMissingCreate(elements.pageOfTab(tab) + 1))
        title->setText(name);
    elements.setLoading(wasLoading);
}
