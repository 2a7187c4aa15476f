#pragma once

// The RTF reader's inner parts, shared by its units: RtfReader.cpp (groups,
// destinations, the control words, text and paragraphs), RtfLists.cpp,
// RtfPictures.cpp, RtfTables.cpp. The tokens, the font table and the code pages
// are storage's, shared with the search's text pass.

#include "Rtf.h"
#include "RtfFontTable.h"
#include "RtfTokenizer.h"

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QSet>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextList>
#include <QTextListFormat>

#include <array>
#include <memory>
#include <vector>

class QTextDocument;
class QTextTable;
class QTextTableCell;

namespace Rtf::Reading {

enum class TDestination {
    Text,        // ordinary document text
    Skip,        // ignored group (unknown \* destinations, info, stylesheet, ...)
    FontTable,
    ColorTable,
    Picture,
    FieldInstruction,
    FieldResult,
    ListMarker,  // \pntext, \listtext: the marker the list draws itself
    ParagraphNumbering,  // {\*\pn ...}
    NumberBefore,        // {\pntxtb ...}
    NumberAfter,         // {\pntxta ...}
    Object,      // \object: only its \result is shown
    Kept,        // footnote or annotation: kept verbatim out of the text flow
    ListTable,          // {\*\listtable ...}
    ListOverrideTable,  // {\*\listoverridetable ...}
    LevelText,          // {\leveltext ...} of a list level
    LevelNumbers,       // {\levelnumbers ...} of a list level
    FormField,          // {\*\formfield ...} in a field's instruction
    FormFieldItem,      // {\*\ffl ...}: an entry of a drop-down
    HtmlTag,            // {\*\htmltag ...} of mail written as HTML in RTF
};

struct TCharState
{
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    bool hidden = false;
    bool protect = false;
    int verticalAlign = 0;  // 0 normal, 1 super, -1 sub
    int font = -1;
    int halfPoints = 24;
    int foreground = 0;  // colour table index, 0 = automatic
    int background = 0;  // colour table index, 0 = none
};

struct TParagraph
{
    Qt::Alignment alignment = Qt::AlignLeft;
    int leftTwips = 0;
    int rightTwips = 0;
    int firstTwips = 0;
    QTextListFormat::Style listStyle = QTextListFormat::ListStyleUndefined;
    bool listFromMarker = false;  // \ls: the style follows the marker text
    QString numberPrefix;
    QString numberSuffix;
    bool inTable = false;
    int nestingLevel = 0;  // \itap
    int listOverride = 0;  // \ls
    int listLevel = 0;     // \ilvl
};

struct TGroupState
{
    TDestination destination = TDestination::Text;
    TCharState chars;
    TParagraph paragraph;  // paragraph properties, like all others, end with their group
    int unicodeSkip = 1;
    bool fieldGroup = false;     // this group is a \field
    bool pictureGroup = false;   // this group started a \pict
    bool objectGroup = false;    // this group started an \object
    bool keptGroup = false;      // this group started a footnote or annotation
    bool nestedRowProperties = false;  // inside {\*\nesttableprops ...}
    bool htmlRtf = false;        // \htmlrtf: what follows is the RTF form of what an \htmltag said
    qsizetype startOffset = 0;   // of the opening brace
};

struct TPicture
{
    QString type;
    QByteArray data;
    int width = 0;
    int height = 0;
    int goalWidth = 0;
    int goalHeight = 0;
    int scaleX = 100;
    int scaleY = 100;
    int wbmBitsPixel = 1;
    int wbmWidthBytes = 0;
    bool tooLarge = false;
    bool pendingNibble = false;
    char nibble = 0;
};

// A level of a list of the list table as the file gives it.
struct TListLevel
{
    int numberKind = 0;  // \levelnfc
    int start = 1;
    int follow = 0;
    bool noRestart = false;
    bool legal = false;
    int font = -1;
    std::vector<int> text;    // \leveltext: bytes 0 to 255, \u characters as kUnicodeItem + code
    QByteArray numberPlaces;  // \levelnumbers
    bool textGiven = false;
};
constexpr int kUnicodeItem = 0x10000;
constexpr int kMaxListLevels = 9;
constexpr int kMaxListItems = 1000;  // of one Qt list

struct TListDefinition
{
    int id = 0;
    std::vector<TListLevel> levels;
};

struct TListOverride
{
    int listId = 0;
    int number = 0;                // \ls
    std::vector<int> startAt;      // by level; 0: as the list says
    int overrideLevels = 0;        // \lfolevel groups so far
    bool startGiven = false;       // \listoverridestartat of the current \lfolevel
};

// A cell border as the row definition gives it; sides in Qt's order: top, bottom, left, right.
constexpr int kThinBorderTwips = 10;

struct TCellBorder
{
    bool given = false;
    int widthTwips = 0;
    QTextFrameFormat::BorderStyle style = QTextFrameFormat::BorderStyle_Solid;
    int color = 0;
};

struct TCellDefinition
{
    int rightTwips = 0;
    int background = 0;
    bool hasBorders = false;
    std::array<TCellBorder, 4> borders;
    int verticalAlign = 0;  // 0 top, 1 centre, 2 bottom
    bool mergeFirst = false;
    bool merged = false;
    bool verticalFirst = false;
    bool verticalMerged = false;
};

struct TRowDefinition
{
    int leftTwips = 0;
    int heightTwips = 0;
    int borderSide = -1;  // the side \brdr words describe now; -1: none of a cell's
    std::vector<TCellDefinition> cells;
    TCellDefinition pending;
};

struct TTableLevel
{
    QTextTable* table = nullptr;
    int row = 0;
    int column = 0;
    int usedRows = 1;         // rows beyond are reserved: Qt's tables grow cheaply only in steps
    bool moveToCell = false;  // the cursor still stands in the cell before
    std::vector<int> widthsTwips;
};

constexpr int kMaxTableNesting = 16;
constexpr int kMaxTableColumns = 64;
constexpr int kFirstTableRows = 8;
constexpr qint64 kMaxMergeWork = 20 * 1000 * 1000;

QTextListFormat::Style styleOfMarker(const QString& marker, QString* prefix, QString* suffix);

class TReader
{
public:
    TReader(const QByteArray& input, QTextDocument& document, const TReadLimits& limits);
    ~TReader();

