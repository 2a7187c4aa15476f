/*
 * Connects the widget-free page design command to the real page controls. makePageDesign places
 * the title, fields and description lines in one of three ways, then hides every later field that
 * exists. applyPageDesign takes a snapshot of the page with designCommandPage and lets
 * switchPageDesign decide. It then replays the result in the required order: hide and clear
 * emptied fields, apply the swaps, store the design, lay out again. This all runs with loading
 * set, so change handlers stay silent.
 */
#include "pages/MakePageDesign.h"

#include "PageDesignNames.h"
#include "pages/PageDesignCommand.h"
#include "pages/PageDesigns.h"
#include "pages/PageElements.h"

#include <QLineEdit>
#include <QTextEdit>

void makePageDesign(TPageElements& elements, int page, QSize size)
{
    // Fixed designs are computed from the notebook's size each time; freeform
    // pages keep their fields' places in 1/10000 of that size.
    const PageLayout& pageLayout = elements.layout(page);
    // The design layout is computed for every page, but for freeform and unknown designs only its
    // title rectangle is used.
    const TPageGrid grid(size);
    const TPageDesignLayout design = layoutPageDesign(grid, pageLayout.design);
    if (QLineEdit* title = elements.getTitleLineOfPageIfMissingCreate(page))
        title->setGeometry(design.title);
    int shown = 0;
    if (!isFixedPageDesign(pageLayout.design) && pageLayout.design != kPageDesignFreeform) {
        // A design this program does not know: its fields stay visible, one
        // below the other, so nothing that was read is hidden and later dropped.
        int count = 0;
        // Used slots are counted from slot 1 up to the first unused one. Used slots after a gap
        // are not placed, so the final loop hides their fields.
        while (count < kMaxFieldsPerPage && pageLayout.slots[size_t(count + 1)].used)
            ++count;
        // With a content height of 600 and 3 used slots, each row is 200 tall. A row height of 0
        // when nothing is used avoids dividing by zero.
        const int rowHeight = count > 0 ? grid.contentHeight() / count : 0;
        for (int f = 1; f <= count; ++f) {
            QTextEdit* field = elements.getTextFieldIfMissingCreate(page, f);
            QLineEdit* description = elements.getDescriptionLineIfMissingCreate(page, f);
            // A getter that cannot create a control has already shown its error. Placement stops
            // there, and shown keeps the last placed number, so the rest are hidden below.
            if (!field || !description)
                break;
            const QRect rect(grid.pageLeft(), grid.contentTop() + (f - 1) * rowHeight + grid.descriptionOffset(),
                             grid.contentWidth(), qMax(1, rowHeight - grid.descriptionOffset() - grid.descriptionHeight() / 2));
            field->setGeometry(rect);
            field->show();
            description->setGeometry(grid.descriptionRectAbove(rect));
            // Fields are always shown here; only the description line follows the slot's flag.
            description->setVisible(pageLayout.slots[size_t(f)].descriptionShown);
            shown = f;
        }
    } else if (pageLayout.design == kPageDesignFreeform) {
        for (int f = 1; f <= kMaxFieldsPerPage; ++f) {
            const FieldSlot& slot = pageLayout.slots[size_t(f)];
            if (!slot.used)
                break;
            QTextEdit* field = elements.getTextFieldIfMissingCreate(page, f);
            QLineEdit* description = elements.getDescriptionLineIfMissingCreate(page, f);
            if (!field || !description)
                break;
            // toAbsoluteRect turns the slot's stored coordinates into pixels against the current
            // notebook size.
            const QRect rect = toAbsoluteRect(slot.left, slot.top, slot.width, slot.height, size);
            field->setGeometry(rect);
            field->show();
            description->setGeometry(grid.descriptionRectAbove(rect));
            description->setVisible(slot.descriptionShown);
            shown = f;
        }
    } else {
        for (int i = 0; i < design.fields.size(); ++i) {
            const int f = i + 1;
            QTextEdit* field = elements.getTextFieldIfMissingCreate(page, f);
            QLineEdit* description = elements.getDescriptionLineIfMissingCreate(page, f);
            if (!field || !description)
                break;
            const TFieldPlacement& place = design.fields[i];
            field->setGeometry(place.field);
            field->show();
            description->setGeometry(place.description);
            // A fixed design shows a description only when both the design places one and the slot
            // has it switched on.
            description->setVisible(place.descriptionShown && pageLayout.slots[size_t(f)].descriptionShown);
            shown = f;
        }
        // The copy happens only if the description has text and the title is shown and empty.
        if (design.copiesFirstDescriptionToTitle())
            elements.copyDescriptionLineToTitleLineInSpecialCases(page, elements.textField(page, 1));
    }
    // Hiding runs from the first unplaced number to the first number without a field, and creates
    // nothing. Slots and content are left as they are.
    for (int f = shown + 1; f <= kMaxFieldsPerPage; ++f) {
        QTextEdit* field = elements.textField(page, f);
        if (!field)
            break;
        field->hide();
        if (QLineEdit* description = elements.descriptionLine(page, f))
            description->hide();
    }
}

