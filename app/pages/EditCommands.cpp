/*
 * Carries out the editing commands of page elements, both rich-text fields (QTextEdit) and
 * single-line edits (QLineEdit), and builds their context menu. Every element that TPageElements
 * announces after construction gets this object as event filter plus a custom context menu; text
 * fields also get a watch on protected text. Formatting commands run through onCursor, which
 * copies the field's cursor, lets a TextFormat, TextCommands or FieldPictures helper change it
 * with the locker callback, and writes it back. The copy-format state m_captured is armed by
 * copyFormatClick and spent by the next mouse release on a field's viewport. The context menu's
 * entries are enabled and shown according to editMenuState, which gets a snapshot of the element,
 * the clipboard and the hooks.
 */
#include "pages/EditCommands.h"
#include "pages/ElementKeys.h"

#include "AppMessages.h"
#include "pages/EditMenuState.h"
#include "pages/FieldPictures.h"
#include "pages/TextCommands.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextList>
#include <QToolButton>
#include <QWidgetAction>

#include <algorithm>
#include <cmath>

namespace {

// Null for any widget that is not a QTextEdit, and for a null pointer, so callers can pass any
// element.
QTextEdit* asField(QWidget* element)
{
    return qobject_cast<QTextEdit*>(element);
}

QLineEdit* asLine(QWidget* element)
{
    return qobject_cast<QLineEdit*>(element);
}

// Null and hidden elements fail this test, and every command that checks it then does nothing.
bool usable(const QWidget* element)
{
    return element && !element->isHidden();
}

// Strips mnemonic ampersands, spaces and parentheses from the caption; for example prefix
// "mnuBackground" and caption "&None (White)" give "mnuBackgroundNoneWhite".
QString entryName(const char* prefix, const char* caption)
{
    QString name = QString::fromLatin1(caption);
    name.remove(u'&');
    name.remove(u' ');
    name.remove(u'(');
    name.remove(u')');
    return QString::fromLatin1(prefix) + name;
}

// A 14 by 14 pixmap filled with the colour, with a gray outline along its edge, used as the
// entry's icon.
QIcon swatch(const QColor& color)
{
    QPixmap pixmap(14, 14);
    pixmap.fill(color);
    QPainter painter(&pixmap);
    painter.setPen(Qt::gray);
    painter.drawRect(0, 0, 13, 13);
    return QIcon(pixmap);
}

// A colour submenu in two columns: one button per entry, each standing for
// its action, with separators after the given entries.
void fillColorMenu(QMenu* menu, const std::vector<TNamedColor>& colors, int secondColumn,
                   const std::vector<int>& separatorsAfter, const char* prefix,
                   const std::function<void(const QColor&)>& apply, QMenu* topMenu)
{
    // The whole grid sits in one QWidgetAction, so the menu shows buttons instead of ordinary
    // entries; the grid and the actions are owned by the menu.
    auto* grid = new QWidget(menu);
    auto* layout = new QGridLayout(grid);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);
    // Column 0 takes entries from 0 up to secondColumn, column 1 the rest; with the 14 font
    // colours and secondColumn 7, entries 0 to 6 go left and 7 to 13 right.
    for (int column = 0; column < 2; ++column) {
        const int first = column == 0 ? 0 : secondColumn;
        const int last = column == 0 ? secondColumn : int(colors.size());
        int row = 0;
        for (int index = first; index < last; ++index) {
            const TNamedColor& entry = colors[size_t(index)];
            auto* action = new QAction(swatch(QColor(entry.rgb)), QString::fromLatin1(entry.caption), menu);
            action->setObjectName(entryName(prefix, entry.caption));
            action->setData(QColor(entry.rgb));
            const QColor color(entry.rgb);
            // The colour is captured by value; the top menu, when given, is closed before apply
            // runs, so choosing a swatch dismisses the whole popup.
            QObject::connect(action, &QAction::triggered, menu, [apply, color, topMenu]() {
                if (topMenu)
                    topMenu->close();
                apply(color);
            });
            auto* button = new QToolButton(grid);
            button->setDefaultAction(action);
            button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            button->setAutoRaise(true);
            button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            layout->addWidget(button, row++, column);
            // A separator row goes below the entry whose index is listed; the row counter advances
            // for it too, so the following buttons move down one row.
            if (std::find(separatorsAfter.begin(), separatorsAfter.end(), index) != separatorsAfter.end()) {
                auto* line = new QFrame(grid);
                line->setFrameShape(QFrame::HLine);
                line->setFrameShadow(QFrame::Sunken);
                layout->addWidget(line, row++, column);
            }
        }
    }
    auto* holder = new QWidgetAction(menu);
    holder->setDefaultWidget(grid);
    menu->addAction(holder);
}

}  // namespace

