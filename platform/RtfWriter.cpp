/*
 * Turns a QTextDocument into RTF bytes. write() first walks every block to gather fonts and
 * colours, then writes the body into m_out by walking the root frame, its tables, blocks and
 * fragments. During that walk, fontIndex, colorIndex and tableListIndex keep adding table entries.
 * Only after the body is done is it swapped out, the header with the font, colour and list tables
 * written, and the body appended, so every index the body uses has its entry. Character formatting
 * is written only as differences from m_state. m_needSpace records whether the last control word
 * still needs a space before literal text.
 */
#include "Rtf.h"

#include "CodePage1252.h"
#include "RtfListNumbers.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QImageReader>
#include <QtEndian>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextList>
#include <QTextTable>
#include <QUrl>

#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

namespace Rtf {
namespace {

struct TRunState
{
    // -1 for font and size means nothing has been written yet, so the first run always writes \f
    // and \fs.
    int font = -1;
    int halfPoints = -1;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    bool protect = false;
    // 1 for superscript, -1 for subscript, 0 for neither.
    int verticalAlign = 0;
    // Colour table indices; 0 is the empty first entry of the table, meaning no colour of its own.
    int foreground = 0;
    int background = 0;
};

// A list of the document's list table as it is written: its levels as the
// first item of each level shows them.
struct TWrittenList
{
    // The list's ListOverride property value, which groups the blocks of one document list.
    int documentList = 0;
    // Indexed by the ListLevel property, clamped to 0..8; a level stays empty until a block of
    // that level is seen.
    std::array<std::optional<QTextListFormat>, 9> levels;
};

// A font name as the font table can carry it: no control characters, no
// semicolon (it ends the entry), no blanks around it.
QString tableName(const QString& family)
{
    QString name = family;
    // For example "  Times;New\n " becomes "TimesNew".
    name.removeIf([](QChar c) { return c.unicode() < 0x20 || c == u';'; });
    return name.trimmed();
}

QString familyOf(const QTextCharFormat& format, const QString& fallback)
{
    const QStringList families = format.fontFamilies().toStringList();
    // Only the first family is used; if cleaning empties it, the cleaned fallback is used instead.
    const QString name = families.isEmpty() ? QString() : tableName(families.first());
    return name.isEmpty() ? tableName(fallback) : name;
}

int halfPointsOf(const QTextCharFormat& format, const QFont& fallback)
{
    double points = format.fontPointSize();
    // A format without its own size takes the fallback font's size, or 12 points if that has none
    // either.
    if (points <= 0)
        points = fallback.pointSizeF() > 0 ? fallback.pointSizeF() : 12.0;
    // RTF sizes are in half points: 10.5 points gives \fs21. The result is clamped to 2..3276.
    return qBound(2, int(std::lround(points * 2)), 3276);
}

class TWriter
{
public:
    explicit TWriter(const QTextDocument& document) : m_doc(document) {}

    QByteArray write();

private:
    void collectTables();
    void writeFrame(const QTextFrame* frame, int nesting);
    void writeTable(const QTextTable* table, int nesting);
    void writeRowDefinition(const QTextTable* table, int row, const std::vector<int>& rights);
    void writeCellBorders(const QTextTableCellFormat& format);
    void writeKept(const QTextCharFormat& format);
    int fontIndex(const QString& family);
    int colorIndex(const QColor& color);
    void writeHeader();
    void writeBlock(const QTextBlock& block, int nesting, const char* endMark);
    void writeListMarker(const QTextBlock& block, QTextList* list);
    int tableListIndex(const QTextListFormat& format);
    QByteArray listTables() const;
    void writeRunFormat(const QTextCharFormat& format);
    void writeText(const QString& text);
    void writeImage(const QTextImageFormat& format);
    void writeHex(const QByteArray& data);
    void openField(const QString& href);
    void closeField();
    // Any literal text written next needs a separating space, or its letters or digits would join
    // the control word.
    void word(const char* text) { m_out += text; m_needSpace = true; }
    void word(const char* text, int value)
    {
        m_out += text;
        m_out += QByteArray::number(value);
        m_needSpace = true;
    }
    // The line break already ends a control word, so no space is owed after it.
    void lineBreak() { m_out += "\r\n"; m_needSpace = false; }

