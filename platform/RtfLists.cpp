// Lists of the RTF reader: {\*\pn ...} paragraph numbering of the rich-edit
// control, lists of the list table (\listtable, \listoverridetable, \ls and
// \ilvl), and lists of a list table the file does not hold, known by the
// marker text their writer put before each paragraph (\listtext).

#include "RtfReading.h"

#include "CodePage1252.h"
#include "RtfCodePages.h"

#include <QTextBlock>
#include <QTextList>

namespace Rtf::Reading {

TParagraph& TReader::numberingParagraph()
{
    for (auto it = m_groups.rbegin(); it != m_groups.rend(); ++it) {
        const TDestination d = it->destination;
        if (d != TDestination::ParagraphNumbering && d != TDestination::NumberBefore && d != TDestination::NumberAfter)
            return it->paragraph;
    }
    return m_groups.front().paragraph;
}

void TReader::applyListToCurrentBlock()
{
    if (paragraph().listOverride > 0 && applyTableList()) {
        m_markerText.clear();
        return;
    }
    QTextListFormat::Style style = paragraph().listStyle;
    QString prefix = paragraph().numberPrefix;
    QString suffix = paragraph().numberSuffix;
    if (paragraph().listFromMarker && !m_markerText.isEmpty()) {
        // Lists of a list table are known here by the marker their writer put before the text.
        style = styleOfMarker(m_markerText, &prefix, &suffix);
        if ((style == QTextListFormat::ListLowerRoman || style == QTextListFormat::ListUpperRoman) && m_list &&
            m_listFormat.style() != style && m_markerText.trimmed().size() <= 2 &&
            (m_listFormat.style() == QTextListFormat::ListLowerAlpha ||
             m_listFormat.style() == QTextListFormat::ListUpperAlpha))
            style = m_listFormat.style();  // "i." after "h." goes on counting letters
    }
    m_markerText.clear();
    if (style == QTextListFormat::ListDisc && !paragraph().listFromMarker) {
        // The bullet a {\*\pn ...} draws tells the kind of bullet.
        const QString bullet = prefix.trimmed();
        if (bullet == QStringLiteral("o") || bullet == QStringLiteral("\u25e6"))
            style = QTextListFormat::ListCircle;
        else if (bullet == QStringLiteral("\u25aa") || bullet == QStringLiteral("\u25a0") || bullet == QStringLiteral("\u00a7"))
            style = QTextListFormat::ListSquare;
    }
    if (style == QTextListFormat::ListStyleUndefined) {
        m_list = nullptr;
        return;
    }
    QTextListFormat format;
    format.setStyle(style);
    // One list indent leaves room for the marker left of the text.
    format.setIndent(1);
    if (style != QTextListFormat::ListDisc && style != QTextListFormat::ListCircle &&
        style != QTextListFormat::ListSquare) {
        format.setNumberPrefix(prefix);
        format.setNumberSuffix(suffix.isEmpty() && prefix.isEmpty() ? QStringLiteral(".") : suffix);
    }
    if (m_list && m_listFormat == format) {
        m_list->add(m_cursor.block());
        return;
    }
    m_list = m_cursor.createList(format);
    m_listFormat = format;
}

namespace {

// Bullets of symbol fonts, by their byte (or the private-use character that
// stands for it): what the font draws, as a character any font has.
char16_t symbolBullet(int byte)
{
    switch (byte) {
    case 0xB7: return 0x2022;  // Symbol: bullet
    case 0xA7: return 0x25AA;  // Wingdings: small square
    case 0x6E: return 0x25A0;  // Wingdings: black square
    case 0x71: return 0x2751;  // Wingdings: shadowed square
    case 0x76: return 0x2756;  // Wingdings: diamond of four
    case 0xD8: return 0x27A2;  // Wingdings: arrowhead
    case 0xFC: return 0x2713;  // Wingdings: check mark
    default: return 0;
    }
}

QTextListFormat::Style styleOfKind(int kind, const QString& text)
{
    switch (kind) {
    case 1: return QTextListFormat::ListUpperRoman;
    case 2: return QTextListFormat::ListLowerRoman;
    case 3: return QTextListFormat::ListUpperAlpha;
    case 4: return QTextListFormat::ListLowerAlpha;
    case 23:
    case 255: {
        const QString bullet = text.trimmed();
        if (bullet == QStringLiteral("o") || bullet == QStringLiteral("\u25e6"))
            return QTextListFormat::ListCircle;
        if (bullet == QStringLiteral("\u25aa") || bullet == QStringLiteral("\u25a0") || bullet == QStringLiteral("\u00a7"))
            return QTextListFormat::ListSquare;
        return QTextListFormat::ListDisc;
    }
    default: return QTextListFormat::ListDecimal;
    }
}

}  // namespace

void TReader::listTableWord(const QByteArray& word, bool hasParameter, int parameter)
{
    m_levelFormats.clear();
    const bool on = !hasParameter || parameter != 0;
    if (word == "list") {
        // Bounded: a flood of lists writes into the last one.
        if (m_listDefinitions.size() < 1024)
            m_listDefinitions.emplace_back();
        return;
    }
    if (m_listDefinitions.empty())
        return;
    TListDefinition& list = m_listDefinitions.back();
    if (word == "listid") {
        list.id = parameter;
        return;
    }
    if (word == "listname") {
        state().destination = TDestination::Skip;
        return;
    }
    if (word == "listlevel") {
        if (list.levels.size() < size_t(kMaxListLevels))
            list.levels.emplace_back();
        return;
    }
    if (list.levels.empty())
        return;
    TListLevel& level = list.levels.back();
    if (word == "levelnfc" || word == "levelnfcn")
        level.numberKind = parameter;
    else if (word == "levelstartat")
        level.start = qBound(0, parameter, 32767);
    else if (word == "levelfollow")
        level.follow = qBound(0, parameter, 2);
    else if (word == "levelnorestart")
        level.noRestart = on;
    else if (word == "levellegal")
        level.legal = on;
    else if (word == "f")
        level.font = parameter;
    else if (word == "leveltext") {
        state().destination = TDestination::LevelText;
        level.text.clear();
        level.textGiven = true;
    } else if (word == "levelnumbers") {
        state().destination = TDestination::LevelNumbers;
        level.numberPlaces.clear();
    }
}

void TReader::listOverrideWord(const QByteArray& word, bool hasParameter, int parameter)
{
    Q_UNUSED(hasParameter);
    m_levelFormats.clear();
    if (word == "listoverride") {
        if (m_listOverrides.size() < 4096)
            m_listOverrides.emplace_back();
        return;
    }
    if (m_listOverrides.empty())
        return;
    TListOverride& entry = m_listOverrides.back();
    if (word == "listid") {
        entry.listId = parameter;
    } else if (word == "ls") {
        entry.number = parameter;
    } else if (word == "lfolevel") {
        entry.overrideLevels = qMin(entry.overrideLevels + 1, kMaxListLevels);
        entry.startGiven = false;
    } else if (word == "listoverridestartat") {
        entry.startGiven = true;
    } else if (word == "levelstartat") {
        if (entry.startGiven && entry.overrideLevels > 0) {
            const size_t at = size_t(entry.overrideLevels - 1);
            if (entry.startAt.size() <= at)
                entry.startAt.resize(at + 1, -1);
            entry.startAt[at] = qBound(0, parameter, 32767);
        }
    } else if (word == "leveltext" || word == "levelnumbers" || word == "listname") {
        state().destination = TDestination::Skip;
    }
}

void TReader::levelTextItem(int item)
{
    if (m_listDefinitions.empty() || m_listDefinitions.back().levels.empty())
        return;
    std::vector<int>& text = m_listDefinitions.back().levels.back().text;
    if (text.size() < 64)
        text.push_back(item);
}

// The level text with the numbers' places as kLevelPlaceholder + level: its first
// byte is its length, and \levelnumbers says where the numbers stand.
QString TReader::levelText(const TListLevel& level) const
{
    const std::vector<int>& items = level.text;
    if (items.empty() || items.front() >= kUnicodeItem)
        return QString();
    const size_t length = qMin(size_t(items.front()), items.size() - 1);
    const bool placesGiven = !level.numberPlaces.isEmpty();
    const int fontNumber = m_fonts.contains(level.font) ? level.font : m_defaultFont;
    const TFont* font = m_fonts.find(fontNumber);
    const bool symbol = font && font->symbol;
    const QByteArray codec = codecOf(fontNumber);
    QString text;
    for (size_t at = 1; at <= length; ++at) {
        const int item = items[at];
        const bool place = placesGiven ? level.numberPlaces.contains(char(at)) : item < kMaxListLevels;
        if (place && item < kMaxListLevels) {
            text += QChar(char16_t(kLevelPlaceholder + item));
        } else if (item >= kUnicodeItem) {
            const int code = item - kUnicodeItem;
            const char16_t bullet = code >= 0xF020 && code <= 0xF0FF ? symbolBullet(code - 0xF000) : 0;
            if (bullet)
                text += QChar(bullet);
            else if (code >= 0x20)
                text += QChar(char16_t(code));
        } else if (item >= 0x20) {
            const char16_t bullet = symbol ? symbolBullet(item) : 0;
            text += bullet ? QString(QChar(bullet)) : CodePages::decode(QByteArray(1, char(item)), codec);
        }
    }
    return text;
}

bool TReader::tableListFormat(int override, int level, QTextListFormat* format) const
{
    const TListOverride* entry = nullptr;
    for (const TListOverride& candidate : m_listOverrides) {
        if (candidate.number == override) {
            entry = &candidate;
            break;
        }
    }
    if (!entry)
        return false;
    const TListDefinition* list = nullptr;
    for (const TListDefinition& candidate : m_listDefinitions) {
        if (candidate.id == entry->listId) {
            list = &candidate;
            break;
        }
    }
    if (!list || list->levels.empty())
        return false;
    const TListLevel& definition = list->levels[size_t(qMin(level, int(list->levels.size()) - 1))];
    int start = definition.start;
    if (size_t(level) < entry->startAt.size() && entry->startAt[size_t(level)] >= 0)
        start = entry->startAt[size_t(level)];
    QString text = levelText(definition);
    const bool bullet = definition.numberKind == 23 || definition.numberKind == 255;
    if (text.isEmpty() && !definition.textGiven)
        text = bullet ? QStringLiteral("\u2022") : QChar(char16_t(kLevelPlaceholder + level)) + QStringLiteral(".");
    const QTextListFormat::Style style = styleOfKind(definition.numberKind, text);
    format->setStyle(style);
    // Each level one list indent further in.
    format->setIndent(level + 1);
    if (!bullet) {
        // Qt draws the level's own number with the text around it up to the numbers of other levels.
        const qsizetype own = text.indexOf(QChar(char16_t(kLevelPlaceholder + level)));
        const auto isPlace = [](QChar c) { return c.unicode() >= kLevelPlaceholder && c.unicode() < kLevelPlaceholder + kMaxListLevels; };
        QString prefix;
        QString suffix;
        if (own >= 0) {
            for (qsizetype at = own - 1; at >= 0 && !isPlace(text[at]); --at)
                prefix.prepend(text[at]);
            for (qsizetype at = own + 1; at < text.size() && !isPlace(text[at]); ++at)
                suffix += text[at];
        }
        format->setNumberPrefix(prefix);
        format->setNumberSuffix(suffix);
    }
    format->setProperty(ListLevel, level);
    format->setProperty(ListLevelText, text);
    format->setProperty(ListStart, start);
    format->setProperty(ListNumberKind, definition.numberKind);
    format->setProperty(ListFollow, definition.follow);
    format->setProperty(ListNoRestart, definition.noRestart);
    format->setProperty(ListLegal, definition.legal);
    return true;
}

bool TReader::applyTableList()
{
    const int override = paragraph().listOverride;
    const int level = paragraph().listLevel;
    // Every item asks; the tables are looked through once for each list and level.
    const quint64 key = (quint64(quint32(override)) << 4) | quint64(level);
    auto known = m_levelFormats.find(key);
    if (known == m_levelFormats.end()) {
        QTextListFormat found;
        if (!tableListFormat(override, level, &found))
            found = QTextListFormat();
        known = m_levelFormats.insert(key, found);
    }
    QTextListFormat format = known.value();
    if (!format.isValid() || !format.hasProperty(ListLevel))
        return false;
    int documentList = m_documentLists.value(override);
    if (documentList == 0) {
        if (m_documentLists.size() >= 4096)
            return false;
        documentList = int(m_documentLists.size()) + 1;
        m_documentLists.insert(override, documentList);
    }
    format.setProperty(ListOverride, documentList);
    // One Qt list per level and run of numbering: an item of a level above
    // starts the levels below it again.
    // Qt redraws every item of a list for each item added to it: a long list goes
    // on in a list of its own, which counts the same in the plain text and the file.
    QPointer<QTextList>& list = m_levelLists[documentList * 16 + level];
    if (list && list->format() == format && list->count() < kMaxListItems)
        list->add(m_cursor.block());
    else
        list = m_cursor.createList(format);
    for (int deeper = level + 1; deeper < kMaxListLevels; ++deeper) {
        const auto found = m_levelLists.find(documentList * 16 + deeper);
        if (found != m_levelLists.end() && (!found.value() || !found.value()->format().boolProperty(ListNoRestart)))
            m_levelLists.erase(found);
    }
    m_list = nullptr;
    return true;
}

namespace {

bool isRomanNumber(const QString& core, bool lower)
{
    const QString letters = lower ? QStringLiteral("ivxlcdm") : QStringLiteral("IVXLCDM");
    for (const QChar c : core) {
        if (!letters.contains(c))
            return false;
    }
    // A single "c", "d", "l" or "m" is rather a letter of an alphabetic list.
    return core.size() > 1 || core == letters.mid(0, 1) || core == letters.mid(1, 1) || core == letters.mid(2, 1);
}

}  // namespace

QTextListFormat::Style styleOfMarker(const QString& marker, QString* prefix, QString* suffix)
{
    QString text = marker;
    text.remove(u'\t');
    text = text.trimmed();
    qsizetype start = 0;
    while (start < text.size() && !text[start].isLetterOrNumber())
        ++start;
    qsizetype end = start;
    while (end < text.size() && text[end].isLetterOrNumber())
        ++end;
    const QString core = text.mid(start, end - start);
    const QString before = text.left(start);
    const QString after = text.mid(end);
    const auto numbered = [&](QTextListFormat::Style style) {
        *prefix = before.left(4);
        *suffix = after.left(4);
        return style;
    };
    if (core.isEmpty())
        return text == QStringLiteral("\u00a7") || text == QStringLiteral("\u25aa") || text == QStringLiteral("\u25a0")
                   ? QTextListFormat::ListSquare
                   : QTextListFormat::ListDisc;
    if (core == QStringLiteral("o") && before.isEmpty() && after.isEmpty())
        return QTextListFormat::ListCircle;  // the second-level bullet of word processors
    bool digits = true;
    for (const QChar c : core)
        digits = digits && c.isDigit();
    if (digits)
        return numbered(QTextListFormat::ListDecimal);
    if (isRomanNumber(core, true))
        return numbered(QTextListFormat::ListLowerRoman);
    if (isRomanNumber(core, false))
        return numbered(QTextListFormat::ListUpperRoman);
    if (core.size() <= 3 && core == core.toLower() && core[0].isLetter())
        return numbered(QTextListFormat::ListLowerAlpha);
    if (core.size() <= 3 && core == core.toUpper() && core[0].isLetter())
        return numbered(QTextListFormat::ListUpperAlpha);
    return QTextListFormat::ListDisc;
}

}  // namespace Rtf::Reading
