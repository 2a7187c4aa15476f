#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <string_view>

// The case-insensitive matcher of the search: the loaded elements and the
// file scan compare with this one, so that both agree on what a hit is.
class TSearchMatcher
{
public:
    explicit TSearchMatcher(const QString& text = QString());

    const QString& text() const { return m_text; }
    bool isEmpty() const { return m_text.isEmpty(); }
    // Position of the next hit in text from `from` on, or -1.
    qsizetype indexIn(QStringView text, qsizetype from = 0) const;
    bool matches(QStringView text) const { return indexIn(text) >= 0; }
    // The same search in a text that is already case folded code unit by code unit.
    qsizetype indexInFolded(std::u16string_view folded) const;
    // The scan can answer "no" only for a text that holds nothing the scan
    // does not reproduce exactly (line and paragraph breaks, tabs, objects).
    bool scannable() const { return m_scannable; }

private:
    QString m_text;
    QString m_folded;
    bool m_scannable = true;
};

// What the scan of a category file says about a search text.
enum class TScanResult {
    NoHit,        // the category cannot contain the text
    PossibleHit,  // load the category and search it for real
    Unreadable,   // the file exists but cannot be read (rights, locked): skip it
};

namespace SearchScan {

// The visible text of a field's stored rich text, without building a document:
// paragraph breaks as U+2029, tabs, pictures as U+FFFC. `unsure` is set when
// the text holds something this pass does not reproduce exactly (other code
// pages, symbol fonts, hidden text, embedded objects, binary data); the caller
// must then treat the field as a possible hit.
QString rtfSearchText(QByteArrayView rtf, bool* unsure);

// Whether the category file's bytes may hold the text: the category name, the
// page names, the shown title and description lines and the field texts.
// Hidden title and description lines are not looked at.
bool categoryBytesMayContain(const QByteArray& bytes, const TSearchMatcher& matcher);

}  // namespace SearchScan

// The file of a category, scanned without loading it into the page elements.
// A missing file is a possible hit (it is created when loaded).
TScanResult checkCategoryForSearchWord(const QString& fileName, const TSearchMatcher& matcher);