    const QTextDocument& m_doc;
    QByteArray m_out;
    bool m_needSpace = false;
    QStringList m_fonts;
    // The file's first colour entry is the empty one that "\colortbl ;" writes, so index i of this
    // vector is table entry i + 1.
    std::vector<QColor> m_colors;  // table entries from 1
    // Index of the font-table entry that gets \fcharset2, or -1 if there is none.
    int m_symbolFont = -1;
    TRunState m_state;
    // Saved by openField and restored by closeField, because the field's groups undo any
    // formatting written inside them.
    TRunState m_stateBeforeField;
    // The href as the document has it, quotes included. It is empty when no field is open, and
    // writeBlock compares it with each fragment's href.
    QString m_fieldHref;
    bool m_inRun = false;  // writing document text (not a table entry or marker)
    std::unique_ptr<TListNumbers> m_numbers;
    QFont m_defaultFont;
    QString m_fallbackFamily;
    // Cache of the last FontFamilies property seen, so that runs side by side skip the font-table
    // lookup.
    QVariant m_lastFamilies;
    bool m_lastFamiliesSet = false;
    int m_lastFont = 0;
    std::vector<TWrittenList> m_lists;
};

int TWriter::fontIndex(const QString& family)
{
    // Exact, case-sensitive match; the position in the list is the number written after \f.
    const int at = int(m_fonts.indexOf(family));
    if (at >= 0)
        return at;
    m_fonts.append(family);
    return int(m_fonts.size()) - 1;
}

int TWriter::colorIndex(const QColor& color)
{
    // Compared by rgb(), so alpha is dropped: two colours that differ only in alpha share one
    // entry.
    const QRgb rgb = color.rgb();
    for (size_t i = 0; i < m_colors.size(); ++i) {
        if (m_colors[i].rgb() == rgb)
            return int(i) + 1;
    }
    m_colors.push_back(QColor(rgb));
    // The 1-based index of the newly appended entry, matching the file's table numbering.
    return int(m_colors.size());
}

void TWriter::collectTables()
{
    const QString fallback = m_doc.defaultFont().family().isEmpty() ? QStringLiteral("Arial") : m_doc.defaultFont().family();
    bool bullets = false;
    for (QTextBlock block = m_doc.begin(); block.isValid(); block = block.next()) {
        // A disc list is written with a bullet in the symbol font, so that font must be in the
        // table.
        if (block.textList() && block.textList()->format().style() == QTextListFormat::ListDisc)
            bullets = true;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            const QTextCharFormat format = fragment.charFormat();
            fontIndex(familyOf(format, fallback));
            if (format.hasProperty(QTextFormat::ForegroundBrush))
                colorIndex(format.foreground().color());
            if (format.hasProperty(QTextFormat::BackgroundBrush))
                colorIndex(format.background().color());
        }
    }
    // An empty document still needs entry 0 for \deff0 to name.
    if (m_fonts.isEmpty())
        m_fonts.append(fallback);
    for (int i = 0; i < m_fonts.size(); ++i) {
        // Case-insensitive; if several names match, the last one wins.
        if (m_fonts[i].compare(QLatin1String("Symbol"), Qt::CaseInsensitive) == 0)
            m_symbolFont = i;
    }
    if (bullets && m_symbolFont < 0)
        m_symbolFont = fontIndex(QStringLiteral("Symbol"));
}

void TWriter::writeHeader()
{
    // \deff0 makes entry 0 the default font; collectTables guarantees that entry exists.
    m_out += "{\\rtf1\\ansi\\ansicpg1252\\deff0\\nouicompat\\deflang1033{\\fonttbl";
    for (int i = 0; i < m_fonts.size(); ++i) {
        m_out += "{\\f" + QByteArray::number(i) + "\\fnil\\fcharset" + (i == m_symbolFont ? "2 " : "0 ");
        const QString name = m_fonts[i];
        // The name follows the charset's own space, so writeText must not add another one.
        m_needSpace = false;
        writeText(name);
        m_out += ";}";
    }
    m_out += "}";
    lineBreak();
    if (!m_colors.empty()) {
        // The leading ";" is the empty entry 0 that colour indices count from.
        m_out += "{\\colortbl ;";
        for (const QColor& c : m_colors) {
            m_out += "\\red" + QByteArray::number(c.red()) + "\\green" + QByteArray::number(c.green()) + "\\blue" +
                     QByteArray::number(c.blue()) + ';';
        }
        m_out += "}";
        lineBreak();
    }
    // Empty when no block carries a ListOverride.
    m_out += listTables();
    m_out += "\\viewkind4\\uc1 ";
    lineBreak();
}

void TWriter::writeListMarker(const QTextBlock& block, QTextList* list)
{
    const QTextListFormat::Style style = list->format().style();
    if (style == QTextListFormat::ListDisc) {
        // Font 0 is used only if the document has no Symbol entry, which collectTables prevents
        // whenever a disc list exists.
        const int symbol = m_symbolFont >= 0 ? m_symbolFont : 0;
        m_out += "{\\pntext\\f" + QByteArray::number(symbol) + "\\'B7\\tab}{\\*\\pn\\pnlvlblt\\pnf" +
                 QByteArray::number(symbol) + "\\pnindent0{\\pntxtb\\'B7}}";
        // The marker is all closed groups, so no space is owed.
        m_needSpace = false;
        return;
    }
    if (style == QTextListFormat::ListCircle || style == QTextListFormat::ListSquare) {
        // Drawn in the text font: "o" as word processors do, a small square as a Unicode character.
        const QByteArray bullet = style == QTextListFormat::ListCircle ? "o" : "\\u9642?";
        m_out += "{\\pntext\\f0 " + bullet + "\\tab}{\\*\\pn\\pnlvlblt\\pnf0\\pnindent0{\\pntxtb " + bullet + "}}";
        m_needSpace = false;
        return;
    }
    // Decimal numbering is used for every style not named in the switch.
    const char* kind = "\\pndec";
    switch (style) {
    case QTextListFormat::ListLowerAlpha: kind = "\\pnlcltr"; break;
    case QTextListFormat::ListUpperAlpha: kind = "\\pnucltr"; break;
    case QTextListFormat::ListLowerRoman: kind = "\\pnlcrm"; break;
    case QTextListFormat::ListUpperRoman: kind = "\\pnucrm"; break;
    default: break;
    }
    const QTextListFormat listFormat = list->format();
    const QString prefix = listFormat.hasProperty(QTextFormat::ListNumberPrefix) ? listFormat.numberPrefix() : QString();
    // With no suffix property the marker text after the number defaults to ".". With no prefix
    // property there is no text before it.
    const QString suffix = listFormat.hasProperty(QTextFormat::ListNumberSuffix) ? listFormat.numberSuffix()
                                                                                : QStringLiteral(".");
    // Numbers counted by TListNumbers take precedence over Qt's own item text.
    QString marker = m_numbers->isCounted(block) ? m_numbers->markerOf(block) : list->itemText(block);
    m_out += "{\\pntext\\f0 ";
    m_needSpace = false;
    writeText(marker);
    // \pntext carries the visible marker. The \*\pn group describes the numbering for readers that
    // rebuild it.
    m_out += "\\tab}{\\*\\pn\\pnlvlbody\\pnf0\\pnindent0\\pnstart1";
    m_out += kind;
    if (!prefix.isEmpty()) {
        m_out += "{\\pntxtb ";
        m_needSpace = false;
        writeText(prefix);
        m_out += '}';
    }
    m_out += "{\\pntxta ";
    m_needSpace = false;
    writeText(suffix);
    m_out += "}}";
    m_needSpace = false;
}

void TWriter::writeRunFormat(const QTextCharFormat& format)
{
    TRunState next;
    // Runs side by side mostly share their font: its table entry is looked up once.
    const QVariant families = format.property(QTextFormat::FontFamilies);
    // Compares the raw FontFamilies variant, so formats with equal family lists share one lookup.
    if (!m_lastFamiliesSet || families != m_lastFamilies) {
        m_lastFamilies = families;
        m_lastFamiliesSet = true;
        m_lastFont = fontIndex(familyOf(format, m_fallbackFamily));
    }
    next.font = m_lastFont;
    next.halfPoints = halfPointsOf(format, m_defaultFont);
    // DemiBold and heavier count as bold.
    next.bold = format.fontWeight() >= QFont::DemiBold;
    next.italic = format.fontItalic();
    next.underline = format.fontUnderline();
    next.strike = format.fontStrikeOut();
    next.protect = format.boolProperty(ProtectedText);
    next.verticalAlign = format.verticalAlignment() == QTextCharFormat::AlignSuperScript ? 1
                         : format.verticalAlignment() == QTextCharFormat::AlignSubScript ? -1
                                                                                         : 0;
    // colorIndex can add colours here while the body is written, which the header written
    // afterwards still picks up.
    next.foreground = format.hasProperty(QTextFormat::ForegroundBrush) ? colorIndex(format.foreground().color()) : 0;
    next.background = format.hasProperty(QTextFormat::BackgroundBrush) ? colorIndex(format.background().color()) : 0;

    // Only what changed is written. For example, going from a bold run to a plain italic one
    // writes "\b0\i" and nothing for font or size if those are equal.
    if (next.bold != m_state.bold)
        word(next.bold ? "\\b" : "\\b0");
    if (next.italic != m_state.italic)
        word(next.italic ? "\\i" : "\\i0");
    if (next.underline != m_state.underline)
        word(next.underline ? "\\ul" : "\\ulnone");
    if (next.strike != m_state.strike)
        word(next.strike ? "\\strike" : "\\strike0");
    if (next.protect != m_state.protect)
        word(next.protect ? "\\protect" : "\\protect0");
    if (next.verticalAlign != m_state.verticalAlign)
        word(next.verticalAlign > 0 ? "\\super" : next.verticalAlign < 0 ? "\\sub" : "\\nosupersub");
    if (next.foreground != m_state.foreground)
        word("\\cf", next.foreground);
    if (next.background != m_state.background)
        word("\\highlight", next.background);
    if (next.font != m_state.font)
        word("\\f", next.font);
    if (next.halfPoints != m_state.halfPoints)
        word("\\fs", next.halfPoints);
    m_state = next;
}

void TWriter::writeText(const QString& text)
{
    const qsizetype size = text.size();
    const char16_t* chars = reinterpret_cast<const char16_t*>(text.constData());
    for (qsizetype at = 0; at < size; ++at) {
        const char16_t c = chars[at];
        // '<' is left out of the fast path so it always goes through the \'hh escape below.
        if (c >= 0x20 && c < 0x7F && c != u'\\' && c != u'{' && c != u'}' && c != u'<') {
            // Plain ASCII, most of any text, goes in as one piece.
            qsizetype end = at + 1;
            while (end < size && chars[end] >= 0x20 && chars[end] < 0x7F && chars[end] != u'\\' && chars[end] != u'{' &&
                   chars[end] != u'}' && chars[end] != u'<')
                ++end;
            // Owed only after a control word; once the space is written, the next control word
            // resets the flag.
            if (m_needSpace) {
                m_out += ' ';
                m_needSpace = false;
            }
            const qsizetype old = m_out.size();
            m_out.resize(old + (end - at));
            char* out = m_out.data() + old;
            for (qsizetype k = at; k < end; ++k)
                *out++ = char(chars[k]);
            // The loop's increment moves at to end, the first character the fast path did not
            // take.
            at = end - 1;
            continue;
        }
        const QChar qc(c);
        const auto separate = [this]() {
            if (m_needSpace) {
                m_out += ' ';
                m_needSpace = false;
            }
        };
        if (c == u'\t') {
            word("\\tab");
            continue;
        }
        // U+2028, LF and CR all become a line break inside the paragraph; paragraphs themselves
        // are written by writeBlock.
        if (c == 0x2028 || c == u'\n' || c == u'\r') {
            word("\\line");
            continue;
        }
        // The characters RTF has symbols for, as the rich-edit control writes them.
        if (c == 0x00A0 || c == 0x00AD || c == 0x2011) {
            m_out += c == 0x00A0 ? "\\~" : c == 0x00AD ? "\\-" : "\\_";
            m_needSpace = false;
            continue;
        }
        // Other control characters and U+FFFC, the object placeholder, are dropped.
        if (c < 0x20 || c == 0xFFFC)
            continue;
        if (c == u'\\' || c == u'{' || c == u'}') {
            separate();
            m_out += '\\';
            m_out += char(c);
            continue;
        }
        // Of all characters below 0x80, only DEL (0x7F) is still unhandled at this point.
        if (c < 0x80 && c != u'<') {
            separate();
            m_out += char(c);
            continue;
        }
        // A character counts as code page 1252 only if it encodes to something other than "?" and
        // decodes back to itself.
        const QByteArray encoded = CodePage1252::encode(QString(qc));
        // In a symbol font a byte means a glyph of that font, so other text goes as Unicode.
        const bool symbolFont = m_symbolFont >= 0 && m_state.font == m_symbolFont && m_inRun;
        if (c == u'<' || (!symbolFont && encoded != "?" && CodePage1252::decode(encoded) == QString(qc))) {
            // Hex-escaped, so no line of the result can ever look like a closing tag.
            static const char kHex[] = "0123456789abcdef";
            // For example 'é' becomes \'e9 and '<' becomes \'3c.
            const auto b = static_cast<unsigned char>(encoded[0]);
            m_out += "\\'";
            m_out += kHex[b >> 4];
            m_out += kHex[b & 15];
            m_needSpace = false;
            continue;
        }
        m_out += "\\u" + QByteArray::number(qint16(c)) + '?';
        m_needSpace = false;
    }
}

void TWriter::writeImage(const QTextImageFormat& format)
{
    // A picture group kept from an earlier read is written back byte for byte and takes precedence
    // over every other path.
    const QByteArray raw = format.property(PictureRawGroup).toByteArray();
    if (!raw.isEmpty()) {
        m_out += raw;
        m_needSpace = false;
        return;
    }
    QString type = format.property(PictureBlipType).toString();
    QByteArray data = format.property(PictureData).toByteArray();
    QSize natural;
    const bool keepData = !data.isEmpty() && (type == QLatin1String("png") || type == QLatin1String("jpeg") ||
                                              type == QLatin1String("dib"));
    // Metafile types keep the native and goal sizes stored with them instead of sizes derived
    // here.
    const char* nativeWord = type == QLatin1String("wmf")    ? "\\wmetafile8"
                             : type == QLatin1String("emf")  ? "\\emfblip"
                             : type == QLatin1String("pict") ? "\\macpict"
                                                             : nullptr;
    if (!data.isEmpty() && nativeWord) {
        // A picture Qt cannot draw whose group could not be kept as it was: its data in hex.
        m_out += "{\\pict";
        m_out += nativeWord;
        m_out += "\\picw" + QByteArray::number(format.property(PictureNativeWidth).toInt());
        m_out += "\\pich" + QByteArray::number(format.property(PictureNativeHeight).toInt());
        m_out += "\\picwgoal" + QByteArray::number(format.property(PictureGoalWidth).toInt());
        m_out += "\\pichgoal" + QByteArray::number(format.property(PictureGoalHeight).toInt());
        writeHex(data);
        return;
    }
    // DIB data is measured from its header, not through QImageReader.
    if (keepData && type == QLatin1String("dib")) {
        // Width and height stand in the bitmap header.
        if (data.size() >= 12)
            natural = QSize(qFromLittleEndian<qint32>(data.constData() + 4),
                            qAbs(qFromLittleEndian<qint32>(data.constData() + 8)));
    } else if (keepData) {
        QBuffer buffer(&data);
        buffer.open(QIODevice::ReadOnly);
        natural = QImageReader(&buffer).size();
    } else {
        // Without kept data, the image resource is loaded from the document and re-encoded as PNG.
        // Nothing is written if it cannot be loaded.
        const QVariant resource = m_doc.resource(QTextDocument::ImageResource, QUrl(format.name()));
        const QImage image = resource.typeId() == QMetaType::QByteArray ? QImage::fromData(resource.toByteArray())
                                                                        : resource.value<QImage>();
        if (image.isNull())
            return;
        data.clear();
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        type = QStringLiteral("png");
        natural = image.size();
    }
    // A size from the format wins over the picture's own. Fractional pixels are rounded.
    const int widthPx = format.width() > 0 ? int(std::lround(format.width())) : natural.width();
    const int heightPx = format.height() > 0 ? int(std::lround(format.height())) : natural.height();
    m_out += "{\\pict{\\*\\picprop}";
    m_out += type == QLatin1String("png") ? "\\pngblip" : type == QLatin1String("jpeg") ? "\\jpegblip" : "\\dibitmap0";
    m_out += "\\picw" + QByteArray::number(natural.isValid() ? natural.width() : widthPx);
    m_out += "\\pich" + QByteArray::number(natural.isValid() ? natural.height() : heightPx);
    // Pixels to twips at 15 each: a 100×50 picture with no size of its own gives
    // \picw100\pich50\picwgoal1500\pichgoal750.
    m_out += "\\picwgoal" + QByteArray::number(widthPx * 15);
    m_out += "\\pichgoal" + QByteArray::number(heightPx * 15);
    writeHex(data);
}

void TWriter::writeHex(const QByteArray& data)
{
    m_out += "\r\n";
    const QByteArray hex = data.toHex();
    // 128 hex digits, which is 64 bytes, to a line. Empty data gives only the line break and the
    // closing brace.
    for (qsizetype at = 0; at < hex.size(); at += 128) {
        m_out += QByteArrayView(hex).sliced(at, qMin<qsizetype>(128, hex.size() - at));
        m_out += "\r\n";
    }
    // Closes the \pict group that the caller opened.
    m_out += "}";
    m_needSpace = false;
}

void TWriter::openField(const QString& href)
{
    m_stateBeforeField = m_state;
    QString target = href;
    // Quotes are removed because the field instruction delimits the target with them.
    target.remove(u'"');
    m_out += "{\\field{\\*\\fldinst{HYPERLINK \"";
    m_needSpace = false;
    writeText(target);
    m_out += "\"}}{\\fldrslt{";
    m_needSpace = false;
    // Keeps the original href so that writeBlock's comparison with the fragment's href matches.
    m_fieldHref = href;
}

void TWriter::closeField()
{
    // Closes the inner group, the \fldrslt group and the \field group that openField left open.
    m_out += "}}}";
    m_needSpace = false;
    m_state = m_stateBeforeField;
    m_fieldHref.clear();
}

void TWriter::writeKept(const QTextCharFormat& format)
{
    if (format.hasProperty(KeptGroup)) {
        // A kept group is written as it came, without a run format of its own.
        const QByteArray group = format.property(KeptGroup).toByteArray();
        m_out += group;
        m_needSpace = false;
        return;
    }
    writeRunFormat(format);
    m_out += "{\\v";
    // "\v" is a control word and needs a space before the hidden text.
    m_needSpace = true;
    m_inRun = true;
    writeText(format.property(HiddenText).toString());
    m_inRun = false;
    m_out += '}';
    m_needSpace = false;
}

void TWriter::writeBlock(const QTextBlock& block, int nesting, const char* endMark)
{
    const QTextBlockFormat format = block.blockFormat();
    // \pard resets the paragraph properties, so every block writes all of its own.
    m_out += "\\pard";
    if (nesting > 0)
        m_out += "\\intbl";
    // Depth 1 is the default for \intbl, so \itap is written only for nested tables.
    if (nesting > 1)
        m_out += "\\itap" + QByteArray::number(nesting);
    m_needSpace = true;
    QTextList* list = block.textList();
    if (list) {
        writeListMarker(block, list);
        // \ls and \ilvl are written only for lists that carry a ListOverride, the same lists that
        // tableListIndex puts in the list table.
        if (list->format().hasProperty(ListOverride)) {
            word("\\ls", tableListIndex(list->format()));
            word("\\ilvl", qBound(0, list->format().intProperty(ListLevel), 8));
        }
    }
    switch (format.alignment() & Qt::AlignHorizontal_Mask) {
    case Qt::AlignRight: word("\\qr"); break;
    case Qt::AlignHCenter: word("\\qc"); break;
    case Qt::AlignJustify: word("\\qj"); break;
    default: break;
    }
    // Pixels to twips at 15 each; for example a text indent of -24 px gives \fi-360.
    const auto twips = [](double px) { return int(std::lround(px * 15.0)); };
    if (twips(format.textIndent()) != 0)
        word("\\fi", twips(format.textIndent()));
    if (twips(format.leftMargin()) != 0)
        word("\\li", twips(format.leftMargin()));
    if (twips(format.rightMargin()) != 0)
        word("\\ri", twips(format.rightMargin()));

    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (!fragment.isValid())
            continue;
        const QTextCharFormat charFormat = fragment.charFormat();
        const QString href = charFormat.isAnchor() ? charFormat.anchorHref() : QString();
        // A field opens and closes only where the href changes, so adjacent fragments with one
        // link share a field.
        if (href != m_fieldHref) {
            if (!m_fieldHref.isEmpty())
                closeField();
            if (!href.isEmpty())
                openField(href);
        }
        // Equal objects side by side share one fragment: one of them for each character.
        if (charFormat.objectType() == KeptTextObject) {
            // One kept object is written for each character of the fragment.
            for (qsizetype n = 0; n < fragment.length(); ++n)
                writeKept(charFormat);
            continue;
        }
        if (charFormat.isImageFormat()) {
            for (qsizetype n = 0; n < fragment.length(); ++n)
                writeImage(charFormat.toImageFormat());
            continue;
        }
        // The format is written even for a note mark, so \chftn appears in the run's formatting.
        writeRunFormat(charFormat);
        if (charFormat.boolProperty(NoteMark)) {
            // The number is the reader's to count again.
            word("\\chftn");
            continue;
        }
        m_inRun = true;
        writeText(fragment.text());
        m_inRun = false;
    }
    // A field never stays open past its paragraph.
    if (!m_fieldHref.isEmpty())
        closeField();
    // An empty line is as high as its paragraph mark's font: written in the
    // format of the line before, it would grow or shrink when read back.
    if (block.length() <= 1 && !list)
        writeRunFormat(block.charFormat());
    // endMark is \par, \cell or \nestcell, as the caller chose.
    m_out += endMark;
    lineBreak();
}

