/*
 * Builds the marker text that each list-table paragraph shows, and formats numbers in a list
 * table's number kinds. The constructor walks the blocks in document order and keeps one TCounter
 * per ListOverride value, with a running number for each level. It fills a map from block number
 * to finished marker. isCounted and markerOf only look up that map, while followOf reads the
 * block's list format directly. A marker comes from ListLevelText, where each character at
 * kLevelPlaceholder + level is replaced by that level's current number.
 */
#include "RtfListNumbers.h"

#include "Rtf.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>

#include <array>

namespace Rtf {
namespace {

constexpr int kLevels = 9;

QString roman(int number, bool upper)
{
    // Roman digits cannot write numbers outside 1 to 3999, so these fall back to decimal; for
    // example, 0 gives "0".
    if (number <= 0 || number >= 4000)
        return QString::number(number);
    static const std::pair<int, const char*> kDigits[] = {{1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"},
                                                         {100, "c"},  {90, "xc"},  {50, "l"}, {40, "xl"},
                                                         {10, "x"},   {9, "ix"},   {5, "v"},  {4, "iv"},
                                                         {1, "i"}};
    QString text;
    // Takes the largest value first, as often as it fits: 14 takes "x" (4 left), then "iv", giving
    // "xiv".
    for (const auto& [value, digits] : kDigits) {
        while (number >= value) {
            text += QLatin1String(digits);
            number -= value;
        }
    }
    return upper ? text.toUpper() : text;
}

// a ... z, then aa ... zz, aaa ...: the letter repeats, as word processors count.
QString letters(int number, bool upper)
{
    if (number <= 0)
        return QString::number(number);
    // Worked: 28 gives repeat 27/26 + 1 = 2 and letter 'a' + 27 % 26 = 'b', so "bb"; 26 gives
    // repeat 1 and "z".
    const int repeat = (number - 1) / 26 + 1;
    const QChar letter = QChar(char16_t((upper ? u'A' : u'a') + (number - 1) % 26));
    // The repeat is capped at 64 letters, so a huge number cannot build a huge string.
    return QString(qMin(repeat, 64), letter);
}

QString ordinal(int number)
{
    // 11, 12 and 13, and also 111, 112 and so on, take "th" although they end in 1, 2 or 3; 22
    // gives "22nd".
    const int lastTwo = number % 100;
    const char* ending = (lastTwo >= 11 && lastTwo <= 13) ? "th"
                         : number % 10 == 1               ? "st"
                         : number % 10 == 2               ? "nd"
                         : number % 10 == 3               ? "rd"
                                                          : "th";
    return QString::number(number) + QLatin1String(ending);
}

// Numbering state of one list across the whole document, indexed by level: the last number given,
// whether the level has counted since its last restart, and the kind, start and no-restart flag
// last seen at that level.
struct TCounter
{
    std::array<int, kLevels> numbers{};
    // False means the level's next item starts again at its start value.
    std::array<bool, kLevels> counted{};
    std::array<int, kLevels> kinds{};
    std::array<int, kLevels> starts{};
    std::array<bool, kLevels> noRestart{};
    TCounter()
    {
        // A level no item has described yet counts from 1.
        starts.fill(1);
    }
};

}  // namespace

QString listNumberText(int number, int kind)
{
    switch (kind) {
    case 1: return roman(number, true);
    case 2: return roman(number, false);
    case 3: return letters(number, true);
    case 4: return letters(number, false);
    case 5: return ordinal(number);
    // Numbers 0 to 9 get a leading zero (7 gives "07"); negative numbers and numbers from 10 up
    // print plainly.
    case 22: return number < 10 && number >= 0 ? QLatin1Char('0') + QString::number(number) : QString::number(number);
    case 23:
    // These kinds give no number text at all.
    case 255: return QString();
    default: return QString::number(number);
    }
}

TListNumbers::TListNumbers(const QTextDocument& document)
{
    QHash<int, TCounter> counters;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextList* list = block.textList();
        if (!list)
            continue;
        const QTextListFormat format = list->format();
        // Only list-table lists carry ListOverride. Other lists get no marker, and isCounted is
        // false for their blocks.
        if (!format.hasProperty(ListOverride))
            continue;
        TCounter& counter = counters[format.intProperty(ListOverride)];
        // The level is clamped into the arrays' nine slots, so a level of 12 counts as level 8.
        const int level = qBound(0, format.intProperty(ListLevel), kLevels - 1);
        const int kind = format.intProperty(ListNumberKind);
        counter.kinds[size_t(level)] = kind;
        counter.starts[size_t(level)] = format.hasProperty(ListStart) ? format.intProperty(ListStart) : 1;
        counter.noRestart[size_t(level)] = format.boolProperty(ListNoRestart);
        int& number = counter.numbers[size_t(level)];
        // The first item since a restart takes the start value, and later items add one: start 3
        // gives 3, 4, 5.
        number = counter.counted[size_t(level)] ? number + 1 : counter.starts[size_t(level)];
        counter.counted[size_t(level)] = true;
        // An item restarts every deeper level unless that level is marked not to restart. Clearing
        // its counted flag makes its next item take its start again.
        for (int deeper = level + 1; deeper < kLevels; ++deeper) {
            if (!counter.noRestart[size_t(deeper)])
                counter.counted[size_t(deeper)] = false;
        }

        const bool legal = format.boolProperty(ListLegal);
        QString marker;
        for (const QChar c : format.stringProperty(ListLevelText)) {
            // Characters outside the placeholder range, such as "." or ")", are copied as they
            // stand.
            const int placeholder = c.unicode() - kLevelPlaceholder;
            if (placeholder < 0 || placeholder >= kLevels) {
                marker += c;
                continue;
            }
            const size_t at = size_t(placeholder);
            // A level above that never had an item of its own shows its first number.
            const int shown = counter.counted[at] ? counter.numbers[at] : counter.starts[at];
            // The item's own level uses its own kind. With ListLegal set, the numbers of other
            // levels print in decimal (kind 0); otherwise each prints in its own kind.
            const int shownKind = placeholder == level ? kind : legal ? 0 : counter.kinds[at];
            // When a placeholder names a level whose kind gives no text, its number is still
            // shown, in decimal.
            marker += listNumberText(shown, shownKind == 23 || shownKind == 255 ? 0 : shownKind);
        }
        m_markers.insert(block.blockNumber(), marker);
    }
}

bool TListNumbers::isCounted(const QTextBlock& block) const
{
    // True for every block the constructor gave a marker, even an empty one.
    return m_markers.contains(block.blockNumber());
}

QString TListNumbers::markerOf(const QTextBlock& block) const
{
    return m_markers.value(block.blockNumber());
}

QString TListNumbers::followOf(const QTextBlock& block) const
{
    const QTextList* list = block.textList();
    const int follow = list ? list->format().intProperty(ListFollow) : 0;
    // ListFollow 1 gives a blank and 2 gives nothing; any other value, including a block with no
    // list, gives a tab.
    return follow == 1 ? QStringLiteral(" ") : follow == 2 ? QString() : QStringLiteral("\t");
}

}  // namespace Rtf
