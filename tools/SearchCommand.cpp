#include "SearchCommand.h"

#include "CategoryFile.h"
#include "GeneralHelperLibrary.h"
#include "LoadSaveColumn.h"
#include "Rtf.h"
#include "SearchScan.h"

#include <QFileInfo>
#include <QTextDocument>
#include <QThread>

#include <cstdio>

namespace {

constexpr int kContext = 30;  // characters shown on each side of a hit

QString oneLine(QString text)
{
    for (QChar& c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x2028 || u == 0x2029)
            c = QLatin1Char(' ');
    }
    text.replace(QChar(0xFFFC), QStringLiteral("[picture]"));
    return text;
}

class TSearchPrinter
{
public:
    TSearchPrinter(const TSearchMatcher& matcher) : m_matcher(matcher) {}

    int hits() const { return m_hits; }
    const TSearchMatcher& matcher() const { return m_matcher; }

    // Every hit of one element, one after another, as the search shows them.
    void element(const QString& category, const QString& page, const QString& name, const QString& text)
    {
        const qsizetype length = m_matcher.text().size();
        for (qsizetype at = m_matcher.indexIn(text); at >= 0; at = m_matcher.indexIn(text, at + length)) {
            const qsizetype from = qMax<qsizetype>(0, at - kContext);
            const QString around = oneLine(text.mid(from, at - from + length + kContext));
            const QString line = category + u'\t' + oneLine(page) + u'\t' + name + u'\t' + around + u'\n';
            std::fputs(line.toUtf8().constData(), stdout);
            ++m_hits;
            if (length == 0)
                break;
        }
    }

    // A category name counts once, like the category button the search stops on.
    void categoryName(const QString& category, const QString& name)
    {
        if (!m_matcher.matches(name))
            return;
        const QString line = category + QStringLiteral("\t\tCategory\t") + oneLine(name) + u'\n';
        std::fputs(line.toUtf8().constData(), stdout);
        ++m_hits;
    }

    // A page name counts once, like the tab the search stops on.
    void pageName(const QString& category, const QString& page, int number)
    {
        if (!m_matcher.matches(page))
            return;
        const QString line = category + u'\t' + oneLine(page) + QStringLiteral("\tPage%1\t").arg(number) +
                             oneLine(page) + u'\n';
        std::fputs(line.toUtf8().constData(), stdout);
        ++m_hits;
    }

private:
    const TSearchMatcher& m_matcher;
    int m_hits = 0;
};

// The elements of a category in the order the search walks them: per page its
// name, the title line if shown, then each field's shown description and its text.
void searchCategory(const QString& code, const TCategoryRecord& record, TSearchPrinter& printer)
{
    for (size_t p = 0; p < record.pages.size(); ++p) {
        const TCategoryPage& page = record.pages[p];
        const int number = int(p) + 1;
        printer.pageName(code, page.name, number);
        if (!SearchScan::pageMayContain(page, printer.matcher()))
            continue;  // nothing on it can hold the text: no need to read its fields into documents
        if (page.titleShown)
            printer.element(code, page.name, QStringLiteral("page%1Title").arg(number), page.titleText);
        const size_t shown = qMin<size_t>(page.fields.size(), size_t(fieldsToWrite(page.design)));
        for (size_t f = 0; f < shown; ++f) {
            const TCategoryField& field = page.fields[f];
            const int fieldNumber = int(f) + 1;
            if (field.descriptionShown)
                printer.element(code, page.name, QStringLiteral("page%1de%2").arg(number).arg(fieldNumber),
                                field.descriptionText);
            if (field.empty || field.rtf.isEmpty())
                continue;
            QTextDocument document;
            Rtf::readRtf(field.rtf, document);
            printer.element(code, page.name, QStringLiteral("page%1rich%2").arg(number).arg(fieldNumber),
                            document.toRawText());
        }
    }
}

}  // namespace

int runSearch(const QStringList& arguments)
{
    if (arguments.size() != 2 || arguments[1].isEmpty()) {
        std::fprintf(stderr, "usage: fvtool search FOLDER TEXT\n");
        return 2;
    }
    if (!QFileInfo(arguments[0]).isDir()) {
        std::fprintf(stderr, "not a folder: %s\n", qPrintable(arguments[0]));
        return 2;
    }
    const QString folder = withTrailingSeparator(QFileInfo(arguments[0]).absoluteFilePath());
    const TSearchMatcher matcher(arguments[1]);
    TSearchPrinter printer(matcher);
    // Every category file there is, scanned ahead on worker threads in visiting order.
    QStringList codes;
    QStringList files;
    QStringList names;  // as the category buttons show them
    for (int column = 1; column <= kColumnCount; ++column) {
        const TColumn names1to20 = readColumnFile(folder + QStringLiteral("Column%1.xml").arg(column));
        for (int number = 1; number <= kCategoriesPerColumn; ++number) {
            const QString file = categoryFileName(column, number);
            codes << file.left(5);
            files << folder + file;
            names << (names1to20.columnInternalLoadSaveState == RESULT_LOADSAVEOKAY
                          ? names1to20.category(number).categoryName
                          : QString());
        }
    }
    TScanAhead scan(files, matcher, QThread::idealThreadCount());
    for (int i = 0; i < files.size(); ++i) {
        printer.categoryName(codes[i], names[i]);
        if (!QFileInfo::exists(files[i]))
            continue;  // never created: nothing more to find, and the tool creates nothing
        const TScanResult result = scan.result(i);
        if (result == TScanResult::NoHit)
            continue;
        if (result == TScanResult::Unreadable) {
            std::fprintf(stderr, "%s: cannot be read, skipped\n", qPrintable(QFileInfo(files[i]).fileName()));
            continue;
        }
        TCategoryRecord record;
        const TInternalLoadSaveState state = loadCategoryFile(files[i], record, 0, nullptr);
        if (state != RESULT_LOADSAVEOKAY)
            std::fprintf(stderr, "%s: %s; searched what could be read\n", qPrintable(QFileInfo(files[i]).fileName()),
                         qPrintable(loadStateName(state)));
        searchCategory(codes[i], record, printer);
    }
    return printer.hits() > 0 ? 0 : 1;
}
