/*
 * Builds the printable preview of a category from its file, which is decoded line by line with
 * CodePage1252 and walked by fixed line offsets from the numbered page and field start tags. build
 * reads the file and prints the category header, then buildPages, buildPage and buildField print a
 * header per page and field. Each field's content goes first into a temporary document that m_join
 * points at only while build or buildFieldPreview runs, then moves into the preview through
 * copyJoinBuffer. Problems are collected in m_incomplete and put at the top once building ends.
 * The progress callback runs after each page and each field.
 */
#include "CategoryPrintDocument.h"

#include "CodePage1252.h"
#include "DialogFrame.h"
#include "FileOperations.h"
#include "XMLHelperLibrary.h"
#include "Rtf.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextImageFormat>
#include <QUrl>

#include <algorithm>
#include <exception>
#include <memory>
#include <utility>
#include <vector>

namespace {

// Pages are built only up to this number; page 51 and later never appear.
constexpr int kMaxPages = 50;
constexpr int kCategoryRetryDelayMs = 500;

// These lines are matched whole by findLineIn, so leading spaces count too.
const QString kEmptyCategoryLine = QStringLiteral("<FolivoCategoryIsEmpty> = \"TRUE\" </FolivoCategoryIsEmpty>");
const QString kEndTagLine = QStringLiteral("</FolivoCategory>");
const QString kFieldPositionLine = QStringLiteral("                <FieldPositon>");
const QString kFieldContentEndLine = QStringLiteral("                </FieldContent>");

// For example, page 3 gives a line of eight spaces and the tag with id "3"; findLineIn matches it
// only with that exact indentation.
QString pageStartLine(int number)
{
    return QStringLiteral("        <Page id = \"%1\" >").arg(number);
}

QString fieldStartLine(int number)
{
    return QStringLiteral("            <Field id = \"%1\" >").arg(number);
}

// The first line in [from, to) equal to text ignoring case; -1 when none is.
int findLineIn(const QStringList& lines, const QString& text, int from, int to)
{
    // The upper bound is clamped to the list, so callers may pass any end.
    to = std::min<int>(to, int(lines.size()));
    for (int i = std::max(0, from); i < to; ++i) {
        // The size test rejects most lines before the case-insensitive compare, which already
        // needs equal lengths to match.
        if (lines[i].size() == text.size() && lines[i].compare(text, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// The first line in [from, to) that starts a page of any number.
int findPageStart(const QStringList& lines, int from, int to)
{
    // Unlike findLineIn, the line is trimmed and only its start compared, so any page number and
    // any indentation match.
    static const QString start = QStringLiteral("<Page id");
    for (int i = std::max(0, from); i < std::min<int>(to, int(lines.size())); ++i) {
        if (lines[i].trimmed().startsWith(start, Qt::CaseInsensitive))
            return i;
    }
    return -1;
}

// An index outside the list gives an empty string, so the fixed offsets below never read past the
// file.
QString lineAt(const QStringList& lines, int index)
{
    return index >= 0 && index < lines.size() ? lines[index] : QString();
}

QTextCharFormat boldFormat(const QTextDocument& document, int extraPoints)
{
    // pointSizeF is -1 for a font sized in pixels, so 10 points is taken then.
    const qreal base = document.defaultFont().pointSizeF() > 0 ? document.defaultFont().pointSizeF() : 10;
    QTextCharFormat format;
    format.setFontWeight(QFont::Bold);
    format.setFontPointSize(base + extraPoints);
    format.setForeground(Qt::black);
    return format;
}

struct TRuleLook
{
    int width;
    int height;
    QColor colour;
};

// Any kind other than "category" or "page" gets the thinnest, lightest rule; the field rules use
// it.
TRuleLook ruleLook(const QString& kind)
{
    if (kind == QLatin1String("category"))
        return {640, 3, QColor(40, 40, 40)};
    if (kind == QLatin1String("page"))
        return {560, 2, QColor(90, 90, 90)};
    return {320, 1, QColor(150, 150, 150)};
}

}  // namespace

QImage separatorRule(const QString& kind)
{
    const TRuleLook look = ruleLook(kind);
    // The whole image is filled with the colour, so the white fill below it never shows.
    QImage rule(look.width, look.height, QImage::Format_RGB32);
    rule.fill(Qt::white);
    QPainter painter(&rule);
    painter.fillRect(QRect(0, 0, look.width, look.height), look.colour);
    return rule;
}

TCategoryPrintDocument::TCategoryPrintDocument(QTextDocument& document, TProgress progress)
    : m_document(document), m_progress(std::move(progress))
{
}

void TCategoryPrintDocument::addSeparatorPictures()
{
    // Clearing the document drops its pictures, so they come with every build.
    for (const char* kind : {"category", "page", "field"}) {
        const QString name = QLatin1String(kind);
        m_document.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("separator://") + name),
                               separatorRule(name));
    }
}

QString TCategoryPrintDocument::endMissingText()
{
    return QStringLiteral("Error! End Of File not Found!");
}

QString TCategoryPrintDocument::firstPageMissingText()
{
    return QStringLiteral("Load Error: Index for Page not found!");
}

QString TCategoryPrintDocument::incompleteText(const QString& reason)
{
    return QStringLiteral("This preview is incomplete: ") + reason;
}

void TCategoryPrintDocument::build(const QString& categoryFile, int categoryNumber, const QString& categoryName)
{
    // Every build starts from an empty document and fresh state, so a second call never adds to
    // the first.
    m_document.clear();
    addSeparatorPictures();
    m_startedLines = false;
    m_incomplete.clear();
    QTextDocument join;
    // The join buffer lives on this stack frame; the pointer is cleared before returning so it
    // never outlives it.
    m_join = &join;
    try {
        QByteArray bytes;
        const TInternalLoadSaveState state = readXmlBytes(categoryFile, kCategoryRetryDelayMs, bytes);
        // The category header is printed even when the file cannot be read, with the reason noted
        // above it.
        printCategoryHeader(categoryNumber, categoryName);
        if (state != RESULT_LOADSAVEOKAY) {
            noteIncomplete(QStringLiteral("the category file could not be read (%1).").arg(loadStateName(state)));
        } else {
            const CodePage1252::TByteLines byteLines(bytes);
            QStringList lines;
            lines.reserve(byteLines.count());
            for (int i = 0; i < byteLines.count(); ++i)
                lines.append(byteLines.text(i));
            // A category holding the empty marker on any line gets only its header.
            if (findLineIn(lines, kEmptyCategoryLine, 0, int(lines.size())) < 0)
                buildPages(lines);
        }
    } catch (const std::exception&) {
        noteIncomplete(QStringLiteral("building it stopped at an unexpected failure."));
    } catch (...) {
        noteIncomplete(QStringLiteral("building it stopped at an unexpected failure."));
    }
    m_join = nullptr;
    // Runs after building, so notes from every step, including the catch blocks, reach the top.
    putIncompleteNoticeOnTop();
}

void TCategoryPrintDocument::buildPages(const QStringList& lines)
{
    const int count = int(lines.size());
    int endTag = findLineIn(lines, kEndTagLine, 0, count);
    // Without the end tag the whole file is searched, after the user is told.
    if (endTag < 0) {
        showMessage(endMissingText());
        noteIncomplete(QStringLiteral("the end of the category file is missing."));
        endTag = count;
    }
    int number = 1;
    int start = findLineIn(lines, pageStartLine(1), 0, endTag);
    // Only page 2 is tried in place of page 1; when neither exists no page is built.
    if (start < 0) {
        showMessage(firstPageMissingText());
        noteIncomplete(QStringLiteral("page 1 was not found in the category file."));
        number = 2;
        start = findLineIn(lines, pageStartLine(2), 0, endTag);
    }
    // Pages go in their numbers' order; a gap in the numbering ends the category.
    while (start >= 0 && number <= kMaxPages) {
        // Example: pages 1, 2 and 4. Page 1 ends where page 2 starts; for page 2 the search for
        // page 3 fails, findPageStart finds page 4, so page 2 ends there; start becomes -1 and
        // page 4 is never built.
        const int next = findLineIn(lines, pageStartLine(number + 1), start + 1, endTag);
        // A page ends where any other page starts, so that after a gap the
        // fields of a later page are not taken for this one's.
        const int otherPage = findPageStart(lines, start + 1, next >= 0 ? next : endTag);
        buildPage(lines, number, {start, otherPage >= 0 ? otherPage : next >= 0 ? next : endTag});
        advance();
        start = next;
        ++number;
    }
}

void TCategoryPrintDocument::buildPage(const QStringList& lines, int number, TBlockRange page)
{
    // The page's lines sit at fixed offsets: name at p+2, the description-shown flag at p+3 and,
    // when it is set, the description at p+4.
    const int p = page.first;
    const QString name = getXmlValueAsString(lineAt(lines, p + 2), QStringLiteral(" - "));
    const bool descriptionShown = getXmlValueAsBoolean(lineAt(lines, p + 3), true);
    const QString description = descriptionShown ? getXmlValueAsString(lineAt(lines, p + 4), QString()) : QString();
    // The design line is at p+7 when a description is shown and at p+4 when not.
    const int d = descriptionShown ? 3 : 0;
    const QString design = getXmlValueAsString(lineAt(lines, p + d + 4), QStringLiteral("DESIGN_UNDEFINED"));
    // The design only decides where each field keeps its empty flag; see buildField.
    const bool freeform = design.compare(QLatin1String("FREEFORM"), Qt::CaseInsensitive) == 0;
    printPageHeader(number, name, description);

    // Each field is looked for only inside its own page and up to the next field,
    // so no page's text can turn up under another.
    int field = findLineIn(lines, fieldStartLine(1), p + 1, page.end);
    for (int k = 1; field >= 0; ++k) {
        const int next = findLineIn(lines, fieldStartLine(k + 1), field + 1, page.end);
        buildField(lines, k, {field, next >= 0 ? next : page.end}, freeform);
        advance();
        field = next;
    }
}

void TCategoryPrintDocument::buildField(const QStringList& lines, int number, TBlockRange field, bool freeform)
{
    const int f = field.first;
    // Same layout as a page: flag at f+3, description at f+4 when shown.
    const bool descriptionShown = getXmlValueAsBoolean(lineAt(lines, f + 3), true);
    const QString description = descriptionShown ? getXmlValueAsString(lineAt(lines, f + 4), QString()) : QString();
    const int e = descriptionShown ? 3 : 0;
    // Example: a shown description gives e = 3, so the empty flag is read at f+12, else at f+9.
    int emptyLine = f + e + 9;
    if (freeform) {
        const int position = findLineIn(lines, kFieldPositionLine, f + 1, field.end);
        // In a freeform page the flag is six lines after the position line; without that line
        // emptyLine is -1.
        emptyLine = position >= 0 ? position + 6 : -1;
    }
    // A flag line at or past the field's end counts as empty.
    const bool empty = emptyLine < field.end ? getXmlValueAsBoolean(lineAt(lines, emptyLine), true) : true;
    if (empty) {
        // An empty field prints at most its header and one blank line.
        if (!description.trimmed().isEmpty()) {
            printFieldHeader(description, number);
            appendLine(QStringLiteral(" "));
        }
        return;
    }
    // Content runs from two lines after the empty flag up to the content end line; without that
    // end nothing of the field is printed, not even its header.
    const int contentEnd = findLineIn(lines, kFieldContentEndLine, emptyLine + 1, field.end);
    if (contentEnd < 0)
        return;
    loadJoinBuffer(lines, emptyLine + 2, contentEnd);
    printFieldHeader(description, number);
    copyJoinBuffer();
    appendLine(QStringLiteral(" "));
    appendLine(QStringLiteral(" "));
}

// Example: "Notes" as category 4 prints "Notes     [Category 4]" three points larger, then the
// category rule.
void TCategoryPrintDocument::printCategoryHeader(int categoryNumber, const QString& categoryName)
{
    appendLine(QStringLiteral(" "));
    appendBoldLine(categoryName + QStringLiteral("     [") + QStringLiteral("Category") + QStringLiteral(" ") +
                       QString::number(categoryNumber) + QStringLiteral("]"),
                   3);
    appendRuleLine(QStringLiteral("category"));
}

void TCategoryPrintDocument::printPageHeader(int pageNumber, const QString& pageName, const QString& description)
{
    // A non-blank description takes the place of the page name.
    const QString shown = description.trimmed().isEmpty() ? pageName : description;
    appendLine(QStringLiteral(" "));
    appendBoldLine(QStringLiteral("Page ") + QString::number(pageNumber) + QStringLiteral(" ") + shown, 3);
    appendRuleLine(QStringLiteral("page"));
}

void TCategoryPrintDocument::printFieldHeader(const QString& description, int fieldNumber)
{
    // Field 1 without a description prints no header; later fields print a bold line and a rule
    // even when it is empty.
    if (fieldNumber <= 1 && description.isEmpty())
        return;
    if (fieldNumber == 1)
        appendLine(QStringLiteral(" "));
    appendBoldLine(description, 1);
    appendRuleLine(QStringLiteral("field"));
}

// Same reset as build, but no progress calls and no page structure: the whole file is one field's
// text.
void TCategoryPrintDocument::buildFieldPreview(const QString& fieldFile, const QString& title)
{
    m_document.clear();
    addSeparatorPictures();
    m_startedLines = false;
    m_incomplete.clear();
    QTextDocument join;
    m_join = &join;
    if (!title.isEmpty()) {
        appendLine(QStringLiteral(" "));
        appendBoldLine(title, 1);
        appendRuleLine(QStringLiteral("page"));
    }
    QFile file(fieldFile);
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = file.readAll();
        // Text that does not parse as RTF is shown as decoded plain text.
        if (!Rtf::readRtf(bytes, join))
            join.setPlainText(CodePage1252::decode(bytes));
        copyJoinBuffer();
    } else {
        noteIncomplete(QStringLiteral("the text of the field could not be read."));
    }
    m_join = nullptr;
    putIncompleteNoticeOnTop();
}

void TCategoryPrintDocument::appendLine(const QString& text)
{
    QTextCursor cursor(&m_document);
    cursor.movePosition(QTextCursor::End);
    // A cleared document still has one empty block, so the first line writes into it and only
    // later lines open a new block.
    if (m_startedLines)
        cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
    m_startedLines = true;
    cursor.insertText(text, QTextCharFormat());
}

void TCategoryPrintDocument::appendBoldLine(const QString& text, int extraPoints)
{
    const QTextCharFormat bold = boldFormat(m_document, extraPoints);
    QTextCursor cursor(&m_document);
    cursor.movePosition(QTextCursor::End);
    // On the first line the existing block takes the bold format too, so its empty start is not in
    // the plain size.
    if (m_startedLines)
        cursor.insertBlock(QTextBlockFormat(), bold);
    else
        cursor.setBlockCharFormat(bold);
    m_startedLines = true;
    cursor.insertText(text, bold);
}

void TCategoryPrintDocument::appendRuleLine(const QString& rule)
{
    // The rule goes on a line of its own, after whatever line came before.
    appendLine(QString());
    QTextCursor cursor(&m_document);
    cursor.movePosition(QTextCursor::End);
    QTextImageFormat image;
    image.setName(QStringLiteral("separator://") + rule);
    cursor.insertImage(image);
    cursor.insertText(QStringLiteral(" "), QTextCharFormat());
}

void TCategoryPrintDocument::loadJoinBuffer(const QStringList& lines, int first, int end)
{
    QByteArray stream;
    // The lines are turned back into bytes and rejoined with CRLF, so the RTF reader sees the
    // field as it was stored.
    for (int i = first; i < end; ++i) {
        stream += CodePage1252::encode(lines[i]);
        stream += "\r\n";
    }
    m_join->clear();
    if (!Rtf::readRtf(stream, *m_join))
        m_join->setPlainText(CodePage1252::decode(stream).chopped(stream.endsWith("\r\n") ? 2 : 0));
}

void TCategoryPrintDocument::copyJoinBuffer()
{
    // Pictures live in each document under names that start again in every
    // field; they get names of their own in the preview before the text moves.
    struct TPicture
    {
        int position;
        int length;
        QTextImageFormat format;
    };
    // Pictures are collected first and renamed afterwards, so changing formats does not reshape
    // the fragments while they are walked.
    std::vector<TPicture> pictures;
    for (QTextBlock block = m_join->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.charFormat().isImageFormat())
                pictures.push_back({fragment.position(), fragment.length(), fragment.charFormat().toImageFormat()});
        }
    }
    for (TPicture& picture : pictures) {
        const QString own = QStringLiteral("printpicture://%1").arg(++m_copiedPictures);
        m_document.addResource(QTextDocument::ImageResource, QUrl(own),
                               m_join->resource(QTextDocument::ImageResource, QUrl(picture.format.name())));
        picture.format.setName(own);
        QTextCursor select(m_join);
        select.setPosition(picture.position);
        select.setPosition(picture.position + picture.length, QTextCursor::KeepAnchor);
        select.setCharFormat(picture.format);
    }
    // The join text starts on a line of its own.
    appendLine(QString());
    QTextCursor cursor(&m_document);
    cursor.movePosition(QTextCursor::End);
    cursor.insertFragment(QTextDocumentFragment(m_join));
}

void TCategoryPrintDocument::noteIncomplete(const QString& reason)
{
    m_incomplete.append(incompleteText(reason));
}

void TCategoryPrintDocument::putIncompleteNoticeOnTop()
{
    if (m_incomplete.isEmpty())
        return;
    // Bold one point up, in dark red, so the notice stands apart from the headers.
    QTextCharFormat warning = boldFormat(m_document, 1);
    warning.setForeground(QColor(Qt::red).darker(120));
    QTextCursor cursor(&m_document);
    cursor.movePosition(QTextCursor::Start);
    // Each reason is inserted before a new block at the cursor, which then sits after it, so the
    // reasons read in the order they were noted.
    for (const QString& reason : std::as_const(m_incomplete)) {
        cursor.insertText(reason, warning);
        cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
    }
}

void TCategoryPrintDocument::advance()
{
    // Without a callback, progress is simply skipped.
    if (m_progress)
        m_progress();
}