// Built once on first use; the 14 captions carry the mnemonics that entryName strips for object
// names.
const std::vector<TNamedColor>& fontColors()
{
    static const std::vector<TNamedColor> colors = {
        {"&Red", 0xFF0000},   {"&Blue", 0x0000FF},       {"&Lime", 0x00FF00},  {"&Yellow", 0xFFFF00},
        {"&Pink", 0xFF00FF},  {"&Silver", 0xC0C0C0},     {"Bla&ck", 0x000000}, {"&Dark Red", 0x800000},
        {"Dark Bl&ue", 0x000080}, {"&Green", 0x008000},  {"&Aqua", 0x00FFFF},  {"&Purple", 0x800080},
        {"Gr&ay", 0x808080},  {"&White", 0xFFFFFF},
    };
    return colors;
}

// 16 entries, which the context menu splits eight per column.
const std::vector<TNamedColor>& backgroundColors()
{
    static const std::vector<TNamedColor> colors = {
        {"&None (White)", 0xFFFFFF}, {"Light Re&d", 0xFFE0E0},    {"L&ight Green", 0xDFFFDF},
        {"Light Bl&ue", 0xC9E3FD},   {"Light Yello&w", 0xFFFFD3}, {"Light Oran&ge", 0xFFE3BC},
        {"&Light Purple", 0xE5CCFD}, {"Light A&qua", 0xC8FFF9},   {"Silver", 0xE8E8E8},
        {"&Red", 0xFE7070},          {"&Green", 0x70FE70},        {"&Blue", 0x99CCFF},
        {"&Yellow", 0xFFFF66},       {"&Orange", 0xFDA424},       {"&Purple", 0xCEA0FC},
        {"&Aqua", 0x78F4E7},
    };
    return colors;
}

// Only elements created after construction pass through attachElement.
TEditCommands::TEditCommands(TPageElements& elements, QObject* parent) : QObject(parent), m_elements(elements)
{
    connect(&m_elements, &TPageElements::elementCreated, this, &TEditCommands::attachElement);
}

void TEditCommands::attachElement(QWidget* element)
{
    // Text fields also filter their viewport, because mouse releases arrive there; eventFilter
    // relies on that to apply a copied format.
    element->installEventFilter(this);
    element->setContextMenuPolicy(Qt::CustomContextMenu);
    // The request position is local to the element, so it is mapped to global coordinates for the
    // popup.
    connect(element, &QWidget::customContextMenuRequested, this, [this, element](const QPoint& at) {
        showContextMenu(element, element->mapToGlobal(at));
    });
    if (QTextEdit* field = asField(element)) {
        field->viewport()->installEventFilter(this);
        watchProtectedText(field);
    }
}

void TEditCommands::watchProtectedText(QTextEdit* field)
{
    connect(field->document(), &QTextDocument::contentsChange, this,
            [this, field](int position, int removed, int added) {
                // Changes made while the page loads, or by the clearing itself, are ignored, as
                // are changes that do not reach protected text.
                if (m_elements.isLoading() || m_clearingProtection ||
                    !TextFormat::changeTouchesProtectedText(field->document(), position, removed, added))
                    return;
                // Not while the document is still reporting the change.
                QMetaObject::invokeMethod(
                    this,
                    [this, field]() {
                        // The flag makes the contentsChange signals caused by clearProtection
                        // return early, so clearing cannot schedule itself again; the selection is
                        // then dropped from the field.
                        m_clearingProtection = true;
                        TextFormat::clearProtection(field->document());
                        QTextCursor cursor = field->textCursor();
                        cursor.clearSelection();
                        field->setTextCursor(cursor);
                        m_clearingProtection = false;
                    },
                    Qt::QueuedConnection);
            });
}

