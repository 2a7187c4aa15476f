#include "commands/ElementCommands.h"

#include "commands/CommandTable.h"
#include "pages/EditCommands.h"
#include "pages/PageElements.h"
#include "pages/TextFormat.h"

#include <QLineEdit>
#include <QTextEdit>

namespace {

QKeySequence key(QKeyCombination combination)
{
    return QKeySequence(combination);
}

}  // namespace

void addElementCommands(TCommandTable& table, TEditCommands& edit, std::function<void()> afterEdit)
{
    // Changing formats, the rows end a pause on a search hit; pasting as
    // text and Ctrl+I are the window's, as far as the search is concerned.
    const auto edits = [afterEdit](std::function<void()> command) {
        return [afterEdit, command = std::move(command)]() {
            command();
            if (afterEdit)
                afterEdit();
        };
    };
    const auto element = [&table]() -> QWidget* {
        QWidget* target = table.keyTarget();
        if (!target || (!qobject_cast<QTextEdit*>(target) && !qobject_cast<QLineEdit*>(target)))
            return nullptr;
        return TPageElements::getPageNumberOfFolivoElement(target) > 0 ? target : nullptr;
    };
    const auto inElement = [element]() { return element() != nullptr; };
    const auto field = [element]() -> QWidget* { return qobject_cast<QTextEdit*>(element()); };
    using TStyle = TextFormat::TStyle;
    const auto style = [&edit, field, edits](TStyle chosen) {
        return edits([&edit, field, chosen]() { edit.toggleStyle(field(), chosen); });
    };

    table.add({"keyBold", "&Bold", {key(Qt::CTRL | Qt::Key_B), key(Qt::CTRL | Qt::Key_F)}, true, inElement, {},
               style(TStyle::Bold), {}, {}});
    table.add({"keyItalic", "&Italic", {key(Qt::CTRL | Qt::Key_K), key(Qt::ALT | Qt::Key_I)}, true, inElement, {},
               style(TStyle::Italic), {}, {}});
    table.add({"keyUnderline", "&Underline", {key(Qt::CTRL | Qt::Key_U)}, true, inElement, {},
               style(TStyle::Underline), {}, {}});
    table.add({"keyStrike", "&Strike", {key(Qt::CTRL | Qt::Key_D)}, true, inElement, {}, style(TStyle::Strike), {},
               {}});
    table.add({"keyLeft", "&Left justified", {key(Qt::CTRL | Qt::Key_L)}, true, inElement, {},
               edits([&edit, field]() { edit.alignLeft(field()); }), {}, {}});
    table.add({"keyIndent", "&Indent", {key(Qt::CTRL | Qt::Key_Tab)}, true, inElement, {},
               edits([&edit, field]() { edit.indent(field()); }), {}, {}});
    table.add({"keyUnindent", "U&n-Indent", {key(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab)}, true, inElement, {},
               edits([&edit, field]() { edit.unindent(field()); }), {}, {}});
    table.add({"keyBullets", "Bu&llets", {key(Qt::CTRL | Qt::SHIFT | Qt::Key_L)}, true, inElement, {},
               edits([&edit, field]() { edit.toggleBullets(field()); }), {}, {}});
    table.add({"keyFontBigger", "&Font bigger", {key(Qt::CTRL | Qt::Key_Plus)}, true, inElement, {},
               edits([&edit, field]() { edit.changeFontSize(field(), 1); }), {}, {}});
    table.add({"keyFontSmaller", "Font s&maller", {key(Qt::CTRL | Qt::Key_Minus)}, true, inElement, {},
               edits([&edit, field]() { edit.changeFontSize(field(), -1); }), {}, {}});
    table.add({"keyRestoreStandard", "&Restore Standard", {key(Qt::CTRL | Qt::Key_N)}, true, inElement, {},
               edits([&edit, element]() { edit.restoreStandard(element()); }), {}, {}});
    table.add({"keyPasteTextOnly", "Paste (&Text only)", {key(Qt::CTRL | Qt::SHIFT | Qt::Key_V)}, true, inElement,
               {}, [&edit, element]() { edit.pasteTextOnly(element()); }, {}, {}});
    // Ctrl+I would type a Tab into a field; the key is taken and does nothing.
    table.add({"keyNoTab", "", {key(Qt::CTRL | Qt::Key_I)}, false, inElement, {}, []() {}, {}, {}});
}
