/*
 * Reads RTF bytes into a QTextDocument. readRtf clears the document, opens one edit block and runs
 * a TReader, whose run feeds the tokenizer's output through TTokenSink into the group, word,
 * symbol and byte handlers, then calls finish. A stack of TGroupState, one per open brace, holds
 * the destination and the character and paragraph state, so closing a brace restores the outer
 * state; pictures, objects, kept notes and fields record the depth they began at, so their raw
 * bytes or results are handled when that group closes. Text bytes wait in m_pendingBytes under one
 * codec; flushBytes decodes them into appendText, which gathers a run of one format, and flushRun
 * inserts it at the cursor, so handlers flush before they change state. m_textChars is one budget
 * spent by text, kept groups and structures alike.
 */
#include "RtfReading.h"

#include "CodePage1252.h"
#include "RtfCodePages.h"

#include <QSet>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>

#include <limits>

namespace Rtf {
namespace Reading {
namespace {

// Compares the word with each listed string in turn and stops at the first match; an empty list
// gives false.
bool isOneOf(const QByteArray& word, std::initializer_list<const char*> words)
{
    for (const char* w : words) {
        if (word == w)
            return true;
    }
    return false;
}

}  // namespace

// The tokens of the input into the reader's handlers.
struct TTokenSink
{
    // Every call is forwarded to this reader; the sink keeps no state of its own.
    TReader& reader;