bool TEditCommands::lock() const
{
    // Without a hook every change is allowed; otherwise the hook decides each time it is asked.
    return !m_hooks.lockActualCategory || m_hooks.lockActualCategory();
}

TLockCategory TEditCommands::locker() const
{
    // The returned callable holds this object, so helpers can ask lock() lazily; it must not be
    // kept beyond this object's life.
    return [this]() { return lock(); };
}

QLocale TEditCommands::locale() const
{
    return m_hooks.locale ? m_hooks.locale() : QLocale();
}

// An active text field wins even when hidden, which then yields null without falling back to the
// active line edit.
QWidget* TEditCommands::toolbarTarget() const
{
    if (QTextEdit* field = m_elements.activeTextField())
        return usable(field) ? field : nullptr;
    QLineEdit* line = m_elements.activeLineEdit();
    return usable(line) ? line : nullptr;
}

QTextEdit* TEditCommands::toolbarTextField() const
{
    return asField(toolbarTarget());
}

// The cursor is a copy, so it is set back after the command to show any new position or selection;
// line edits and hidden fields are skipped.
void TEditCommands::onCursor(QWidget* element, const std::function<void(QTextCursor&)>& command)
{
    QTextEdit* field = asField(element);
    if (!usable(field))
        return;
    QTextCursor cursor = field->textCursor();
    command(cursor);
    field->setTextCursor(cursor);
}

void TEditCommands::toggleStyle(QWidget* element, TextFormat::TStyle style)
{
    // Like the other formatting wrappers, it passes the locker so the helper itself decides
    // whether the change is allowed.
    onCursor(element, [this, style](QTextCursor& c) { TextFormat::toggleStyle(c, style, locker()); });
}

void TEditCommands::alignLeft(QWidget* element)
{
    onCursor(element, [this](QTextCursor& c) { TextFormat::alignLeft(c, locker()); });
}

void TEditCommands::alignCenter(QWidget* element)
{
    onCursor(element, [this](QTextCursor& c) { TextFormat::alignCenter(c, locker()); });
}

void TEditCommands::indent(QWidget* element)
{
    onCursor(element, [this](QTextCursor& c) { TextFormat::indent(c, locker()); });
}

void TEditCommands::unindent(QWidget* element)
{
    onCursor(element, [this](QTextCursor& c) { TextFormat::unindent(c, locker()); });
}

void TEditCommands::toggleBullets(QWidget* element)
{
    onCursor(element, [this](QTextCursor& c) { TextFormat::toggleBullets(c, locker()); });
}

void TEditCommands::changeFontSize(QWidget* element, int deltaPoints)
{
    onCursor(element, [this, deltaPoints](QTextCursor& c) { TextFormat::changeFontSize(c, deltaPoints, locker()); });
}

// The family comes from the userFontMain hook, else from the document's default font; the point
// size is copied only when the default font reports a positive size, otherwise TStandardFormat's
// own default stays. A null field is allowed.
TStandardFormat TEditCommands::standardFormat(const QTextEdit* field) const
{
    TStandardFormat standard;
    standard.family = m_hooks.userFontMain ? m_hooks.userFontMain() : QString();
    if (standard.family.isEmpty() && field)
        standard.family = field->document()->defaultFont().family();
    if (field && field->document()->defaultFont().pointSizeF() > 0)
        standard.pointSize = field->document()->defaultFont().pointSizeF();
    return standard;
}

void TEditCommands::NormalizeText(QTextEdit* field)
{
    const TStandardFormat standard = standardFormat(field);
    onCursor(field, [this, &standard](QTextCursor& c) { TextFormat::NormalizeText(c, standard, locker()); });
}