// Cell boundaries in twips, from the fixed column widths the table carries.
std::vector<int> cellBoundaries(const QTextTable* table)
{
    const QList<QTextLength> constraints = table->format().columnWidthConstraints();
    std::vector<int> rights;
    int right = 0;
    for (int column = 0; column < table->columns(); ++column) {
        const QTextLength length = column < constraints.size() ? constraints[column] : QTextLength();
        // A column without a fixed positive width gets 2880 twips, two inches.
        const int twips = length.type() == QTextLength::FixedLength && length.rawValue() > 0
                              ? int(std::lround(length.rawValue() * 15.0))
                              : 1440 * 2;
        // Boundaries are cumulative right edges: a fixed 100 px column then a free one gives 1500
        // and 4380.
        right += qBound(15, twips, 31680);
        rights.push_back(right);
    }
    return rights;
}

void TWriter::writeRowDefinition(const QTextTable* table, int row, const std::vector<int>& rights)
{
    // The gap and left edge are the same for every row.
    m_out += "\\trowd\\trgaph108\\trleft0";
    const QTextTableCellFormat first = table->cellAt(row, 0).format().toTableCellFormat();
    // The row height comes from the row's first cell and is written as the stored number.
    if (first.hasProperty(TableRowHeight))
        m_out += "\\trrh" + QByteArray::number(first.intProperty(TableRowHeight));
    for (int column = 0; column < table->columns(); ++column) {
        const QTextTableCell cell = table->cellAt(row, column);
        // A cell that starts in an earlier row continues a vertical merge. Only the column where a
        // tall cell starts gets \clvmgf.
        if (cell.row() < row)
            m_out += "\\clvmrg";
        else if (cell.rowSpan() > 1 && cell.column() == column)
            m_out += "\\clvmgf";
        if (cell.column() < column)
            m_out += "\\clmrg";
        else if (cell.columnSpan() > 1)
            m_out += "\\clmgf";
        const QTextTableCellFormat format = cell.format().toTableCellFormat();
        // colorIndex adds cell colours to the colour table while the body is written.
        if (format.hasProperty(QTextFormat::BackgroundBrush))
            m_out += "\\clcbpat" + QByteArray::number(colorIndex(format.background().color()));
        if (format.verticalAlignment() == QTextCharFormat::AlignMiddle)
            m_out += "\\clvertalc";
        else if (format.verticalAlignment() == QTextCharFormat::AlignBottom)
            m_out += "\\clvertalb";
        writeCellBorders(format);
        // rights has one entry per column, from cellBoundaries of the same table.
        m_out += "\\cellx" + QByteArray::number(rights[size_t(column)]);
    }
    m_needSpace = false;
}

