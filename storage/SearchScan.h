#pragma once

#include "FileOperations.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

struct TCategoryPage;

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
    // Up to two letters of the text, rarest first, that only their own upper and
    // lower case fold to: a file holding neither case of one of them in any form
    // (byte, \'hh or \uN) cannot hold the text.
    const QByteArray& keyLetters() const { return m_keyLetters; }

private:
    QString m_text;
    QString m_folded;
    QByteArray m_keyLetters;
    bool m_scannable = true;
};

// What the scan of a category file says about a search text.
enum class TScanResult {
    NoHit,        // the category cannot contain the text
    PossibleHit,  // load the category and search it for real
    Unreadable,   // the file exists but cannot be read (rights, locked): skip it
};

namespace SearchScan {

// The visible text of a field's stored rich text as the RTF reader shows it,
// from the same tokens, fonts and code pages, without building a document:
// paragraph breaks as U+2029, tabs; pictures, hidden text and optional hyphens
// left out. `unsure` is set when the text holds something this pass does not
// follow (embedded objects, code pages of several bytes to a character, text
// that does not open as rich text); the caller must then treat the field as a
// possible hit.
QString rtfSearchText(QByteArrayView rtf, bool* unsure);

// Whether the category file's bytes may hold the text: the category name, the
// page names, the shown title and description lines and the field texts, of
// the file as loading reads it. Hidden title and description lines are not
// looked at; a file that loading finds damaged may hold anything.
bool categoryBytesMayContain(const QByteArray& bytes, const TSearchMatcher& matcher);

// Whether the bytes hold the ASCII letter (either case) as a byte, as \'hh or as \uN (N may be negative).
bool bytesMayHoldLetter(QByteArrayView bytes, char letter);

// The same question for one page as read from its file: its shown title line,
// the shown description lines and the field texts (the page name is the tab's).
bool pageMayContain(const TCategoryPage& page, const TSearchMatcher& matcher);

}  // namespace SearchScan

// The file of a category, scanned without loading it into the page elements.
// A missing file is a possible hit (it is created when loaded).
TScanResult checkCategoryForSearchWord(const QString& fileName, const TSearchMatcher& matcher);

// Scans a list of category files ahead of the search, on worker threads that
// touch no widget, in the order of the list. The search takes the results one
// by one; a file changed since its scan (another file under the name, another
// time to the nanosecond or another size) is scanned again then.
class TScanAhead
{
public:
    TScanAhead(const QStringList& files, const TSearchMatcher& matcher, int threads);
    ~TScanAhead();  // stops the workers and waits for them
    TScanAhead(const TScanAhead&) = delete;
    TScanAhead& operator=(const TScanAhead&) = delete;

    const QStringList& files() const { return m_files; }
    const TSearchMatcher& matcher() const { return m_matcher; }
    // The result for files()[index]; waits while a worker is still on it.
    TScanResult result(int index);

private:
    struct TEntry
    {
        bool done = false;
        TScanResult result = TScanResult::PossibleHit;
        TFileVersion version;  // of the file whose bytes were scanned
        qint64 size = -1;
    };
    void work();

    const QStringList m_files;
    const TSearchMatcher m_matcher;
    std::vector<TEntry> m_entries;
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::atomic<int> m_next{0};
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_workers;
};