// Non-text elements only get their colour reset to black, which setFontColor applies to usable
// line edits when lock() allows.
void TEditCommands::restoreStandard(QWidget* element)
{
    if (QTextEdit* field = asField(element)) {
        NormalizeText(field);
        return;
    }
    setFontColor(element, Qt::black, true);
}

void TEditCommands::undo(QWidget* element)
{
    // The clipboard and undo commands try the text field first, then the line edit; any other or
    // hidden widget is ignored.
    if (QTextEdit* field = asField(element); usable(field))
        field->undo();
    else if (QLineEdit* line = asLine(element); usable(line))
        line->undo();
}

void TEditCommands::redo(QWidget* element)
{
    if (QTextEdit* field = asField(element); usable(field))
        field->redo();
    else if (QLineEdit* line = asLine(element); usable(line))
        line->redo();
}

void TEditCommands::cut(QWidget* element)
{
    if (QTextEdit* field = asField(element); usable(field))
        field->cut();
    else if (QLineEdit* line = asLine(element); usable(line))
        line->cut();
}

void TEditCommands::copy(QWidget* element)
{
    if (QTextEdit* field = asField(element); usable(field))
        field->copy();
    else if (QLineEdit* line = asLine(element); usable(line))
        line->copy();
}

void TEditCommands::paste(QWidget* element)
{
    if (QTextEdit* field = asField(element); usable(field))
        field->paste();
    else if (QLineEdit* line = asLine(element); usable(line))
        line->paste();
}

void TEditCommands::deleteSelection(QWidget* element)
{
    if (QTextEdit* field = asField(element); usable(field))
        field->textCursor().removeSelectedText();
    else if (QLineEdit* line = asLine(element); usable(line))
        line->del();
}

void TEditCommands::selectAll(QWidget* element)
{
    if (QTextEdit* field = asField(element); usable(field))
        field->selectAll();
    else if (QLineEdit* line = asLine(element); usable(line))
        line->selectAll();
}

void TEditCommands::pasteTextOnly(QWidget* element)
{
    try {
        // A line edit only holds plain text, so it pastes normally, but only when lock() allows.
        if (QLineEdit* line = asLine(element); usable(line)) {
            if (lock())
                line->paste();
            return;
        }
        QTextEdit* field = asField(element);
        if (!usable(field))
            return;
        // Rich fields get the clipboard's plain text, inserted with the standard format.
        const QString text = TextCommands::plainTextOf(QApplication::clipboard()->mimeData());
        const TStandardFormat standard = standardFormat(field);
        onCursor(field, [this, &text, &standard](QTextCursor& c) {
            TextCommands::pasteTextOnly(c, text, standard, locker());
        });
    } catch (...) {
        // Any exception from the paste ends here as an error message instead of leaving the slot.
        AppMessages::showError(QStringLiteral("Exception in tbnPasteTextOnlyClick"));
    }
}

void TEditCommands::sortRichEdit(QTextEdit* field)
{
    if (!usable(field))
        return;
    QTextCursor cursor = field->textCursor();
    const TextCommands::TSortResult result =
        TextCommands::sortRichEdit(cursor, locale(), standardFormat(field), locker());
    // When the selection holds an object the sort is refused with a message, and the cursor is not
    // written back.
    if (result == TextCommands::TSortResult::HoldsObject) {
        AppMessages::showInformation(TextCommands::sortObjectRefusedText());
        return;
    }
    field->setTextCursor(cursor);
}

QString TEditCommands::insertedDateText() const
{
    // Without a calendarDate hook today's date is used; the text follows locale().
    const QDate date = m_hooks.calendarDate ? m_hooks.calendarDate() : QDate::currentDate();
    return TextCommands::formatInsertedDate(date, locale());
}

void TEditCommands::insertDate(QWidget* element)
{
    // No usability check here; both callees make it.
    if (QTextEdit* field = asField(element))
        InsertDateInRich(field);
    else if (QLineEdit* line = asLine(element))
        InsertDateInEdit(line);
}

