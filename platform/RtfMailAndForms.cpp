// Form fields and mail written as HTML inside RTF, for the RTF reader.
//
// A form field's instruction holds its settings ({\*\formfield ...}); its result
// is what a word processor shows. Mail programs write HTML inside RTF: tags and
// entities in {\*\htmltag ...} groups, the RTF form of the same text between
// \htmlrtf and \htmlrtf0. Characters only an \htmltag gives (an entity with no
// RTF form after it) are shown as the mail program shows them.

#include "RtfReading.h"

#include "RtfCodePages.h"

#include <QHash>

namespace Rtf::Reading {
namespace {

QString decodeEntity(const QString& name)
{
    if (name.startsWith(u'#')) {
        bool ok = false;
        const uint code = name.startsWith(QLatin1String("#x"), Qt::CaseInsensitive) ? name.mid(2).toUInt(&ok, 16)
                                                                                      : name.mid(1).toUInt(&ok, 10);
        if (!ok || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return QString();
        const char32_t character = code;
        return QString::fromUcs4(&character, 1);
    }
    static const QHash<QString, char16_t> kNamed = {
        {QStringLiteral("nbsp"), 0x00A0},   {QStringLiteral("amp"), u'&'},       {QStringLiteral("lt"), u'<'},
        {QStringLiteral("gt"), u'>'},       {QStringLiteral("quot"), u'"'},      {QStringLiteral("apos"), u'\''},
        {QStringLiteral("ndash"), 0x2013},  {QStringLiteral("mdash"), 0x2014},   {QStringLiteral("hellip"), 0x2026},
        {QStringLiteral("lsquo"), 0x2018},  {QStringLiteral("rsquo"), 0x2019},   {QStringLiteral("ldquo"), 0x201C},
        {QStringLiteral("rdquo"), 0x201D},  {QStringLiteral("bull"), 0x2022},    {QStringLiteral("copy"), 0x00A9},
        {QStringLiteral("reg"), 0x00AE},    {QStringLiteral("trade"), 0x2122},   {QStringLiteral("euro"), 0x20AC},
        {QStringLiteral("shy"), 0x00AD},    {QStringLiteral("auml"), 0x00E4},    {QStringLiteral("ouml"), 0x00F6},
        {QStringLiteral("uuml"), 0x00FC},   {QStringLiteral("Auml"), 0x00C4},    {QStringLiteral("Ouml"), 0x00D6},
        {QStringLiteral("Uuml"), 0x00DC},   {QStringLiteral("szlig"), 0x00DF},   {QStringLiteral("eacute"), 0x00E9},
        {QStringLiteral("egrave"), 0x00E8}, {QStringLiteral("agrave"), 0x00E0},  {QStringLiteral("ccedil"), 0x00E7},
    };
    const auto found = kNamed.constFind(name);
    return found == kNamed.constEnd() ? QString() : QString(QChar(found.value()));
}

// Text of HTML with its entities as the characters they stand for.
QString decodeEntities(const QString& html)
{
    QString text;
    for (qsizetype at = 0; at < html.size(); ++at) {
        if (html[at] == u'&') {
            const qsizetype end = html.indexOf(u';', at + 1);
            if (end > at + 1 && end - at <= 10) {
                const QString character = decodeEntity(html.mid(at + 1, end - at - 1));
                if (!character.isEmpty()) {
                    text += character;
                    at = end;
                    continue;
                }
            }
        }
        text += html[at];
    }
    return text;
}

}  // namespace

bool TReader::readsStarGroup(const QByteArray& word) const
{
    if (word == "listtable" || word == "listoverridetable")
        return true;
    if (word == "formfield")
        return state().destination == TDestination::FieldInstruction;
    if (word == "ffl")
        return state().destination == TDestination::FormField;
    if (word == "htmltag")
        return m_fromHtml && inText();
    return false;
}

void TReader::formFieldWord(const QByteArray& word, int parameter)
{
    if (word == "fftype") {
        m_formType = parameter;
    } else if (word == "ffres") {
        m_formResult = parameter;
    } else if (word == "ffdefres") {
        m_formDefault = parameter;
    } else if (word == "ffl") {
        if (m_formItems.size() < 256) {
            m_formItems.append(QString());
            state().destination = TDestination::FormFieldItem;
        } else {
            state().destination = TDestination::Skip;
        }
    }
}

// A drop-down whose result the file left empty shows its chosen entry, as word
// processors draw it; text fields and check boxes show their result alone.
void TReader::finishFormField()
{
    if (m_formType != 2 || m_fieldResultChars > 0 || m_formItems.isEmpty())
        return;
    const int chosen = m_formResult != 25 ? m_formResult : m_formDefault;
    if (chosen >= 0 && chosen < m_formItems.size())
        appendText(m_formItems[chosen]);
    m_formType = -1;
}

void TReader::finishHtmlTag()
{
    QByteArray tag = m_htmlTag;
    m_htmlTag.clear();
    tag.replace('\r', QByteArray()).replace('\n', QByteArray());
    const QByteArray trimmed = tag.trimmed().toLower();
    if (trimmed.startsWith('<')) {
        if (trimmed.startsWith("<style") || trimmed.startsWith("<script"))
            m_htmlInStyle = true;
        else if (trimmed.startsWith("</style") || trimmed.startsWith("</script"))
            m_htmlInStyle = false;
        return;
    }
    // Style sheets and comments are no text; nor is the blank between two tags.
    if (m_htmlInStyle || trimmed.isEmpty() || trimmed.contains('{') || trimmed.contains('}') ||
        trimmed.startsWith("<!--"))
        return;
    const TCharState& ch = state().chars;
    const int fontNumber = m_fonts.contains(ch.font) ? ch.font : m_defaultFont;
    const QString text = decodeEntities(CodePages::decode(tag, codecOf(fontNumber)));
    if (m_pendingHtmlText.size() + text.size() <= 4096)
        m_pendingHtmlText += text;
}

// Characters an \htmltag gave go in before the next text, unless that text is
// their RTF form (inside \htmlrtf), which stands for them.
void TReader::emitHtmlText(bool dropWhenRtfFollows)
{
    QString pending;
    pending.swap(m_pendingHtmlText);
    if (dropWhenRtfFollows && state().htmlRtf)
        return;
    appendText(pending);
}

}  // namespace Rtf::Reading