    void run();

private:
    friend struct TTokenSink;

    TGroupState& state() { return m_groups.back(); }
    const TGroupState& state() const { return m_groups.back(); }
    TParagraph& paragraph() { return m_groups.back().paragraph; }
    const TParagraph& paragraph() const { return m_groups.back().paragraph; }
    TParagraph& numberingParagraph();
    bool inText() const
    {
        const TDestination d = state().destination;
        return d == TDestination::Text || d == TDestination::FieldResult;
    }

    void openGroup(qsizetype offset);
    void closeGroup(qsizetype offset);
    void controlWord(const QByteArray& word, bool hasParameter, int parameter, qsizetype wordStart);
    bool destinationWord(const QByteArray& word, qsizetype wordStart);
    bool characterWord(const QByteArray& word, bool hasParameter, int parameter);
    bool paragraphWord(const QByteArray& word, bool hasParameter, int parameter);
    bool specialCharacterWord(const QByteArray& word);
    void controlSymbol(char symbol);
    void textByte(char byte);
    void hexByte(int value);
    void pictureHex(const char* begin, const char* end);
    void appendText(const QString& text);
    void appendChar(char16_t c) { appendText(QString(QChar(c))); }
    void flushBytes();
    void flushRun();
    void beginContent();
    void endParagraph();
    void finish();
    bool spendStructure();

    QTextCharFormat charFormat(const TCharState& chars) const;
    QTextBlockFormat blockFormat() const;
    void applyListToCurrentBlock();
    bool applyTableList();
    bool tableListFormat(int override, int level, QTextListFormat* format) const;
    QString levelText(const TListLevel& level) const;
    void listTableWord(const QByteArray& word, bool hasParameter, int parameter);
    void listOverrideWord(const QByteArray& word, bool hasParameter, int parameter);
    void levelTextItem(int item);
    QByteArray codecOf(int fontNumber) const;

    void colorTableWord(const QByteArray& word, int parameter);
    void colorTableText(char byte);

    // RtfPictures.cpp
    void pictureWord(const QByteArray& word, bool hasParameter, int parameter);
    void insertPicture(const TPicture& picture, const QByteArray& rawGroup);
    QImage decodePicture(const TPicture& picture);
    QImage placeholder(int width, int height);
    bool spendPixels(qint64 bytes);