// The cell's own borders as it has them; a cell without them has the thin lines
// of a table made here.
void TWriter::writeCellBorders(const QTextTableCellFormat& format)
{
    // The top-border property decides for all four sides: without it, each side gets the 10-twip
    // single line.
    if (!format.hasProperty(QTextFormat::TableCellTopBorder)) {
        m_out += "\\clbrdrt\\brdrw10\\brdrs\\clbrdrl\\brdrw10\\brdrs\\clbrdrb\\brdrw10\\brdrs\\clbrdrr\\brdrw10\\brdrs";
        return;
    }
    // Qt's sides are top, bottom, left, right; the file's order is top, left, bottom, right.
    static const std::pair<int, const char*> kSides[] = {{0, "\\clbrdrt"}, {2, "\\clbrdrl"}, {1, "\\clbrdrb"}, {3, "\\clbrdrr"}};
    for (const auto& [side, sideWord] : kSides) {
        m_out += sideWord;
        // The side number is added to the top-border property ids, so each side reads its own
        // width, style and brush.
        const double width = format.doubleProperty(QTextFormat::TableCellTopBorder + side);
        const auto style = QTextFrameFormat::BorderStyle(format.intProperty(QTextFormat::TableCellTopBorderStyle + side));
        if (width <= 0 || style == QTextFrameFormat::BorderStyle_None) {
            m_out += "\\brdrnone";
            continue;
        }
        // Width in twips clamped to 1..255: a 1 px border gives \brdrw15.
        m_out += "\\brdrw" + QByteArray::number(qBound(1, int(std::lround(width * 15.0)), 255));
        switch (style) {
        case QTextFrameFormat::BorderStyle_Double: m_out += "\\brdrdb"; break;
        case QTextFrameFormat::BorderStyle_Dotted: m_out += "\\brdrdot"; break;
        case QTextFrameFormat::BorderStyle_Dashed: m_out += "\\brdrdash"; break;
        case QTextFrameFormat::BorderStyle_DotDash: m_out += "\\brdrdashd"; break;
        case QTextFrameFormat::BorderStyle_DotDotDash: m_out += "\\brdrdashdd"; break;
        case QTextFrameFormat::BorderStyle_Inset: m_out += "\\brdrinset"; break;
        case QTextFrameFormat::BorderStyle_Outset: m_out += "\\brdroutset"; break;
        case QTextFrameFormat::BorderStyle_Groove: m_out += "\\brdrengrave"; break;
        case QTextFrameFormat::BorderStyle_Ridge: m_out += "\\brdremboss"; break;
        // Solid and any style not named above become a single line.
        default: m_out += "\\brdrs"; break;
        }
        const QVariant brush = format.property(QTextFormat::TableCellTopBorderBrush + side);
        if (brush.isValid())
            m_out += "\\brdrcf" + QByteArray::number(colorIndex(brush.value<QBrush>().color()));
    }
}

