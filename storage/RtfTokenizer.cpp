/*
 * Holds the word lists behind the tokenizer's checks: the \* destinations whose content is read,
 * the destinations that are never shown, and the control words that stand for one character. The
 * sets and the map are built once, at their first use, from the constexpr arrays. Their keys are
 * string_views into the arrays' literals, so the keys stay valid for the whole run and building
 * them copies no text. skippedDestinations() and specialCharacters() hand out the same arrays, so
 * a caller's own lookup cannot drift from these.
 */
#include "RtfTokenizer.h"

#include <unordered_map>
#include <unordered_set>

namespace Rtf::Tokens {
namespace {

std::string_view viewOf(QByteArrayView word)
{
    // The view borrows the word's bytes only for the lookup. Matching is exact and case-sensitive,
    // so "Info" does not match "info".
    return std::string_view(word.data(), size_t(word.size()));
}

constexpr std::string_view kSkippedDestinations[] = {
    "info", "stylesheet", "header", "headerl", "headerr", "headerf", "footer", "footerl", "footerr", "footerf",
    "listtable", "listoverridetable", "rsidtbl", "generator", "xmlnstbl", "themedata",
    "colorschememapping", "latentstyles", "datastore", "objdata", "objclass", "objname", "bkmkstart", "bkmkend",
    "pgdsctbl", "revtbl", "filetbl", "nonshppict", "txe", "xe", "tc", "template", "private", "userprops",
    "mmathPr", "fchars", "lchars", "pnseclvl", "atnid", "atnauthor", "atnicn", "atntime", "atnref", "atndate",
    "atrfstart", "atrfend", "protusertbl", "wgrffmtfilter", "falt", "panose", "fname", "blipuid", "picprop", "sp",
    "shpinst", "shptxt", "do", "formfield", "objalias", "objsect", "oleclsid", "passwordhash", "docvar",
    "fontemb", "fontfile", "pgptbl", "comment", "company", "operator", "author", "title", "subject", "keywords",
    "doccomm", "nonesttables", "htmltag", "mhtmltag", "ftnsep", "ftnsepc", "ftncn", "aftnsep", "aftnsepc",
    "aftncn", "listpicture", "factoidname", "xmlopen", "xmlclose", "xmlattrname", "xmlattrvalue", "ud"};

constexpr TSpecialCharacter kSpecialCharacters[] = {
    {"line", 0x2028},   {"tab", u'\t'},     {"emdash", 0x2014},   {"endash", 0x2013},    {"bullet", 0x2022},
    {"lquote", 0x2018}, {"rquote", 0x2019}, {"ldblquote", 0x201C}, {"rdblquote", 0x201D}, {"emspace", 0x2003},
    {"enspace", 0x2002}, {"qmspace", 0x2005}, {"zwj", 0x200D},     {"zwnj", 0x200C},      {"ltrmark", 0x200E},
    {"rtlmark", 0x200F}, {"zwbo", 0x200B},   {"zwnbo", 0xFEFF},
};

}  // namespace

bool isKnownStarDestination(QByteArrayView word)
{
    // Any word after \* that is not in this set makes the tokenizer report an unknown destination,
    // and the group is then skipped.
    static const std::unordered_set<std::string_view> kWords = {
        "pn", "shppict", "fldinst", "fldrslt", "listtext", "pntext", "nesttableprops", "annotation", "footnote"};
    return kWords.count(viewOf(word)) > 0;
}

bool isSkippedDestination(QByteArrayView word)
{
    static const std::unordered_set<std::string_view> kWords(std::begin(kSkippedDestinations),
                                                             std::end(kSkippedDestinations));
    return kWords.count(viewOf(word)) > 0;
}

char16_t specialCharacter(QByteArrayView word)
{
    // Built in a lambda so that the static stays const.
    static const std::unordered_map<std::string_view, char16_t> kCharacters = []() {
        std::unordered_map<std::string_view, char16_t> map;
        for (const TSpecialCharacter& c : kSpecialCharacters)
            map.emplace(c.word, c.character);
        return map;
    }();
    const auto found = kCharacters.find(viewOf(word));
    // 0 means the word stands for no character. For example, "emdash" gives 0x2014, and "par"
    // gives 0.
    return found == kCharacters.end() ? 0 : found->second;
}

std::span<const std::string_view> skippedDestinations()
{
    return kSkippedDestinations;
}

std::span<const TSpecialCharacter> specialCharacters()
{
    return kSpecialCharacters;
}

}  // namespace Rtf::Tokens