    // RtfTables.cpp
    int tableLevel() const;
    bool tableWord(const QByteArray& word, bool hasParameter, int parameter);
    bool borderWord(const QByteArray& word, int parameter);
    void applyCellLooks(QTextTableCell& cell, const TCellDefinition& definition, int heightTwips);
    void syncTables();
    void syncTablesTo(int level);
    void insertPendingBreaks(int keep);
    bool spendStructureFor(qint64 count);
    void openTable();
    void closeTable();
    void moveToCell(TTableLevel& level);
    void endCell(int level);
    void endRow(int level);
    void applyRowDefinition(TTableLevel& level, const TRowDefinition& definition);
    TRowDefinition& rowDefinition();

    void insertKeptGroup(const QByteArray& group);
    bool readsStarGroup(const QByteArray& word) const;
    void formFieldWord(const QByteArray& word, int parameter);
    void finishFormField();
    void finishHtmlTag();
    void emitHtmlText(bool dropWhenRtfFollows);

    const QByteArray& m_in;
    QTextDocument& m_doc;
    QTextCursor m_cursor;
    TReadLimits m_limits;
    std::vector<TGroupState> m_groups;
    int m_overflowDepth = 0;
    int m_skipChars = 0;  // fallback characters still to skip after \u

    int m_documentCodePage = 1252;
    TFontTable m_fonts;
    int m_defaultFont = 0;
    std::vector<QColor> m_colors;  // as the colour table lists them
    int m_red = 0, m_green = 0, m_blue = 0;
    bool m_colorTouched = false;

    QByteArray m_pendingBytes;  // \'hh and plain bytes waiting for decoding in one code page
    QByteArray m_pendingCodec;
    QString m_run;
    QTextCharFormat m_runFormat;
    bool m_runFormatSet = false;
    qint64 m_textChars = 0;
    qint64 m_pixelBytes = 0;

    QString m_markerText;  // of \listtext or \pntext, for lists known by \ls only
    bool m_starPending = false;  // a \* waits for its word
    std::vector<TListDefinition> m_listDefinitions;
    std::vector<TListOverride> m_listOverrides;
    QHash<int, int> m_documentLists;    // \ls to the document's list number
    // Document list * 16 + level to the list its items join; Qt deletes a list whose last item leaves it.
    QHash<int, QPointer<QTextList>> m_levelLists;
    QHash<quint64, QTextListFormat> m_levelFormats;  // \ls and level to what the tables say of it; empty format: nothing
    int m_noteNumber = 0;
    bool m_noteMark = false;  // the text appended now is a note's number
    int m_pendingBreaks = 0;
    bool m_blockHasContent = false;
    QTextList* m_list = nullptr;
    QTextListFormat m_listFormat;

    std::unique_ptr<TPicture> m_picture;
    int m_pictureDepth = -1;
    int m_imageCounter = 0;
    QImage m_sharedPlaceholder;

    QByteArray m_fieldInstruction;
    QString m_fieldHref;
    int m_fieldDepth = -1;
    int m_objectDepth = -1;
    bool m_objectResultShown = false;
    int m_keptDepth = -1;
    qint64 m_fieldResultChars = 0;  // shown by the open field's result
    int m_formType = -1;            // \fftype: 0 text, 1 check box, 2 drop-down
    int m_formResult = 25;          // \ffres; 25: none chosen
    int m_formDefault = 0;          // \ffdefres
    QStringList m_formItems;        // \ffl entries

    bool m_fromHtml = false;
    bool m_htmlInStyle = false;     // between <style> or <script> and its end tag
    QByteArray m_htmlTag;
    QString m_pendingHtmlText;      // characters an \htmltag gave, waiting to see whether RTF text stands for them

    std::vector<TTableLevel> m_tables;
    std::vector<TRowDefinition> m_rowDefinitions;  // by nesting level - 1
    qint64 m_mergeWork = 0;
    QSet<QByteArray> m_ignoredWords;  // words no handler knows, passed over at once  // cells Qt walks through for merges, which it does on each
};

// A group that can be written back as it came: plain ASCII RTF with hex data
// only, nothing that could unbalance or end the text it is written into.
bool isCleanGroup(const QByteArray& group);
// The group with every byte beyond plain ASCII written as \'hh; empty when that cannot be done.
QByteArray escapedGroup(const QByteArray& group);

}  // namespace Rtf::Reading