QTextEdit* TEditCommands::calendarDateTarget(int page) const
{
    QTextEdit* active = m_elements.activeTextField();
    // The active field is used only when it lies on the requested page, and then only if visible,
    // without fallback; otherwise the page's last visible text field is taken, which may be null.
    if (active && TPageElements::getPageNumberOfFolivoElement(active) == page)
        return usable(active) ? active : nullptr;
    return m_elements.getLastVisibleTextField(page);
}

void TEditCommands::insertCalendarDate(int page)
{
    if (QTextEdit* field = calendarDateTarget(page))
        InsertDateInRich(field);
}

void TEditCommands::InsertDateInRich(QTextEdit* field)
{
    if (!usable(field))
        return;
    // Focus is taken only when the window is shown.
    if (field->window()->isVisible())
        field->setFocus();
    const QString text = insertedDateText();
    onCursor(field, [this, &text](QTextCursor& c) { TextCommands::InsertDateInRich(c, text, locker()); });
}

void TEditCommands::InsertDateInEdit(QLineEdit* edit)
{
    if (usable(edit))
        TextCommands::InsertDateInEdit(edit, insertedDateText(), locker());
}

void TEditCommands::insertPicture(QTextEdit* field)
{
    if (!usable(field))
        return;
    // Picture insertion reports itself disabled while the file chooser is open and enabled again
    // afterwards, whether or not a file was chosen.
    Q_EMIT insertPictureEnabledChanged(false);
    const QString folder = m_hooks.dataFolder ? m_hooks.dataFolder() : QString();
    // A choosePictureFile hook replaces the file dialog; both start in the data folder from the
    // dataFolder hook, or an empty folder without it.
    const QString fileName =
        m_hooks.choosePictureFile
            ? m_hooks.choosePictureFile(field->window(), folder)
            : QFileDialog::getOpenFileName(field->window(), QString(), folder, FieldPictures::pictureFileFilter(),
                                           nullptr, QFileDialog::HideNameFilterDetails);
    if (!fileName.isEmpty())
        insertPictureFile(field, fileName);
    Q_EMIT insertPictureEnabledChanged(true);
}

void TEditCommands::insertPictureFile(QTextEdit* field, const QString& fileName)
{
    if (!usable(field))
        return;
    QFile file(fileName);
    std::optional<FieldPictures::TPicture> picture;
    if (file.open(QIODevice::ReadOnly))
        picture = FieldPictures::readPicture(file.readAll());
    // A file that cannot be opened and data readPicture rejects both end in the same error
    // message.
    if (!picture) {
        AppMessages::showError(FieldPictures::insertFailedText());
        return;
    }
    // The width the caret's paragraph leaves beside its margins, indents and bullet.
    const QTextCursor caret = field->textCursor();
    const QTextBlockFormat paragraph = caret.blockFormat();
    const double indentWidth = field->document()->indentWidth();
    // Document margins on both sides plus 2, the paragraph margins, a positive first-line indent
    // and the indent levels; for example margin 4, no margins or first-line indent, indent 1 and
    // indent width 40 give 8 + 2 + 40 = 50, so a 400-pixel viewport leaves 350.
    double taken = 2 * field->document()->documentMargin() + 2 + paragraph.leftMargin() + paragraph.rightMargin() +
                   qMax(0.0, paragraph.textIndent()) + paragraph.indent() * indentWidth;
    if (const QTextList* list = caret.currentList())
        taken += list->format().indent() * indentWidth;
    const int width = field->viewport()->width() - int(std::ceil(taken));
    onCursor(field, [this, &picture, width](QTextCursor& c) {
        // A width of 32 or less is passed as 0.
        FieldPictures::insertPicture(c, *picture, width > 32 ? width : 0, locker());
    });
}

void TEditCommands::resizePicture(QTextEdit* field, double factor)
{
    // The menu uses 1.25 for larger and 0.8 for smaller.
    onCursor(field, [this, factor](QTextCursor& c) { FieldPictures::resizePicture(c, factor, locker()); });
}