// Rows as the rich-edit control and word processors read them: the row
// definition, each cell's paragraphs closed by \cell, then \row. Nested tables
// use \itap, \nestcell and the row definition in \nesttableprops before \nestrow.
void TWriter::writeTable(const QTextTable* table, int nesting)
{
    // Top-level tables end cells with \cell, nested ones with \nestcell.
    const char* cellMark = nesting > 1 ? "\\nestcell" : "\\cell";
    const std::vector<int> rights = cellBoundaries(table);
    std::vector<std::pair<QTextBlock, const QTextFrame*>> items;
    for (int row = 0; row < table->rows(); ++row) {
        if (nesting == 1) {
            writeRowDefinition(table, row, rights);
            lineBreak();
        }
        for (int column = 0; column < table->columns(); ++column) {
            const QTextTableCell cell = table->cellAt(row, column);
            // A grid position whose cell starts elsewhere is covered by a merge.
            if (cell.row() != row || cell.column() != column) {
                // Covered by a merged cell: an empty cell of its own in the file.
                m_out += "\\pard\\intbl";
                if (nesting > 1)
                    m_out += "\\itap" + QByteArray::number(nesting);
                m_out += cellMark;
                lineBreak();
                continue;
            }
            // Collected first, so each item can see whether the next one is a frame.
            items.clear();
            for (auto it = cell.begin(); !it.atEnd(); ++it)
                items.emplace_back(it.currentBlock(), it.currentFrame());
            for (size_t n = 0; n < items.size(); ++n) {
                if (items[n].second) {
                    // A frame in a cell is a nested table, which writeFrame writes one level
                    // deeper.
                    writeFrame(items[n].second, nesting);
                    continue;
                }
                const QTextBlock block = items[n].first;
                // The empty paragraph Qt keeps before a table that opens the cell.
                if (n == 0 && n + 1 < items.size() && items[n + 1].second && block.length() <= 1)
                    continue;
                // The last paragraph of a cell ends it. Earlier ones end with \par.
                writeBlock(block, nesting, n + 1 == items.size() ? cellMark : "\\par");
            }
        }
        // A nested row's definition is written after its cells, inside \nesttableprops. The
        // \nonesttables paragraph is for readers without nested tables.
        if (nesting == 1) {
            m_out += "\\row";
        } else {
            m_out += "{\\*\\nesttableprops";
            writeRowDefinition(table, row, rights);
            m_out += "\\nestrow}{\\nonesttables\\par}";
        }
        lineBreak();
    }
}

