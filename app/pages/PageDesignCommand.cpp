/*
 * Makes the page design command's decisions on a plain TDesignCommandPage record. switchPageDesign
 * returns early for the same design or the undefined one. It then compares the fields the page
 * shows with those the new design holds. If filled fields beyond that count would be lost, it
 * first tries to drop empty fields and renumber the kept ones. Only if that is not enough does it
 * ask the user. Every renumbering goes through swapFields, so result.swaps replays exactly the
 * moves made on the record.
 */
#include "pages/PageDesignCommand.h"

#include "PageDesignNames.h"
#include "StorageContext.h"

#include <algorithm>
#include <utility>

namespace {

void swapFields(TDesignCommandPage& page, int a, int b, QList<TFieldSwap>& swaps)
{
    std::swap(page.fields[a - 1], page.fields[b - 1]);
    swaps.append({a, b});
}

// Moves the first shown field after a gap into the gap until the shown fields are 1..n.
void compactShownFields(TDesignCommandPage& page, QList<TFieldSwap>& swaps)
{
    // Each swap restarts the scan. For shown [yes, no, no, yes], the gap is 2, so fields 2 and 4
    // swap to give [yes, yes, no, no]. The next pass finds no shown field after the gap and stops.
    bool moved = true;
    while (moved) {
        moved = false;
        int gap = 0;
        for (int k = 1; k <= page.fields.size(); ++k) {
            const bool shown = page.fields[k - 1].shown;
            if (!shown && gap == 0) {
                gap = k;
            } else if (shown && gap != 0) {
                swapFields(page, gap, k, swaps);
                moved = true;
                break;
            }
        }
    }
}

int readingKey(const TDesignCommandField& field)
{
    // The key is x + 10·y, so height weighs ten times as much as width. For example, (100,20)
    // gives 300 and (30,40) gives 430, so the first comes earlier.
    return field.position.x() + 10 * field.position.y();
}

void orderShownFields(TDesignCommandPage& page, TUserTalk& talk, QList<TFieldSwap>& swaps)
{
    bool moved = true;
    while (moved) {
        moved = false;
        int previous = 0;
        // previousKey starts at 0, so a first shown field with a negative key lands in the error
        // branch below.
        int previousKey = 0;
        for (int k = 1; k <= page.fields.size(); ++k) {
            if (!page.fields[k - 1].shown)
                continue;
            const int key = readingKey(page.fields[k - 1]);
            if (key < previousKey) {
                // previous is still 0 only at the first shown field of a pass, so its key is below
                // 0. The swaps already made in earlier passes stay in the list.
                if (previous == 0) {
                    // A field left of or above the page origin: renumbering now would scramble the page.
                    talk.showError(QStringLiteral("Error: Folivo element coordinates seam to be wrong! To prevent "
                                                  "data loss, please restart Folivo!"));
                    return;
                }
                swapFields(page, previous, k, swaps);
                moved = true;
                break;
            }
            previous = k;
            previousKey = key;
        }
    }
}

}  // namespace

QString fewerFieldsQuestion()
{
    return QStringLiteral("The choosen Page design has fewer fields than the actual design.\r\n"
                          "Do you want to apply it? Supernumerous fields will be deleted!");
}

QString unsupportedDesignMessage()
{
    return QStringLiteral("Currently not supported: ") + pageDesignName(kPageDesignUndefined);
}

int fieldCountOfPage(const TDesignCommandPage& page)
{
    // A fixed design's count comes from the design itself, whatever the record shows.
    if (page.design != kPageDesignFreeform)
        return getFieldNumberByPageDesign(page.design);
    int shown = 0;
    for (const TDesignCommandField& field : page.fields)
        shown += field.shown ? 1 : 0;
    return shown;
}

bool checkIfFieldsEmptyOnPageBeginningWith(const TDesignCommandPage& page, int first, int last)
{
    // The range starts at 1 at least and stops at last or the record's end. Numbers beyond the
    // record count as empty, and an empty range gives true.
    for (int k = std::max(first, 1); k <= last && k <= page.fields.size(); ++k) {
        if (!page.fields[k - 1].empty)
            return false;
    }
    return true;
}

bool checkIfEnoughEmptyFieldsAndDeleteThem(TDesignCommandPage& page, int wanted, TUserTalk& talk,
                                           TDesignSwitchResult& result)
{
    int filled = 0;
    for (const TDesignCommandField& field : page.fields)
        filled += (field.shown && !field.empty) ? 1 : 0;
    // If there are more filled fields than room, nothing is changed and nothing is recorded.
    if (filled > wanted)
        return false;
    for (int k = 1; k <= page.fields.size(); ++k) {
        TDesignCommandField& field = page.fields[k - 1];
        // Only shown empty fields are hidden, recorded by their numbers before any renumbering.
        if (field.shown && field.empty) {
            field.shown = false;
            result.emptiedFields.append(k);
        }
    }
    bringAllTextFieldsInTheRightSequence(page, talk, result.swaps);
    return true;
}

void bringAllTextFieldsInTheRightSequence(TDesignCommandPage& page, TUserTalk& talk, QList<TFieldSwap>& swaps)
{
    compactShownFields(page, swaps);
    orderShownFields(page, talk, swaps);
}

void applyPageDesignToRecord(TDesignCommandPage& page, int design)
{
    page.design = design;
    if (design == kPageDesignFreeform)
        return;  // a freeform page shows what its slots say; nothing to decide here
    const int count = getFieldNumberByPageDesign(design);
    // Default entries, not shown and empty, are added until the record holds count entries; they
    // stand for fields the layout will create.
    while (page.fields.size() < count)
        page.fields.append(TDesignCommandField{});
    // The first count fields are shown and the rest hidden, with their content kept.
    for (int k = 1; k <= page.fields.size(); ++k)
        page.fields[k - 1].shown = k <= count;
}

TDesignSwitchResult switchPageDesign(TDesignCommandPage& page, int newDesign, TUserTalk& talk)
{
    TDesignSwitchResult result;
    // The same design gives the Unchanged outcome with no swaps or emptied fields.
    if (newDesign == page.design)
        return result;
    // Checked before anything is tidied away: a refused design must leave the page exactly as it was.
    if (newDesign == kPageDesignUndefined) {
        talk.showError(unsupportedDesignMessage());
        result.outcome = TDesignSwitchOutcome::Unsupported;
        return result;
    }
    const int count = fieldCountOfPage(page);
    const int wanted = getFieldNumberByPageDesign(newDesign);
    bool apply = true;
    // The user is asked only if the new design has fewer fields, fields wanted+1..count are not
    // all empty, and dropping empty fields still leaves too many filled. For example, with 4 shown
    // fields, 2 wanted, and only fields 3 and 4 filled, fields 1 and 2 are hidden, then 3 and 4
    // move to 1 and 2, with no question asked. A third filled field would bring the question
    // instead.
    if (wanted < count && !checkIfFieldsEmptyOnPageBeginningWith(page, wanted + 1, count)
        && !checkIfEnoughEmptyFieldsAndDeleteThem(page, wanted, talk, result))
        apply = talk.askYesNo(fewerFieldsQuestion());
    if (!apply) {
        result.outcome = TDesignSwitchOutcome::Declined;
        return result;
    }
    applyPageDesignToRecord(page, newDesign);
    result.outcome = TDesignSwitchOutcome::Applied;
    return result;
}