void TEditCommands::setFontColor(QWidget* element, const QColor& color, bool fromMenu)
{
    // Text fields colour through the helper, which applies the locker; only the line edit path
    // checks lock() here.
    if (QTextEdit* field = asField(element)) {
        onCursor(field, [this, &color](QTextCursor& c) { TextFormat::setFontColor(c, color, locker()); });
        return;
    }
    QLineEdit* line = asLine(element);
    if (!usable(line) || !lock())
        return;
    // A line edit has one text colour, so the palette colours the whole line, not just a
    // selection.
    QPalette palette = line->palette();
    palette.setColor(QPalette::Text, color);
    line->setPalette(palette);
    if (fromMenu)
        line->setCursorPosition(line->cursorPosition());
}

void TEditCommands::setBackgroundColor(QWidget* element, const QColor& color)
{
    // Works for both element kinds: the palette's Base colour is the whole background.
    if (!usable(element) || !lock())
        return;
    QPalette palette = element->palette();
    palette.setColor(QPalette::Base, color);
    element->setPalette(palette);
    if (QTextEdit* field = asField(element)) {
        // Text fields also have their text backgrounds cleared in the document, and their
        // selection is dropped.
        TextFormat::clearTextBackground(field->document());
        QTextCursor cursor = field->textCursor();
        cursor.clearSelection();
        field->setTextCursor(cursor);
    }
}

void TEditCommands::copyFormatClick()
{
    QTextEdit* field = m_elements.activeTextField();
    // Without a usable active text field the click disarms instead of capturing.
    if (!usable(field)) {
        disarmCopyFormat();
        return;
    }
    m_captured = TextFormat::captureFormat(field->textCursor());
    // Emits on every capture, even when already armed.
    Q_EMIT copyFormatArmedChanged(true);
}

void TEditCommands::disarmCopyFormat()
{
    // The signal fires only on a change from armed to disarmed.
    const bool wasArmed = m_captured.armed;
    m_captured.armed = false;
    if (wasArmed)
        Q_EMIT copyFormatArmedChanged(false);
}

void TEditCommands::applyCopiedFormat(QTextEdit* field)
{
    if (!m_captured.armed || !usable(field))
        return;
    // One capture serves one application: a copy is applied and the state disarmed right after.
    const TCapturedFormat captured = m_captured;
    onCursor(field, [this, &captured](QTextCursor& c) { TextFormat::applyCapturedFormat(c, captured, locker()); });
    disarmCopyFormat();
}