void TWriter::writeFrame(const QTextFrame* frame, int nesting)
{
    if (const auto* table = qobject_cast<const QTextTable*>(frame)) {
        // Only tables raise the nesting; other frames write their contents at the depth they are
        // in.
        writeTable(table, nesting + 1);
        return;
    }
    std::vector<std::pair<QTextBlock, const QTextFrame*>> items;
    for (auto it = frame->begin(); !it.atEnd(); ++it)
        items.emplace_back(it.currentBlock(), it.currentFrame());
    for (size_t n = 0; n < items.size(); ++n) {
        if (items[n].second) {
            writeFrame(items[n].second, nesting);
            continue;
        }
        const QTextBlock block = items[n].first;
        // The empty paragraph Qt keeps before a table at the very start.
        if (n == 0 && n + 1 < items.size() && items[n + 1].second && block.length() <= 1)
            continue;
        // Paragraphs outside tables, and in frames that are not tables, all end with \par.
        writeBlock(block, nesting, "\\par");
    }
}

int TWriter::tableListIndex(const QTextListFormat& format)
{
    // Blocks whose lists share a ListOverride value share one list-table entry.
    const int documentList = format.intProperty(ListOverride);
    const size_t level = size_t(qBound(0, format.intProperty(ListLevel), 8));
    for (size_t i = 0; i < m_lists.size(); ++i) {
        if (m_lists[i].documentList == documentList) {
            // The first format seen for a level describes that level; later ones are not compared.
            if (!m_lists[i].levels[level])
                m_lists[i].levels[level] = format;
            return int(i) + 1;
        }
    }
    TWrittenList written;
    written.documentList = documentList;
    written.levels[level] = format;
    m_lists.push_back(written);
    // The 1-based index used both as \ls and as \listid.
    return int(m_lists.size());
}

