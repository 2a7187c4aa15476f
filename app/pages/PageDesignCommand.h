#pragma once

#include <QList>
#include <QPoint>
#include <QString>

class TUserTalk;

// What the page design command decides when a page gets another design: which
// empty fields give way, how the remaining ones are renumbered and whether the
// user must agree to losing fields. It works on a plain record of the page so
// that the decisions are testable without widgets; the page widgets replay the
// result (hide and empty the listed fields, then the swaps, then the layout).

struct TDesignCommandField
{
    bool shown = false;
    // Neither the field nor its description line (when shown) holds anything.
    bool empty = true;
    // Top-left on the page before the switch; kept fields are renumbered in reading order.
    QPoint position;
    // Which field's content this is. Renumbering swaps whole entries, so this
    // follows the content; the command itself never reads it.
    int origin = 0;
};

struct TDesignCommandPage
{
    int design = 0;
    // Index 0 is field 1: every field of the page that exists, shown or not.
    QList<TDesignCommandField> fields;
};

// Field numbers (from 1) whose controls trade names, and with them their numbers.
struct TFieldSwap
{
    int first = 0;
    int second = 0;
    bool operator==(const TFieldSwap&) const = default;
};

enum class TDesignSwitchOutcome {
    Unchanged,    // the picker gave back the page's own design
    Unsupported,  // no design was chosen (id 0): reported, page untouched
    Declined,     // the user kept the filled fields the new design has no room for
    Applied,
};

struct TDesignSwitchResult
{
    TDesignSwitchOutcome outcome = TDesignSwitchOutcome::Unchanged;
    // Fields hidden and emptied to make room, numbered as before the swaps.
    QList<int> emptiedFields;
    QList<TFieldSwap> swaps;
};

QString fewerFieldsQuestion();
QString unsupportedDesignMessage();

// The fields the page's design shows; a freeform page counts its shown fields.
int fieldCountOfPage(const TDesignCommandPage& page);

// True when every field first..last that exists is empty.
bool checkIfFieldsEmptyOnPageBeginningWith(const TDesignCommandPage& page, int first, int last);

// With at most `wanted` filled fields: hides the empty ones and renumbers the
// rest densely; else changes nothing and returns false.
bool checkIfEnoughEmptyFieldsAndDeleteThem(TDesignCommandPage& page, int wanted, TUserTalk& talk,
                                           TDesignSwitchResult& result);

// Shown fields first, numbered by reading order (top, then left).
void bringAllTextFieldsInTheRightSequence(TDesignCommandPage& page, TUserTalk& talk, QList<TFieldSwap>& swaps);

// The shown state a layout with the design leaves: a fixed design shows its
// fields (creating missing ones) and hides the rest without emptying them.
void applyPageDesignToRecord(TDesignCommandPage& page, int design);

TDesignSwitchResult switchPageDesign(TDesignCommandPage& page, int newDesign, TUserTalk& talk);