    // True only while a picture is being read and the current group is its Picture destination, so
    // hex text anywhere else is not taken as picture data.
    bool takesPictureHex() const
    {
        return reader.m_picture && reader.state().destination == TDestination::Picture;
    }
    void pictureHex(const char* begin, const char* end) { reader.pictureHex(begin, end); }
    void openGroup(qsizetype offset) { reader.openGroup(offset); }
    void closeGroup(qsizetype offset) { reader.closeGroup(offset); }
    TTokenStep controlWord(QByteArrayView word, bool hasParameter, int value, qsizetype wordStart)
    {
        reader.controlWord(word.toByteArray(), hasParameter, value, wordStart);
        return TTokenStep::Continue;
    }
    // Data of a \bin word outside a picture group is dropped.
    void binaryData(QByteArrayView data)
    {
        // Binary picture data follows directly.
        TPicture* picture = reader.m_picture.get();
        if (!picture || reader.state().destination != TDestination::Picture)
            return;
        // Once a chunk would pass the limit the picture is marked tooLarge and keeps what it has;
        // closeGroup then inserts nothing. Example: limit 1000, 900 bytes held, a 200-byte chunk
        // sets tooLarge.
        if (picture->data.size() + data.size() > reader.m_limits.maxPictureBytes)
            picture->tooLarge = true;
        else
            picture->data.append(data);
    }
    void hexByte(int value) { reader.hexByte(value); }
    // The next control word is checked by controlWord against readsStarGroup: a word the reader
    // knows is read, any other skips the whole group.
    void unknownStarDestination()
    {
        // The reader itself reads a few groups the tokens count as unknown; the word decides.
        reader.flushBytes();
        reader.m_starPending = true;
    }
    void controlSymbol(char symbol) { reader.controlSymbol(symbol); }
    void text(const char* bytes, qsizetype count)
    {
        for (qsizetype k = 0; k < count; ++k)
            reader.textByte(bytes[k]);
    }
};

// tokenize drives every handler; finish then flushes what is still pending and closes any open
// tables.
void TReader::run()
{
    TTokenSink sink{*this};
    tokenize(m_in, sink);
    finish();
}

// The stack starts with one root state, so state() always has a group, and closeGroup never pops
// it.
TReader::TReader(const QByteArray& input, QTextDocument& document, const TReadLimits& limits)
    : m_in(input), m_doc(document), m_cursor(&document), m_limits(limits)
{
    m_groups.reserve(64);
    m_groups.push_back(TGroupState());
}

TReader::~TReader() = default;

void TReader::openGroup(qsizetype offset)
{
    flushBytes();
    m_skipChars = 0;  // the fallback of a \u never reaches past its group
    // Past the depth limit nothing is pushed; m_overflowDepth counts the extra braces so their
    // closes pop nothing and the stack stays matched with the input, while the deep groups read
    // under the last pushed state.
    if (int(m_groups.size()) >= m_limits.maxDepth) {
        ++m_overflowDepth;
        return;
    }
    // A child inherits destination, character and paragraph state, but the ownership flags are
    // cleared: they mark only the group that began a field, picture, object or note.
    TGroupState next = state();
    next.fieldGroup = false;
    next.pictureGroup = false;
    next.objectGroup = false;
    next.keptGroup = false;
    next.startOffset = offset;
    m_groups.push_back(next);
}

void TReader::closeGroup(qsizetype offset)
{
    flushBytes();
    m_skipChars = 0;
    // This close matches an open that was never pushed.
    if (m_overflowDepth > 0) {
        --m_overflowDepth;
        return;
    }
    if (m_groups.size() <= 1)
        return;  // unbalanced closing brace
    // A copy, since the state is popped before some of its fields are used.
    const TGroupState closing = state();
    // Index of the closing group, compared with the depths recorded when a picture, note, object
    // or field began, so an inner group of the same kind does not end it.
    const int depth = int(m_groups.size()) - 1;
    if (closing.destination == TDestination::FontTable)
        m_fonts.closeGroup(m_documentCodePage);
    // m_picture is moved out first so it is null while the picture is inserted; the return skips
    // the field and tag handling below for this group.
    if (closing.pictureGroup && m_picture && depth == m_pictureDepth) {
        const std::unique_ptr<TPicture> picture = std::move(m_picture);
        m_pictureDepth = -1;
        m_groups.pop_back();
        if (!picture->tooLarge) {
            // startOffset was moved to the \pict word, so '{' is put back; the length offset -
            // startOffset + 1 takes in the closing brace. A picture inside an object shows only
            // after the object's \result has been reached.
            const QByteArray raw = '{' + m_in.mid(closing.startOffset, offset - closing.startOffset + 1);
            if (m_objectDepth < 0 || m_objectResultShown)
                insertPicture(*picture, raw);
        }
        return;
    }
    // Here startOffset is still the group's own '{', so the slice is the whole note group from
    // brace to brace.
    if (closing.keptGroup && depth == m_keptDepth) {
        m_keptDepth = -1;
        m_groups.pop_back();
        insertKeptGroup(m_in.mid(closing.startOffset, offset - closing.startOffset + 1));
        return;
    }
    // Unlike picture and note, the object group falls through to the common pop at the end.
    if (closing.objectGroup && depth == m_objectDepth) {
        if (!m_objectResultShown) {
            // Nothing drawable inside: keep the object itself, shown as a placeholder.
            TPicture stand;
            stand.type = QStringLiteral("object");
            insertPicture(stand, '{' + m_in.mid(closing.startOffset, offset - closing.startOffset + 1));
        }
        m_objectDepth = -1;
        m_objectResultShown = false;
    }
    // Nested groups inherit the FieldInstruction destination; only the outermost one ends the
    // instruction. Index size - 2 exists because a single root group returned above.
    if (closing.destination == TDestination::FieldInstruction &&
        m_groups[m_groups.size() - 2].destination != TDestination::FieldInstruction) {
        const QByteArray instruction = m_fieldInstruction.trimmed();
        // mid(9) skips the nine letters of HYPERLINK. Example: HYPERLINK "doc" \l "top" leaves
        // "doc" \l "top", quotes at 0 and 4, target doc; without quotes the first blank-separated
        // word is taken, and a missing closing quote takes all after the opening one.
        if (instruction.startsWith("HYPERLINK")) {
            QByteArray target = instruction.mid(9).trimmed();
            // Switches such as \l "anchor" come before or after the quoted target.
            const qsizetype open = target.indexOf('"');
            if (open >= 0) {
                const qsizetype close = target.indexOf('"', open + 1);
                target = target.mid(open + 1, close > open ? close - open - 1 : -1);
            } else {
                target = target.split(' ').value(0);
            }
            m_fieldHref = QString::fromLatin1(target);
        }
    }
    if (closing.destination == TDestination::HtmlTag &&
        m_groups[m_groups.size() - 2].destination != TDestination::HtmlTag)
        finishHtmlTag();
    // The field's run is inserted before the field state is cleared, so no later text joins it.
    if (closing.fieldGroup && depth == m_fieldDepth) {
        finishFormField();
        flushRun();
        m_fieldHref.clear();
        m_fieldInstruction.clear();
        m_fieldDepth = -1;
    }
    m_groups.pop_back();
}

// An escaped backslash or brace is a text byte that may join pending bytes of the same codec, so
// only other symbols flush first.
void TReader::controlSymbol(char symbol)
{
    if (symbol != '\\' && symbol != '{' && symbol != '}')
        flushBytes();  // what came before stands before the symbol
    switch (symbol) {
    case '\\':
    case '{':
    case '}':
        textByte(symbol);
        break;
    case '~':
        if (inText())
            appendChar(0x00A0);
        break;
    case '_':
        if (inText())
            appendChar(0x2011);
        break;
    case '-':
        // Optional hyphen: shown only where the line breaks.
        if (inText())
            appendChar(0x00AD);
        break;
    case '\r':
    case '\n':
        // A backslash before a line break acts as \par, and before a tab as \tab.
        controlWord("par", false, 0, 0);
        break;
    case '\t':
        controlWord("tab", false, 0, 0);
        break;
    default:
        break;
    }
}

void TReader::controlWord(const QByteArray& word, bool hasParameter, int parameter, qsizetype wordStart)
{
    if (m_starPending) {
        m_starPending = false;
        if (!readsStarGroup(word)) {
            flushBytes();
            state().destination = TDestination::Skip;
            return;
        }
    }
    TGroupState& s = state();
    const TDestination dest = s.destination;
    // Kept groups need no words: their raw bytes are taken from the input when the group closes.
    if (dest == TDestination::Skip || dest == TDestination::Kept)
        return;
    // Bytes read so far belong to the formatting before this word.
    flushBytes();

    if (word == "u") {
        if (inText() || dest == TDestination::ListMarker) {
            int code = parameter;
            if (code < 0)
                code += 65536;
            if (code >= 0 && code <= 0xFFFF) {
                if (dest == TDestination::ListMarker) {
                    // Marker text is capped at 16 characters, number prefix and suffix at 8.
                    if (m_markerText.size() < 16)
                        m_markerText += QChar(char16_t(code));
                } else {
                    appendChar(char16_t(code));
                }
            }
        } else if (dest == TDestination::FontTable) {
            m_fonts.unicodeCharacter();
        } else if (dest == TDestination::LevelText) {
            int code = parameter < 0 ? parameter + 65536 : parameter;
            if (code >= 0 && code <= 0xFFFF)
                levelTextItem(kUnicodeItem + code);
        } else if (dest == TDestination::NumberBefore || dest == TDestination::NumberAfter) {
            TParagraph& target = numberingParagraph();
            QString& text = dest == TDestination::NumberBefore ? target.numberPrefix : target.numberSuffix;
            if (text.size() < 8 && parameter != 0)
                text += QChar(char16_t(parameter < 0 ? parameter + 65536 : parameter));
        }
        m_skipChars = s.unicodeSkip;
        return;
    }
    if (word == "uc") {
        // Kept in the group state, so the count ends with the group; clamped to 0..16.
        s.unicodeSkip = qBound(0, parameter, 16);
        return;
    }

    switch (dest) {
    case TDestination::FontTable:
        m_fonts.word(word, hasParameter, parameter);
        return;
    case TDestination::ColorTable:
        colorTableWord(word, parameter);
        return;
    case TDestination::Picture:
        pictureWord(word, hasParameter, parameter);
        return;
    case TDestination::ParagraphNumbering: {
        // {\*\pn ...} describes the paragraph it stands in, not its own group.
        TParagraph& target = numberingParagraph();
        // Each word changes the paragraph of the enclosing group; pndec and pnlvlbody keep a style
        // already set other than decimal.
        if (word == "pnlvlblt")
            target.listStyle = QTextListFormat::ListDisc;
        else if (word == "pndec" || word == "pnlvlbody")
            target.listStyle = target.listStyle == QTextListFormat::ListStyleUndefined ||
                                       target.listStyle == QTextListFormat::ListDecimal
                                   ? QTextListFormat::ListDecimal
                                   : target.listStyle;
        else if (word == "pnlcltr")
            target.listStyle = QTextListFormat::ListLowerAlpha;
        else if (word == "pnucltr")
            target.listStyle = QTextListFormat::ListUpperAlpha;
        else if (word == "pnlcrm")
            target.listStyle = QTextListFormat::ListLowerRoman;
        else if (word == "pnucrm")
            target.listStyle = QTextListFormat::ListUpperRoman;
        else if (word == "pntxtb")
            s.destination = TDestination::NumberBefore;
        else if (word == "pntxta")
            s.destination = TDestination::NumberAfter;
        // Set false for every word in this group, including the ones that only switch to prefix or
        // suffix text.
        target.listFromMarker = false;
        return;
    }
    case TDestination::ListMarker:
        // Only these words matter in a marker; the bullet is passed as a byte through the same
        // decoding as the marker's other bytes.
        if (word == "tab" || word == "bullet")
            textByte(word == "tab" ? '\t' : char(0x95));
        else if (word == "f" || word == "plain")
            characterWord(word, hasParameter, parameter);  // the marker's font decides how its bytes read
        return;
    case TDestination::NumberBefore:
    case TDestination::NumberAfter:
        return;
    case TDestination::ListTable:
        listTableWord(word, hasParameter, parameter);
        return;
    case TDestination::ListOverrideTable:
        listOverrideWord(word, hasParameter, parameter);
        return;
    case TDestination::LevelText:
    case TDestination::LevelNumbers:
        return;
    case TDestination::FieldInstruction:
        // Switches the rest of the instruction group to form-field words and resets the form state
        // those words fill in.
        if (word == "formfield") {
            s.destination = TDestination::FormField;
            m_formType = -1;
            m_formResult = 25;
            m_formDefault = 0;
            m_formItems.clear();
        }
        return;  // nested fields of the instruction are part of it
    case TDestination::FormField:
        formFieldWord(word, parameter);
        return;
    case TDestination::FormFieldItem:
    case TDestination::HtmlTag:
        return;
    default:
        break;
    }

    // Words earlier found to mean nothing in text are looked up first, skipping the long chain of
    // comparisons below.
    if (m_ignoredWords.contains(word))
        return;
    if (word == "htmlrtf") {
        s.htmlRtf = !hasParameter || parameter != 0;
        return;
    }
    if (word == "fromhtml") {
        m_fromHtml = true;
        return;
    }
    // The number is bumped, then appended with m_noteMark set so charFormat tags the text with it.
    // If appendText added nothing (budget, object without result, no text destination), the bump
    // is undone, so numbers follow only marks that exist. Capped at a million.
    if (word == "chftn") {
        // A note's automatic mark shows its number where the note stands.
        // Only marks that show count: the file written back has those alone.
        if (inText() && !s.chars.hidden && m_noteNumber < 1000000) {
            flushBytes();
            const qint64 before = m_textChars;
            ++m_noteNumber;
            m_noteMark = true;
            appendText(QString::number(m_noteNumber));
            m_noteMark = false;
            if (m_textChars == before)
                --m_noteNumber;
        }
        return;
    }
    // Formatting words are most of a file; the object's own properties are none of the text's.
    if (dest != TDestination::Object && (characterWord(word, hasParameter, parameter) ||
                                         paragraphWord(word, hasParameter, parameter) ||
                                         tableWord(word, hasParameter, parameter)))
        return;
    // Inside an object only destination words act; anything else stops here.
    if (destinationWord(word, wordStart) || dest == TDestination::Object)
        return;
    // Borders, spacing, languages, revision marks: most words of a file mean nothing here.
    if (inText() && !specialCharacterWord(word) && word != "result" && m_ignoredWords.size() < 4096)
        m_ignoredWords.insert(word);
}

// Returns false when the word is no destination, so controlWord goes on to cache it.
bool TReader::destinationWord(const QByteArray& word, qsizetype wordStart)
{
    TGroupState& s = state();
    if (word == "fonttbl") {
        s.destination = TDestination::FontTable;
    } else if (word == "colortbl") {
        s.destination = TDestination::ColorTable;
        m_colors.clear();
        m_red = m_green = m_blue = 0;
        m_colorTouched = false;
    } else if (word == "pict") {
        // The depth is that of the group holding the word, matched in closeGroup.
        m_picture = std::make_unique<TPicture>();
        m_pictureDepth = int(m_groups.size()) - 1;
        s.destination = TDestination::Picture;
        s.pictureGroup = true;
        // Kept from the picture's own word on: text before it in the group is document text.
        s.startOffset = wordStart;
    } else if (word == "object") {
        s.destination = TDestination::Object;
        s.objectGroup = true;
        s.startOffset = wordStart;
        m_objectDepth = int(m_groups.size()) - 1;
        m_objectResultShown = false;
    } else if (word == "result") {
        if (m_objectDepth < 0)
            return false;
        s.destination = TDestination::Text;
        m_objectResultShown = true;
    } else if (s.destination == TDestination::Object) {
        return false;
    } else if (word == "footnote" || word == "annotation") {
        // Notes are no body text; a group that is the note and nothing before it goes back as it came.
        const QByteArray before = m_in.mid(s.startOffset + 1, wordStart - s.startOffset - 1).trimmed();
        const bool ownGroup = m_groups.size() > 1 && m_in.at(s.startOffset) == '{' &&
                              (before.isEmpty() || before == "\\*");
        s.destination = ownGroup ? TDestination::Kept : TDestination::Skip;
        // Only one note group is kept at a time, never inside an object or picture; a nested note
        // is already inside the outer kept bytes, and in any other case the note's content is left
        // out.
        if (ownGroup && m_keptDepth < 0 && m_objectDepth < 0 && m_pictureDepth < 0) {
            s.keptGroup = true;
            m_keptDepth = int(m_groups.size()) - 1;
        }
    } else if (word == "field") {
        // The group keeps its destination; fldinst and fldrslt inside it set theirs.
        s.fieldGroup = true;
        m_fieldDepth = int(m_groups.size()) - 1;
        m_fieldResultChars = 0;
        m_formType = -1;
        m_fieldInstruction.clear();
        m_fieldHref.clear();
    } else if (word == "fldinst") {
        s.destination = TDestination::FieldInstruction;
        m_fieldInstruction.clear();
    } else if (word == "fldrslt") {
        s.destination = TDestination::FieldResult;
    } else if (word == "pntext" || word == "listtext") {
        s.destination = TDestination::ListMarker;
        m_markerText.clear();
    } else if (word == "pn") {
        // The group {\*\pn ...} describes the paragraph around it.
        TParagraph& target = m_groups.size() >= 2 ? m_groups[m_groups.size() - 2].paragraph : paragraph();
        // \pn alone means a decimal list unless a style was already set.
        if (target.listStyle == QTextListFormat::ListStyleUndefined)
            target.listStyle = QTextListFormat::ListDecimal;
        s.destination = TDestination::ParagraphNumbering;
    } else if (word == "htmltag" && m_fromHtml && inText()) {
        s.destination = TDestination::HtmlTag;
        m_htmlTag.clear();
    } else if (word == "listtable") {
        s.destination = TDestination::ListTable;
    } else if (word == "listoverridetable") {
        s.destination = TDestination::ListOverrideTable;
    } else if (word == "nesttableprops") {
        s.nestedRowProperties = true;
    } else if (Tokens::isSkippedDestination(word)) {
        s.destination = TDestination::Skip;
    } else {
        return false;
    }
    return true;
}

bool TReader::characterWord(const QByteArray& word, bool hasParameter, int parameter)
{
    TCharState& ch = state().chars;
    // No parameter or a nonzero one turns a flag on: \b sets bold, \b0 clears it.
    const bool on = !hasParameter || parameter != 0;
    // The code page words set m_documentCodePage, which codecOf passes to the font table for each
    // lookup.
    if (word == "ansicpg") {
        m_documentCodePage = parameter;
    } else if (word == "mac") {
        m_documentCodePage = 10000;
    } else if (word == "pc") {
        m_documentCodePage = 437;
    } else if (word == "pca") {
        m_documentCodePage = 850;
    } else if (word == "deff") {
        m_defaultFont = parameter;
    } else if (word == "plain") {
        // \plain resets every character property; the default font is kept only when the font
        // table has it.
        const int font = m_fonts.contains(m_defaultFont) ? m_defaultFont : -1;
        ch = TCharState();
        ch.font = font;
    } else if (word == "b") {
        ch.bold = on;
    } else if (word == "i") {
        ch.italic = on;
    } else if (isOneOf(word, {"ul", "uld", "uldb", "uldash", "ulw", "ulth", "ulwave", "uldashd", "uldashdd", "ulhwave",
                              "ulldash", "ulthd", "ulthdash", "ulthldash", "ululdbwave", "ulthdashd", "ulthdashdd"})) {
        ch.underline = on;
    } else if (word == "ulnone") {
        ch.underline = false;
    } else if (word == "strike" || word == "striked") {
        ch.strike = on;
    } else if (word == "v") {
        ch.hidden = on;
    } else if (word == "protect") {
        ch.protect = on;
    } else if (word == "super") {
        ch.verticalAlign = on ? 1 : 0;
    } else if (word == "sub") {
        ch.verticalAlign = on ? -1 : 0;
    } else if (word == "nosupersub") {
        ch.verticalAlign = 0;
    } else if (word == "f") {
        ch.font = parameter;
    } else if (word == "fs") {
        // Half-points clamped to 2..3276; \fs without a number gives 24, which charFormat makes 12
        // points.
        ch.halfPoints = hasParameter ? qBound(2, parameter, 3276) : 24;
    } else if (word == "cf") {
        // Negative indexes become 0, which charFormat treats as the automatic colour.
        ch.foreground = qMax(0, parameter);
    } else if (word == "highlight" || word == "cb" || word == "chcbpat") {
        ch.background = qMax(0, parameter);
    } else {
        return false;
    }
    return true;
}

bool TReader::paragraphWord(const QByteArray& word, bool hasParameter, int parameter)
{
    Q_UNUSED(hasParameter);
    if (word == "pard") {
        // \pard resets only the current group's paragraph state.
        paragraph() = TParagraph();
    } else if (word == "ql") {
        paragraph().alignment = Qt::AlignLeft;
    } else if (word == "qr") {
        paragraph().alignment = Qt::AlignRight;
    } else if (word == "qc") {
        paragraph().alignment = Qt::AlignHCenter;
    } else if (word == "qj") {
        paragraph().alignment = Qt::AlignJustify;
    } else if (word == "li") {
        // Indents are clamped to 31680 twips either way, which is 22 inches.
        paragraph().leftTwips = qBound(-31680, parameter, 31680);
    } else if (word == "ri") {
        paragraph().rightTwips = qBound(-31680, parameter, 31680);
    } else if (word == "fi") {
        paragraph().firstTwips = qBound(-31680, parameter, 31680);
    } else if (word == "ilvl") {
        paragraph().listLevel = qBound(0, parameter, kMaxListLevels - 1);
    } else if (word == "ls") {
        paragraph().listOverride = parameter;
        // \ls with no style yet gives a disc list, with listFromMarker set to record where that
        // style came from.
        if (paragraph().listStyle == QTextListFormat::ListStyleUndefined) {
            paragraph().listStyle = QTextListFormat::ListDisc;
            paragraph().listFromMarker = true;
        }
    } else if (word == "par" || word == "sect" || word == "page") {
        // Paragraph, section and page ends all end a paragraph, only in text destinations.
        if (inText())
            endParagraph();
    } else {
        return false;
    }
    return true;
}

bool TReader::specialCharacterWord(const QByteArray& word)
{
    const char16_t character = Tokens::specialCharacter(word);
    // specialCharacter gives 0 for words that name no character.
    if (character == 0)
        return false;
    appendChar(character);
    return true;
}

QByteArray TReader::codecOf(int fontNumber) const
{
    return m_fonts.codecOf(fontNumber, m_documentCodePage);
}

void TReader::textByte(char byte)
{
    if (m_starPending)
        return;  // blanks between \* and its word
    if (m_skipChars > 0) {
        --m_skipChars;
        return;
    }
    const TCharState& ch = state().chars;
    // A font number missing from the table falls back to the default font, as charFormat does.
    const int fontNumber = m_fonts.contains(ch.font) ? ch.font : m_defaultFont;
    const TFont* font = m_fonts.find(fontNumber);
    const bool symbol = font && font->symbol;
    // Text and field result go on below; every other destination takes the byte for its own
    // purpose and returns.
    switch (state().destination) {
    case TDestination::Text:
    case TDestination::FieldResult:
        break;
    case TDestination::FontTable:
        m_fonts.text(byte, m_documentCodePage);
        return;
    case TDestination::ColorTable:
        colorTableText(byte);
        return;
    case TDestination::LevelText:
        levelTextItem(static_cast<unsigned char>(byte));
        return;
    case TDestination::FormFieldItem:
        if (!m_formItems.isEmpty() && m_formItems.back().size() < 256)
            m_formItems.back() += CodePages::decode(QByteArray(1, byte), codecOf(fontNumber));
        return;
    case TDestination::HtmlTag:
        if (m_htmlTag.size() < 1024)
            m_htmlTag += byte;
        return;
    case TDestination::LevelNumbers:
        if (!m_listDefinitions.empty() && !m_listDefinitions.back().levels.empty()) {
            QByteArray& places = m_listDefinitions.back().levels.back().numberPlaces;
            // The semicolon that ends the entry is not stored; at most kMaxListLevels bytes are
            // kept.
            if (byte != ';' && places.size() < kMaxListLevels)
                places += byte;
        }
        return;
    case TDestination::FieldInstruction:
        if (m_fieldInstruction.size() < 4096)
            m_fieldInstruction += byte;
        return;
    case TDestination::ListMarker:
        if (m_markerText.size() < 16) {
            const auto b = static_cast<unsigned char>(byte);
            // In a symbol font byte 0xB7 becomes U+2022.
            m_markerText += symbol && b == 0xB7 ? QString(QChar(0x2022))
                                                : CodePages::decode(QByteArray(1, byte), codecOf(fontNumber));
        }
        return;
    case TDestination::NumberBefore:
    case TDestination::NumberAfter: {
        TParagraph& target = numberingParagraph();
        QString& text = state().destination == TDestination::NumberBefore ? target.numberPrefix : target.numberSuffix;
        if (text.size() < 8)
            text += symbol && static_cast<unsigned char>(byte) == 0xB7 ? QString(QChar(0x2022))
                                                                       : CodePage1252::decode(QByteArray(1, byte));
        return;
    }
    default:
        return;  // hex digits of pictures are taken in run(); anything else there is noise
    }
    // Symbol-font text is flushed and appended one character at a time, bypassing the byte batch
    // and its codec.
    if (symbol) {
        flushBytes();
        // Symbol fonts have their own glyph order; the bullet is what matters in notes.
        const auto b = static_cast<unsigned char>(byte);
        appendChar(b == 0xB7 ? char16_t(0x2022) : char16_t(CodePage1252::decode(QByteArray(1, byte))[0].unicode()));
        return;
    }
    const QByteArray codec = codecOf(fontNumber);
    // Bytes are decoded together only while they share one codec; a change of font codec decodes
    // the earlier batch first.
    if (codec != m_pendingCodec)
        flushBytes();
    m_pendingCodec = codec;
    m_pendingBytes += byte;
}

// A \'hh escape; the value is a byte.
void TReader::hexByte(int value)
{
    if (state().destination == TDestination::Picture) {
        // Hex-escaped bytes inside picture data are rare but legal.
        if (m_picture && m_picture->data.size() < m_limits.maxPictureBytes)
            m_picture->data += char(value);
        return;
    }
    if (state().destination == TDestination::FontTable) {
        m_fonts.hexByte(char(value));
        return;
    }
    textByte(char(value));
}

// The batch is decoded with the codec its bytes were read under, then added as text of the current
// format.
void TReader::flushBytes()
{
    if (m_pendingBytes.isEmpty())
        return;
    const QString text = CodePages::decode(m_pendingBytes, m_pendingCodec);
    m_pendingBytes.clear();
    appendText(text);
}

QTextCharFormat TReader::charFormat(const TCharState& ch) const
{
    QTextCharFormat format;
    // Index 0 and unknown or invalid entries of the colour table leave the colour unset.
    const int fontNumber = m_fonts.contains(ch.font) ? ch.font : m_defaultFont;
    const TFont* font = m_fonts.find(fontNumber);
    if (font && !font->name.isEmpty())
        format.setFontFamilies({font->name});
    format.setFontPointSize(ch.halfPoints / 2.0);
    if (ch.bold)
        format.setFontWeight(QFont::Bold);
    if (ch.italic)
        format.setFontItalic(true);
    if (ch.underline)
        format.setFontUnderline(true);
    if (ch.strike)
        format.setFontStrikeOut(true);
    if (ch.verticalAlign > 0)
        format.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    else if (ch.verticalAlign < 0)
        format.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    // Index 0 is the automatic colour and no background, whatever the table's first entry is.
    if (ch.foreground > 0 && ch.foreground < int(m_colors.size()) && m_colors[size_t(ch.foreground)].isValid())
        format.setForeground(m_colors[size_t(ch.foreground)]);
    if (ch.background > 0 && ch.background < int(m_colors.size()) && m_colors[size_t(ch.background)].isValid())
        format.setBackground(m_colors[size_t(ch.background)]);
    // Hidden text is only marked here; flushRun turns the mark into a kept object.
    if (ch.hidden)
        format.setProperty(HiddenText, true);
    if (ch.protect)
        format.setProperty(ProtectedText, true);
    if (m_noteMark)
        format.setProperty(NoteMark, m_noteNumber);  // marks side by side stay apart
    // A link only inside a field result whose instruction gave a HYPERLINK target.
    if (!m_fieldHref.isEmpty() && state().destination == TDestination::FieldResult) {
        format.setAnchor(true);
        format.setAnchorHref(m_fieldHref);
    }
    return format;
}

void TReader::appendText(const QString& input)
{
    // The budget is checked before adding, so the last run accepted may pass the limit by its own
    // length.
    if (input.isEmpty() || m_textChars > m_limits.maxTextChars)
        return;
    // Control characters and object marks are no text a field can hold.
    QString text = input;
    // U+FFFC is what QTextDocument uses for objects, so a literal one would be read as an object.
    text.removeIf([](QChar c) { return (c.unicode() < 0x20 && c != u'\t') || c.unicode() == 0xFFFC; });
    if (text.isEmpty())
        return;
    if (!inText())
        return;
    if (m_objectDepth >= 0 && !m_objectResultShown)
        return;
    if (!m_pendingHtmlText.isEmpty())
        emitHtmlText(true);
    // Pending breaks and tables are placed before the first character is added, so the run lands
    // in the right block.
    beginContent();
    const QTextCharFormat format = charFormat(state().chars);
    // Text of the same format joins one run; a change of format inserts the earlier run first.
    if (m_runFormatSet && format != m_runFormat)
        flushRun();
    m_runFormat = format;
    m_runFormatSet = true;
    m_run += text;
    m_textChars += text.size();
    if (state().destination == TDestination::FieldResult)
        m_fieldResultChars += text.size();
}

void TReader::flushRun()
{
    if (m_run.isEmpty())
        return;
    // The run becomes one U+FFFC character whose HiddenText property holds the text, so none of it
    // is visible.
    if (m_runFormat.hasProperty(HiddenText)) {
        // Hidden text is an invisible object that holds it, so it goes back to the file.
        QTextCharFormat format = m_runFormat;
        format.clearProperty(HiddenText);
        format.setObjectType(KeptTextObject);
        QString text = m_run;
        // Hidden text right after hidden text of the same look is one piece, as it is when written back.
        QTextCharFormat before = m_cursor.charFormat();
        // QTextCursor::charFormat is the format of the character before the cursor. Example:
        // hidden ab then hidden cd of the same look become one object holding abcd; the merge
        // stops once the held text reaches 65536 characters.
        if (m_cursor.positionInBlock() > 0 && before.objectType() == KeptTextObject && before.hasProperty(HiddenText) &&
            before.property(HiddenText).toString().size() < 65536) {
            const QString earlier = before.property(HiddenText).toString();
            before.setProperty(HiddenText, QString());
            format.setProperty(HiddenText, QString());
            // The formats are compared with the text emptied in both, so only the look decides.
            if (before == format) {
                m_cursor.deletePreviousChar();
                text.prepend(earlier);
            }
        }
        format.setProperty(HiddenText, text);
        m_cursor.insertText(QString(QChar::ObjectReplacementCharacter), format);
    } else {
        m_cursor.insertText(m_run, m_runFormat);
    }
    m_run.clear();
}

// Nothing is kept outside text or inside an object.
void TReader::insertKeptGroup(const QByteArray& group)
{
    if (!inText() || m_objectDepth >= 0)
        return;
    // The group is used as it stands when isCleanGroup accepts it, otherwise as escapedGroup
    // returns it, which must pass the same check; its byte count is spent from the text budget.
    QByteArray kept = isCleanGroup(group) ? group : escapedGroup(group);
    if (kept.isEmpty() || !isCleanGroup(kept) || m_textChars + kept.size() > m_limits.maxTextChars)
        return;
    m_textChars += kept.size();
    flushBytes();
    beginContent();
    flushRun();
    // The group goes in as one object character carrying the raw bytes in its KeptGroup property,
    // with the surrounding look.
    QTextCharFormat format = charFormat(state().chars);
    format.setObjectType(KeptTextObject);
    format.setProperty(KeptGroup, kept);
    m_cursor.insertText(QString(QChar::ObjectReplacementCharacter), format);
}

// Paragraphs, cells and pictures cost memory however few bytes ask for them:
// they count against the text budget.
bool TReader::spendStructure()
{
    return spendStructureFor(1);
}

// Each structure costs kStructureWeight characters; a refused request spends nothing.
bool TReader::spendStructureFor(qint64 count)
{
    if (m_textChars + count * kStructureWeight > m_limits.maxTextChars)
        return false;
    m_textChars += count * kStructureWeight;
    return true;
}

// Tables are synced and waiting paragraph breaks inserted only when content arrives, so a
// paragraph mark makes a new block only if something follows it.
void TReader::beginContent()
{
    syncTables();
    insertPendingBreaks(0);
    m_blockHasContent = true;
}

// Example: \li720 gives a left margin of 720 / 15 = 48; indents of zero are left unset.
QTextBlockFormat TReader::blockFormat() const
{
    QTextBlockFormat format;
    format.setAlignment(paragraph().alignment);
    // Twips to pixels of 1/96 inch: 15 twips each, kept exact for writing back.
    if (paragraph().leftTwips)
        format.setLeftMargin(paragraph().leftTwips / 15.0);
    if (paragraph().rightTwips)
        format.setRightMargin(paragraph().rightTwips / 15.0);
    if (paragraph().firstTwips)
        format.setTextIndent(paragraph().firstTwips / 15.0);
    return format;
}

// The break itself waits in m_pendingBreaks for beginContent; format and list go on the block
// being ended first.
void TReader::endParagraph()
{
    flushBytes();
    if (!m_pendingHtmlText.isEmpty())
        emitHtmlText(false);
    // Past the budget the paragraph end is dropped along with the collected marker text.
    if (!spendStructure()) {
        m_markerText.clear();
        return;
    }
    beginContent();
    flushRun();
    m_cursor.setBlockFormat(blockFormat());
    applyListToCurrentBlock();
    ++m_pendingBreaks;
    m_blockHasContent = false;
}

// The last block gets its format and list only if it has content; breaks still pending are never
// inserted.
void TReader::finish()
{
    flushBytes();
    if (!m_pendingHtmlText.isEmpty())
        emitHtmlText(false);
    flushRun();
    if (m_blockHasContent) {
        m_cursor.setBlockFormat(blockFormat());
        applyListToCurrentBlock();
    }
    // The last paragraph mark ends the text; it does not open another paragraph.
    while (!m_tables.empty())
        closeTable();
}

// Components are clamped to 0..255; only red, green and blue mark the entry as a colour.
void TReader::colorTableWord(const QByteArray& word, int parameter)
{
    const int value = qBound(0, parameter, 255);
    if (word == "red")
        m_red = value;
    else if (word == "green")
        m_green = value;
    else if (word == "blue")
        m_blue = value;
    else
        return;
    m_colorTouched = true;
}

// Only the semicolon ending an entry counts; other bytes are ignored. Example:
// {\colortbl;\red255\green0\blue0;} gives an invalid entry 0 and red at 1, so \cf1 is red.
void TReader::colorTableText(char byte)
{
    if (byte != ';')
        return;
    // An entry without colour words is the automatic colour (normally the first).
    if (m_colors.size() < 4096)
        m_colors.push_back(m_colorTouched ? QColor(m_red, m_green, m_blue) : QColor());
    m_red = m_green = m_blue = 0;
    m_colorTouched = false;
}

}  // namespace Reading

// The document is cleared and filled whatever the input is.
bool readRtf(const QByteArray& rtf, QTextDocument& document, const TReadLimits& limits)
{
    document.clear();
    // One edit: the document is laid out once, not after every run of text.
    QTextCursor edit(&document);
    edit.beginEditBlock();
    Reading::TReader reader(rtf, document, limits);
    reader.run();
    edit.endEditBlock();
    // The result says only whether the trimmed input begins with {\rtf.
    return rtf.trimmed().startsWith("{\\rtf");
}

}  // namespace Rtf