namespace {

QByteArray hexByte(int value)
{
    static const char kHex[] = "0123456789abcdef";
    // Only the low 8 bits are written, as two lowercase hex digits.
    return QByteArray("\\'") + kHex[(value >> 4) & 15] + kHex[value & 15];
}

// A level's marker as \leveltext: its length first, the numbers' places as the bytes 0 to 8.
QByteArray levelTextGroup(const QString& text, QByteArray* places)
{
    QByteArray items;
    int length = 0;
    for (const QChar qc : text) {
        const char16_t c = qc.unicode();
        // The marker is cut at 250 characters, so its length fits in one byte.
        if (length >= 250)
            break;
        ++length;
        if (c >= kLevelPlaceholder && c < kLevelPlaceholder + 9) {
            // A placeholder becomes the level number as a byte. Its 1-based position goes into
            // \levelnumbers. Placeholder 0 followed by "." gives "{\leveltext\'02\'00.;}" with
            // places "\'01".
            items += hexByte(c - kLevelPlaceholder);
            *places += hexByte(length);
        } else if (c >= 0x20 && c < 0x80 && c != u'\\' && c != u'{' && c != u'}' && c != u';') {
            items += char(c);
        } else {
            // Each such character counts as one in the length, whatever its escape takes.
            items += "\\u" + QByteArray::number(qint16(c)) + " ?";
        }
    }
    return "{\\leveltext" + hexByte(length) + items + ";}";
}

}  // namespace

