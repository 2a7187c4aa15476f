/*
 * Registers the page elements' editing keys in the command table and hands back the actions of the
 * ones that modify an element. Every command shares one availability test: the table's key target
 * must be a QTextEdit or QLineEdit that TPageElements places on a page numbered above zero.
 * Character and paragraph commands receive only the QTextEdit form of that target. Clipboard, undo
 * and restore commands receive the widget whatever its kind.
 */
#include "commands/ElementCommands.h"

#include "commands/CommandTable.h"
#include "pages/EditCommands.h"
#include "pages/ElementKeys.h"
#include "pages/PageElements.h"
#include "pages/TextFormat.h"

#include <QLineEdit>
#include <QTextEdit>

QList<QAction*> addElementCommands(TCommandTable& table, TEditCommands& edit)
{
    // Re-evaluated on each call, so the answer follows whatever widget the table targets at that
    // moment; a widget of another class, or one whose page number is zero or below, yields null.
    const auto element = [&table]() -> QWidget* {
        QWidget* target = table.keyTarget();
        if (!target || (!qobject_cast<QTextEdit*>(target) && !qobject_cast<QLineEdit*>(target)))
            return nullptr;
        return TPageElements::getPageNumberOfFolivoElement(target) > 0 ? target : nullptr;
    };
    const auto inElement = [element]() { return element() != nullptr; };
    // qobject_cast gives null for a QLineEdit, so a title or description line passes a null field
    // to the character and paragraph operations.
    const auto field = [element]() -> QWidget* { return qobject_cast<QTextEdit*>(element()); };
    using TStyle = TextFormat::TStyle;
    // Builds one action per style; the inner lambda holds edit by reference, so the TEditCommands
    // object must outlive the table's commands, as table itself must for element.
    const auto style = [&edit, field](TStyle chosen) {
        return [&edit, field, chosen]() { edit.toggleStyle(field(), chosen); };
    };

    // Pasting as text and Ctrl+I are the window's, as far as the search is concerned.
    QList<QAction*> edits;
    edits << table.add({"keyBold", "&Bold", ElementKeys::keysOf("keyBold"), true, inElement, {},
               style(TStyle::Bold), {}, {}});
    edits << table.add({"keyItalic", "&Italic", ElementKeys::keysOf("keyItalic"), true, inElement, {},
               style(TStyle::Italic), {}, {}});
    edits << table.add({"keyUnderline", "&Underline", ElementKeys::keysOf("keyUnderline"), true, inElement, {},
               style(TStyle::Underline), {}, {}});
    edits << table.add({"keyStrike", "&Strike", ElementKeys::keysOf("keyStrike"), true, inElement, {}, style(TStyle::Strike), {},
               {}});
    edits << table.add({"keyLeft", "&Left justified", ElementKeys::keysOf("keyLeft"), true, inElement, {},
               [&edit, field]() { edit.alignLeft(field()); }, {}, {}});
    edits << table.add({"keyIndent", "&Indent", ElementKeys::keysOf("keyIndent"), true, inElement, {},
               [&edit, field]() { edit.indent(field()); }, {}, {}});
    edits << table.add({"keyUnindent", "U&n-Indent", ElementKeys::keysOf("keyUnindent"), true, inElement, {},
               [&edit, field]() { edit.unindent(field()); }, {}, {}});
    edits << table.add({"keyBullets", "Bu&llets", ElementKeys::keysOf("keyBullets"), true, inElement, {},
               [&edit, field]() { edit.toggleBullets(field()); }, {}, {}});
    edits << table.add({"keyFontBigger", "&Font bigger", ElementKeys::keysOf("keyFontBigger"), true, inElement, {},
               [&edit, field]() { edit.changeFontSize(field(), 1); }, {}, {}});
    edits << table.add({"keyFontSmaller", "Font s&maller", ElementKeys::keysOf("keyFontSmaller"), true, inElement, {},
               [&edit, field]() { edit.changeFontSize(field(), -1); }, {}, {}});
    // Restore Standard, like the clipboard and undo commands, takes element() rather than field(),
    // so it reaches line edits too.
    edits << table.add({"keyRestoreStandard", "&Restore Standard", ElementKeys::keysOf("keyRestoreStandard"), true, inElement, {},
               [&edit, element]() { edit.restoreStandard(element()); }, {}, {}});
    // Registered without joining edits, as are Copy, Select All and keyNoTab, so callers of the
    // returned list never see them.
    table.add({"keyPasteTextOnly", "Paste (&Text only)", ElementKeys::keysOf("keyPasteTextOnly"), true, inElement,
               {}, [&edit, element]() { edit.pasteTextOnly(element()); }, {}, {}});
    edits << table.add({"keyUndo", "&Undo", ElementKeys::keysOf("keyUndo"), true, inElement, {},
                        [&edit, element]() { edit.undo(element()); }, {}, {}});
    edits << table.add({"keyCut", "&Cut", ElementKeys::keysOf("keyCut"), true, inElement, {},
                        [&edit, element]() { edit.cut(element()); }, {}, {}});
    table.add({"keyCopy", "C&opy", ElementKeys::keysOf("keyCopy"), true, inElement, {},
               [&edit, element]() { edit.copy(element()); }, {}, {}});
    edits << table.add({"keyPaste", "&Paste", ElementKeys::keysOf("keyPaste"), true, inElement, {},
                        [&edit, element]() { edit.paste(element()); }, {}, {}});
    table.add({"keySelectAll", "Select &All", ElementKeys::keysOf("keySelectAll"), true, inElement, {},
               [&edit, element]() { edit.selectAll(element()); }, {}, {}});
    // Ctrl+I would type a Tab into a field; the key is taken and does nothing.
    table.add({"keyNoTab", "", ElementKeys::keysOf("keyNoTab"), false, inElement, {}, []() {}, {}, {}});
    // Holds fourteen actions: the eleven from Bold to Restore Standard, plus Undo, Cut and Paste.
    return edits;
}
