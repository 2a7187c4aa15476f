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

QList<QAction*> addElementCommands(TCommandTable& table, TEditCommands& edit)
{
    const auto element = [&table]() -> QWidget* {
        QWidget* target = table.keyTarget();
        if (!target || (!qobject_cast<QTextEdit*>(target) && !qobject_cast<QLineEdit*>(target)))
            return nullptr;
        return TPageElements::getPageNumberOfFolivoElement(target) > 0 ? target : nullptr;
    };
    const auto inElement = [element]() { return element() != nullptr; };
    const auto field = [element]() -> QWidget* { return qobject_cast<QTextEdit*>(element()); };
    using TStyle = TextFormat::TStyle;
    const auto style = [&edit, field](TStyle chosen) {
        return [&edit, field, chosen]() { edit.toggleStyle(field(), chosen); };
    };

    // Pasting as text and Ctrl+I are the window's, as far as the search is concerned.
    QList<QAction*> edits;
    edits << table.add({"keyBold", "&Bold", {key(Qt::CTRL | Qt::Key_B), key(Qt::CTRL | Qt::Key_F)}, true, inElement, {},
               style(TStyle::Bold), {}, {}});
    edits << table.add({"keyItalic", "&Italic", {key(Qt::CTRL | Qt::Key_K), key(Qt::ALT | Qt::Key_I)}, true, inElement, {},
               style(TStyle::Italic), {}, {}});
    edits << table.add({"keyUnderline", "&Underline", {key(Qt::CTRL | Qt::Key_U)}, true, inElement, {},
               style(TStyle::Underline), {}, {}});
    edits << table.add({"keyStrike", "&Strike", {key(Qt::CTRL | Qt::Key_D)}, true, inElement, {}, style(TStyle::Strike), {},
               {}});
    edits << table.add({"keyLeft", "&Left justified", {key(Qt::CTRL | Qt::Key_L)}, true, inElement, {},
               [&edit, field]() { edit.alignLeft(field()); }, {}, {}});
    edits << table.add({"keyIndent", "&Indent", {key(Qt::CTRL | Qt::Key_Tab)}, true, inElement, {},
               [&edit, field]() { edit.indent(field()); }, {}, {}});
    edits << table.add({"keyUnindent", "U&n-Indent", {key(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab)}, true, inElement, {},
               [&edit, field]() { edit.unindent(field()); }, {}, {}});
    edits << table.add({"keyBullets", "Bu&llets", {key(Qt::CTRL | Qt::SHIFT | Qt::Key_L)}, true, inElement, {},
               [&edit, field]() { edit.toggleBullets(field()); }, {}, {}});
    edits << table.add({"keyFontBigger", "&Font bigger", {key(Qt::CTRL | Qt::Key_Plus)}, true, inElement, {},
               [&edit, field]() { edit.changeFontSize(field(), 1); }, {}, {}});
    edits << table.add({"keyFontSmaller", "Font s&maller", {key(Qt::CTRL | Qt::Key_Minus)}, true, inElement, {},
               [&edit, field]() { edit.changeFontSize(field(), -1); }, {}, {}});
    edits << table.add({"keyRestoreStandard", "&Restore Standard", {key(Qt::CTRL | Qt::Key_N)}, true, inElement, {},
               [&edit, element]() { edit.restoreStandard(element()); }, {}, {}});
    table.add({"keyPasteTextOnly", "Paste (&Text only)", {key(Qt::CTRL | Qt::SHIFT | Qt::Key_V)}, true, inElement,
               {}, [&edit, element]() { edit.pasteTextOnly(element()); }, {}, {}});
    // Ctrl+I would type a Tab into a field; the key is taken and does nothing.
    table.add({"keyNoTab", "", {key(Qt::CTRL | Qt::Key_I)}, false, inElement, {}, []() {}, {}, {}});
    return edits;
}
