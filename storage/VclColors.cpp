/*
 * Converts colours between their numeric value and the text written in category files, using one
 * table of named values in both directions. Writing uses the first table entry with a matching
 * value, and otherwise writes "$" followed by eight upper-case hex digits. Reading tries a
 * case-insensitive name lookup first and then parses a number. A separate pair of functions
 * converts between the stored byte order and 0xRRGGBB.
 */
#include "VclColors.h"

#include <QHash>

#include <cstring>

namespace {

struct TNamedColor
{
    TColor value;
    // Points into a string literal, which lives for the whole program; colorToLatin1 wraps it
    // without copying.
    const char* name;
};

// First match wins when writing, as with the toolkit these files come from.
constexpr TNamedColor kNames[] = {
    {0x000000, "clBlack"},      {0x000080, "clMaroon"},     {0x008000, "clGreen"},
    {0x008080, "clOlive"},      {0x800000, "clNavy"},       {0x800080, "clPurple"},
    {0x808000, "clTeal"},       {0x808080, "clGray"},       {0xC0C0C0, "clSilver"},
    {0x0000FF, "clRed"},        {0x00FF00, "clLime"},       {0x00FFFF, "clYellow"},
    {0xFF0000, "clBlue"},       {0xFF00FF, "clFuchsia"},    {0xFFFF00, "clAqua"},
    {0xFFFFFF, "clWhite"},      {0xC0DCC0, "clMoneyGreen"}, {0xF0CAA6, "clSkyBlue"},
    {0xF0FBFF, "clCream"},      {0xA4A0A0, "clMedGray"},
    {0xFF000000, "clScrollBar"},        {0xFF000001, "clBackground"},
    {0xFF000002, "clActiveCaption"},    {0xFF000003, "clInactiveCaption"},
    {0xFF000004, "clMenu"},             {0xFF000005, "clWindow"},
    {0xFF000006, "clWindowFrame"},      {0xFF000007, "clMenuText"},
    {0xFF000008, "clWindowText"},       {0xFF000009, "clCaptionText"},
    {0xFF00000A, "clActiveBorder"},     {0xFF00000B, "clInactiveBorder"},
    {0xFF00000C, "clAppWorkSpace"},     {0xFF00000D, "clHighlight"},
    {0xFF00000E, "clHighlightText"},    {0xFF00000F, "clBtnFace"},
    {0xFF000010, "clBtnShadow"},        {0xFF000011, "clGrayText"},
    {0xFF000012, "clBtnText"},          {0xFF000013, "clInactiveCaptionText"},
    {0xFF000014, "clBtnHighlight"},     {0xFF000015, "cl3DDkShadow"},
    {0xFF000016, "cl3DLight"},          {0xFF000017, "clInfoText"},
    {0xFF000018, "clInfoBk"},           {0xFF00001A, "clHotLight"},
    {0xFF00001B, "clGradientActiveCaption"}, {0xFF00001C, "clGradientInactiveCaption"},
    {0xFF00001D, "clMenuHighlight"},    {0xFF00001E, "clMenuBar"},
    {0x1FFFFFFF, "clNone"},             {0x20000000, "clDefault"},
};

}  // namespace

QString colorToString(TColor color)
{
    return QString::fromLatin1(colorToLatin1(color));
}

QByteArray colorToLatin1(TColor color)
{
    // A linear scan in table order, so an earlier entry wins over a later one with the same value.
    for (const TNamedColor& named : kNames) {
        if (named.value == color)
            return QByteArray::fromRawData(named.name, qsizetype(std::strlen(named.name)));
    }
    // Example: 0x123456 has no name, so the hex text "123456" is padded to "00123456" and written
    // as "$00123456".
    return QByteArray::number(color, 16).rightJustified(8, '0').toUpper().prepend('$');
}

bool stringToColor(const QString& text, TColor& color)
{
    // Names all start with "cl"; anything else is a number.
    if (text.size() > 2 && (text[0] == u'c' || text[0] == u'C') && (text[1] == u'l' || text[1] == u'L')) {
        // Built once on first use, with lower-case keys so that lookups can lower-case the input.
        static const QHash<QString, TColor> byName = [] {
            QHash<QString, TColor> names;
            for (const TNamedColor& named : kNames)
                names.insert(QString::fromLatin1(named.name).toLower(), named.value);
            return names;
        }();
        const auto it = byName.constFind(text.toLower());
        if (it != byName.constEnd()) {
            color = *it;
            return true;
        }
    }
    bool ok = false;
    qint64 value = 0;
    // "$1F" and "0x1F" are read as hex and anything else as decimal. A negative decimal such as -1
    // is kept as its 32-bit pattern, 0xFFFFFFFF.
    if (text.startsWith(u'$'))
        value = text.mid(1).toLongLong(&ok, 16);
    else if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        value = text.mid(2).toLongLong(&ok, 16);
    else
        value = text.toLongLong(&ok, 10);
    // The range accepts both signed and unsigned 32-bit values; any space anywhere makes the text
    // invalid.
    if (!ok || value < INT32_MIN || value > UINT32_MAX || text.contains(u' '))
        return false;
    color = TColor(uint32_t(value));
    return true;
}

uint32_t colorToRgb(TColor color)
{
    // Any non-zero high byte takes a fixed RGB. This covers the system colours and also clNone and
    // clDefault, which fall through to 0xFFFFFF.
    if (color & 0xFF000000) {
        switch (color) {
        case 0xFF000008: case 0xFF000007: case 0xFF000012: case 0xFF000017: return 0x000000;
        case 0xFF00000F: case 0xFF000004: case 0xFF00001E: return 0xF0F0F0;
        case 0xFF000011: case 0xFF000010: return 0x808080;
        case 0xFF00000D: return 0x0078D7;
        case 0xFF000018: return 0xFFFFE1;
        default: return 0xFFFFFF;
        }
    }
    // Swaps the low and third bytes. Example: 0x0000FF becomes 0xFF0000.
    return (color & 0xFF) << 16 | (color & 0xFF00) | ((color >> 16) & 0xFF);
}

TColor colorFromRgb(uint32_t rgb)
{
    // The inverse of colorToRgb for plain colours; bits above the low 24 are dropped.
    return ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16;
}