QByteArray TWriter::listTables() const
{
    if (m_lists.empty())
        return QByteArray();
    QByteArray tables = "{\\*\\listtable";
    for (size_t i = 0; i < m_lists.size(); ++i) {
        const QByteArray id = QByteArray::number(int(i) + 1);
        tables += "\r\n{\\list\\listtemplateid" + id;
        int last = 0;
        // Levels are written up to the highest one seen; lower levels that were never seen get
        // defaults.
        for (int level = 0; level < 9; ++level) {
            if (m_lists[i].levels[size_t(level)])
                last = level;
        }
        for (int level = 0; level <= last; ++level) {
            const std::optional<QTextListFormat>& format = m_lists[i].levels[size_t(level)];
            // A level with no format gets kind 0, placeholder text with a "." after it, and a
            // start of 1.
            const int kind = format ? format->intProperty(ListNumberKind) : 0;
            QByteArray places;
            const QString text = format ? format->stringProperty(ListLevelText)
                                        : QChar(char16_t(kLevelPlaceholder + level)) + QStringLiteral(".");
            const QByteArray textGroup = levelTextGroup(text, &places);
            tables += "{\\listlevel\\levelnfc" + QByteArray::number(kind) + "\\levelnfcn" + QByteArray::number(kind) +
                      "\\leveljc0\\leveljcn0\\levelfollow" + QByteArray::number(format ? format->intProperty(ListFollow) : 0) +
                      "\\levelstartat" + QByteArray::number(format && format->hasProperty(ListStart) ? format->intProperty(ListStart) : 1);
            if (format && format->boolProperty(ListNoRestart))
                tables += "\\levelnorestart1";
            if (format && format->boolProperty(ListLegal))
                tables += "\\levellegal1";
            // Each level is indented 720 twips further, with a hanging first line: level 2 gives
            // \fi-360\li2160.
            tables += textGroup + "{\\levelnumbers" + places + ";}\\fi-360\\li" + QByteArray::number(720 * (level + 1)) + "}";
        }
        tables += "\\listid" + id + "}";
    }
    tables += "}\r\n{\\*\\listoverridetable";
    for (size_t i = 0; i < m_lists.size(); ++i) {
        const QByteArray id = QByteArray::number(int(i) + 1);
        // Each \ls N maps to \listid N, with no level overrides.
        tables += "{\\listoverride\\listid" + id + "\\listoverridecount0\\ls" + id + "}";
    }
    tables += "}\r\n";
    return tables;
}

QByteArray TWriter::write()
{
    m_defaultFont = m_doc.defaultFont();
    m_fallbackFamily = m_defaultFont.family().isEmpty() ? QStringLiteral("Arial") : m_defaultFont.family();
    collectTables();
    // Must exist before the body is written, because writeListMarker asks it for numbers.
    m_numbers = std::make_unique<TListNumbers>(m_doc);
    // A size estimate of the body only; m_out still grows as needed.
    m_out.reserve(qsizetype(m_doc.characterCount()) * 5 / 4 + 4096);
    // The body first: cell backgrounds join the colour table as the rows are written.
    writeFrame(m_doc.rootFrame(), 0);
    // Closes the group that writeHeader's "{\rtf1" opens.
    m_out += "}\r\n";
    QByteArray body;
    // The body moves out and m_out is emptied for the header, which has to come first in the file.
    body.swap(m_out);
    writeHeader();
    m_out += body;
    return m_out;
}

}  // namespace

QByteArray writeRtf(const QTextDocument& document)
{
    // A fresh writer for each call, since tables, state and output build up in it.
    TWriter writer(document);
    return writer.write();
}

}  // namespace Rtf