void TEditCommands::performWordWrap(bool wrap)
{
    m_elements.setWordWrap(wrap);
    // Within a page the loop stops at the first missing field number, so fields after a gap keep
    // their old wrap mode; every page is visited.
    for (int page = 1; page <= kMaxPagesPerCategory; ++page) {
        for (int number = 1; number <= kMaxFieldsPerPage; ++number) {
            QTextEdit* field = m_elements.textField(page, number);
            if (!field)
                break;
            field->setLineWrapMode(wrap ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
        }
    }
}

QMenu* TEditCommands::createContextMenu(QWidget* element, QWidget* parent)
{
    QTextEdit* field = asField(element);
    QLineEdit* line = asLine(element);
    // Widgets that are neither kind get no menu.
    if (!field && !line)
        return nullptr;
    TEditMenuInput input;
    input.kind = TPageElements::getTypeOfFolivoElement(element);
    if (field) {
        input.selection = field->textCursor().selectedText();
        input.canUndo = field->document()->isUndoAvailable();
        input.canRedo = field->document()->isRedoAvailable();
        input.pictureAtCaret = FieldPictures::pictureAt(field->textCursor()) >= 0;
    } else {
        input.selection = line->selectedText();
        input.canUndo = line->isUndoAvailable();
        input.canRedo = line->isRedoAvailable();
    }
    const QString clipboard = QApplication::clipboard()->text();
    input.clipboardHasText = !clipboard.isEmpty();
    input.categoryInClipboard = ClipboardContent::isFolivoCategoryText(clipboard);
    input.pageInClipboard = ClipboardContent::isFolivoPageText(clipboard);
    // Without a languageIndex hook the language index is 1.
    input.languageIndex = m_hooks.languageIndex ? m_hooks.languageIndex() : 1;
    input.dateText = insertedDateText();
    // All enabled and visible states below come from this one computation over the snapshot.
    const TEditMenuState state = editMenuState(input);

    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("pmnRichEdit"));
    // A fresh menu is built per request and frees itself when closed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Connections use the menu as context, so they end with the menu.
    const auto add = [menu](QMenu* into, const QString& text, const char* name, auto slot) {
        QAction* action = into->addAction(text);
        action->setObjectName(QString::fromLatin1(name));
        QObject::connect(action, &QAction::triggered, menu, slot);
        return action;
    };

    // Entries with keys show them from the element keys and name their command.
    const auto addKeyed = [add](QMenu* into, const char* text, const char* command, bool german, const char* name,
                                auto slot) {
        const QString commandName = QString::fromLatin1(command);
        QAction* action = add(into, ElementKeys::menuText(QString::fromUtf8(text), commandName, german), name, slot);
        action->setProperty("command", commandName);
        return action;
    };
    QMenu* format = menu->addMenu(QStringLiteral("Font &Format"));
    format->setObjectName(QStringLiteral("mnuFontFormat"));
    format->menuAction()->setVisible(state.fontFormatVisible);
    using TStyle = TextFormat::TStyle;
    // German captions also change the object names, for example mnuFett instead of mnuBold.
    if (state.germanStyles) {
        addKeyed(format, "&Fett", "keyBold", true, "mnuFett", [this, element]() { toggleStyle(element, TStyle::Bold); });
        addKeyed(format, "&Kursiv", "keyItalic", true, "mnuKursiv", [this, element]() { toggleStyle(element, TStyle::Italic); });
    } else {
        addKeyed(format, "&Bold", "keyBold", false, "mnuBold", [this, element]() { toggleStyle(element, TStyle::Bold); });
        addKeyed(format, "&Italic", "keyItalic", false, "mnuItalic", [this, element]() { toggleStyle(element, TStyle::Italic); });
    }
    addKeyed(format, "&Underline", "keyUnderline", false, "mnuUnderline", [this, element]() { toggleStyle(element, TStyle::Underline); });
    if (state.germanStyles)
        addKeyed(format, "&Durchgestrichen", "keyStrike", true, "mnuDurchgestrichen", [this, element]() { toggleStyle(element, TStyle::Strike); });
    else
        addKeyed(format, "&Strike", "keyStrike", false, "mnuStrike", [this, element]() { toggleStyle(element, TStyle::Strike); });
    format->addSeparator();
    addKeyed(format, "&Left justified", "keyLeft", false, "mnuLeft", [this, element]() { alignLeft(element); });
    add(format, QStringLiteral("C&enter"), "mnuCenter", [this, element]() { alignCenter(element); });
    addKeyed(format, "&Indent", "keyIndent", false, "mnuIndent", [this, element]() { indent(element); });
    addKeyed(format, "U&n-Indent", "keyUnindent", false, "mnuUnindent", [this, element]() { unindent(element); });
    addKeyed(format, "Bu&llets", "keyBullets", false, "mnuBullets", [this, element]() { toggleBullets(element); });
    format->addSeparator();
    add(format, QStringLiteral("&Font bigger"), "mnuFontBigger", [this, element]() { changeFontSize(element, 1); });
    add(format, QStringLiteral("Font s&maller"), "mnuFontSmaller", [this, element]() { changeFontSize(element, -1); });
    format->addSeparator();
    addKeyed(format, "&Restore Standard", "keyRestoreStandard", false, "mnuRestoreStandard", [this, element]() { restoreStandard(element); });

    QMenu* fontColor = menu->addMenu(QStringLiteral("Font &Color"));
    fontColor->setObjectName(QStringLiteral("mnuFontColor"));
    // Font colours split after seven with separators after entries 5 and 12; both colour menus
    // pass the top menu so a swatch closes the whole popup.
    fillColorMenu(fontColor, fontColors(), 7, {5, 12}, "mnuFontColor",
                  [this, element](const QColor& color) { setFontColor(element, color, true); }, menu);
    QMenu* background = menu->addMenu(QStringLiteral("&Background Color"));
    background->setObjectName(QStringLiteral("mnuBackgroundColor"));
    fillColorMenu(background, backgroundColors(), 8, {}, "mnuBackground",
                  [this, element](const QColor& color) { setBackgroundColor(element, color); }, menu);
    menu->addSeparator();
    add(menu, QStringLiteral("&Undo"), "mnuUndo", [this, element]() { undo(element); })->setEnabled(state.undoEnabled);
    QAction* redoEntry = add(menu, QStringLiteral("&Redo"), "mnuRedo", [this, element]() { redo(element); });
    redoEntry->setEnabled(state.redoEnabled);
    redoEntry->setVisible(state.redoVisible);
    menu->addSeparator();
    add(menu, QStringLiteral("&Cut"), "mnuCut", [this, element]() { cut(element); })->setEnabled(state.cutEnabled);
    add(menu, QStringLiteral("C&opy"), "mnuCopy", [this, element]() { copy(element); })->setEnabled(state.copyEnabled);
    add(menu, QStringLiteral("&Paste"), "mnuPaste", [this, element]() { paste(element); })->setEnabled(state.pasteEnabled);
    // Unlike the other entries, this one pastes into toolbarTarget(), not into the element the
    // menu was opened on.
    add(menu, QStringLiteral("Paste (&Text only)"), "mnuPasteTextOnly", [this]() { pasteTextOnly(toolbarTarget()); })
        ->setEnabled(state.pasteTextOnlyEnabled);
    add(menu, QStringLiteral("&Delete"), "mnuDelete", [this, element]() { deleteSelection(element); })
        ->setEnabled(state.deleteEnabled);
    menu->addSeparator();
    add(menu, QStringLiteral("Select &All"), "mnuSelectAll", [this, element]() { selectAll(element); });
    // Shown only when the state allows it and a findSelection hook exists.
    if (state.findVisible && m_hooks.findSelection) {
        add(menu, state.findCaption, "mnuSearchShort", [this, element]() { m_hooks.findSelection(element); });
    }
    menu->addSeparator();
    // field is null for a line edit, which sortRichEdit ignores.
    QAction* sort = add(menu, QStringLiteral("Sor&t"), "mnuSort", [this, field]() { sortRichEdit(field); });
    sort->setEnabled(state.sortEnabled);
    sort->setVisible(state.sortVisible);
    add(menu, state.dateCaption, "mnuInsertDate", [this, element]() { insertDate(element); });
    add(menu, QStringLiteral("Insert Pict&ure"), "mnuInsertPicture", [this]() {
        // Inserts into the active text field, not necessarily the menu's element.
        insertPicture(m_elements.activeTextField());
    })->setVisible(state.insertPictureVisible);
    add(menu, QStringLiteral("Picture &Larger"), "mnuPictureLarger", [this, field]() { resizePicture(field, 1.25); })
        ->setVisible(state.resizePictureVisible);
    add(menu, QStringLiteral("Picture &Smaller"), "mnuPictureSmaller", [this, field]() { resizePicture(field, 0.8); })
        ->setVisible(state.resizePictureVisible);
    // Without a previewField hook the entry is left out entirely.
    if (m_hooks.previewField) {
        add(menu, QStringLiteral("&Printpreview Text"), "mnuPrintPreviewText", [this, field]() {
            m_hooks.previewField(field);
        })->setVisible(state.printPreviewVisible);
    }
    return menu;
}

void TEditCommands::showContextMenu(QWidget* element, const QPoint& globalPosition)
{
    // The menu is parented to the element's window and shown at the global position.
    if (QMenu* menu = createContextMenu(element, element->window()))
        menu->popup(globalPosition);
}

bool TEditCommands::eventFilter(QObject* watched, QEvent* event)
{
    // While a format is armed, a mouse release on a text field's viewport applies it; the event is
    // still passed to the base filter, not consumed.
    if (event->type() == QEvent::MouseButtonRelease && m_captured.armed) {
        if (auto* field = qobject_cast<QTextEdit*>(watched->parent()); field && watched == field->viewport())
            applyCopiedFormat(field);
    }
    return QObject::eventFilter(watched, event);
}