void switchFieldsAndDescriptionLines(TPageElements& elements, int page, int first, int second)
{
    // Controls trade names, so each number now belongs to the other content.
    QTextEdit* a = elements.getTextFieldIfMissingCreate(page, first);
    QTextEdit* b = elements.getTextFieldIfMissingCreate(page, second);
    QLineEdit* da = elements.getDescriptionLineIfMissingCreate(page, first);
    QLineEdit* db = elements.getDescriptionLineIfMissingCreate(page, second);
    if (!a || !b || !da || !db)
        return;
    // Only object names move, not geometry or content. The names change, and the page index is
    // dropped on every name change, so later lookups find each control under the other number.
    const QString fieldName = a->objectName();
    a->setObjectName(b->objectName());
    b->setObjectName(fieldName);
    const QString descriptionName = da->objectName();
    da->setObjectName(db->objectName());
    db->setObjectName(descriptionName);
    // The slot data is swapped as well, so layout flags stay with the content they describe.
    std::swap(elements.layout(page).slots[size_t(first)], elements.layout(page).slots[size_t(second)]);
}

TDesignCommandPage designCommandPage(TPageElements& elements, int page)
{
    TDesignCommandPage record;
    record.design = elements.layout(page).design;
    for (int f = 1; f <= kMaxFieldsPerPage; ++f) {
        QTextEdit* field = elements.textField(page, f);
        if (!field)
            break;
        TDesignCommandField entry;
        // isHidden, not isVisible, so the answer is right even while the page is not the one
        // shown.
        entry.shown = !field->isHidden();
        entry.empty = elements.checkIfTextFieldAndDescriptionLineAreEmpty(page, f);
        // The position is the top-left before the switch, which is what the command orders the
        // kept fields by.
        entry.position = field->geometry().topLeft();
        entry.origin = f;
        record.fields.append(entry);
    }
    return record;
}

bool applyPageDesign(TPageElements& elements, int page, int chosen, QSize size, TUserTalk& talk)
{
    TDesignCommandPage record = designCommandPage(elements, page);
    const TDesignSwitchResult result = switchPageDesign(record, chosen, talk);
    // Unchanged, Unsupported and Declined all return false, and the page is not touched.
    if (result.outcome != TDesignSwitchOutcome::Applied)
        return false;
    // Loading silences elementChanged while fields are cleared, renamed and laid out.
    elements.setLoading(true);
    // Emptied numbers refer to fields before the swaps, so they are handled before the swaps
    // renumber the controls.
    for (int f : result.emptiedFields) {
        if (QTextEdit* field = elements.textField(page, f)) {
            field->hide();
            elements.clearTextField(field);
        }
        if (QLineEdit* description = elements.descriptionLine(page, f)) {
            description->hide();
            description->clear();
        }
    }
    // Each field's bytes travel with its document, so the swaps keep them right.
    for (const TFieldSwap& swap : result.swaps)
        switchFieldsAndDescriptionLines(elements, page, swap.first, swap.second);
    // The design id is stored as uint8_t, so it must fit 0..255.
    elements.layout(page).design = uint8_t(chosen);
    makePageDesign(elements, page, size);
    elements.setLoading(false);
    return true;
}

