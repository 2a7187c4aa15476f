/*
 * Writes every note of a database folder to standard output as plain text or Markdown. runExport
 * reads each column's Column%1.xml for category names, loads each category file, and hands it to
 * exportCategory, which prints pages, titles and fields through exportField. Load failures and
 * read notes go to standard error; a failed load makes the exit code 1, while the remaining
 * categories are still exported.
 */
#include "Export.h"

#include "CategoryFile.h"
#include "GeneralHelperLibrary.h"
#include "LoadSaveColumn.h"
#include "Rtf.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <cstdio>

namespace {

// Writes UTF-8 without adding a line break; callers supply their own.
void out(const QString& text)
{
    std::fputs(text.toUtf8().constData(), stdout);
}

void exportField(const TCategoryField& field, bool markdown)
{
    if (field.descriptionShown && !field.descriptionText.trimmed().isEmpty())
        out(markdown ? QStringLiteral("### ") + field.descriptionText + QStringLiteral("\n\n")
                     : QStringLiteral("[") + field.descriptionText + QStringLiteral("]\n"));
    // An empty field prints only its description, if any.
    if (field.empty)
        return;
    QString text = Rtf::rtfToPlainText(field.rtf);
    // U+FFFC, the object replacement character left where an image was, becomes a visible marker.
    text.replace(QChar(0xFFFC), QStringLiteral("[picture]"));
    out(text + (markdown ? QStringLiteral("\n\n") : QStringLiteral("\n")));
}

// The reading order of a page: title line, then each field's description line
// and text; then the fields the file keeps beyond what the page's design shows,
// each marked, since an export is meant to get every note out.
void exportCategory(const QString& name, const TCategoryRecord& record, bool markdown)
{
    out(markdown ? QStringLiteral("# ") + name + QStringLiteral("\n\n") : QStringLiteral("== ") + name + u'\n');
    for (size_t p = 0; p < record.pages.size(); ++p) {
        const TCategoryPage& page = record.pages[p];
        out(markdown ? QStringLiteral("## ") + page.name + QStringLiteral("\n\n")
                     : QStringLiteral("-- Page %1: ").arg(p + 1) + page.name + u'\n');
        if (page.titleShown && !page.titleText.trimmed().isEmpty())
            out(markdown ? QStringLiteral("**") + page.titleText + QStringLiteral("**\n\n") : page.titleText + u'\n');
        // Fields up to the count the design writes are shown; for example, a design writing 3
        // fields on a page holding 5 makes fields 4 and 5 the hidden ones.
        const size_t shown = qMin<size_t>(page.fields.size(), size_t(fieldsToWrite(page.design)));
        for (size_t f = 0; f < page.fields.size(); ++f) {
            const TCategoryField& field = page.fields[f];
            if (f >= shown) {
                // A hidden field with no text and no shown description is skipped without a mark.
                if (field.empty && (!field.descriptionShown || field.descriptionText.trimmed().isEmpty()))
                    continue;
                const QString mark = QStringLiteral("Field %1, not shown on the page").arg(f + 1);
                out(markdown ? QStringLiteral("*(") + mark + QStringLiteral(")*\n\n")
                             : QStringLiteral("(") + mark + QStringLiteral(")\n"));
            }
            exportField(field, markdown);
        }
    }
    out(QStringLiteral("\n"));
}

}  // namespace

int runExport(const QStringList& arguments)
{
    const QString folder = withTrailingSeparator(QFileInfo(arguments.value(0)).absoluteFilePath());
    if (!QFileInfo(folder).isDir()) {
        std::fprintf(stderr, "not a folder: %s\n", qPrintable(arguments.value(0)));
        return 2;
    }
    QString only;
    bool markdown = false;
    // Options are read in pairs; an unknown option is ignored, and --format with any value other
    // than markdown gives plain text.
    for (int i = 1; i + 1 < arguments.size(); i += 2) {
        if (arguments[i] == QLatin1String("--category"))
            only = arguments[i + 1];
        else if (arguments[i] == QLatin1String("--format"))
            markdown = arguments[i + 1] == QLatin1String("markdown");
    }
    // Accepts columns 01 to 03 and categories 01 to 20, for example 02-17.
    if (!only.isEmpty() && !QRegularExpression(QStringLiteral("^0[1-3]-(0[1-9]|1[0-9]|20)$")).match(only).hasMatch()) {
        std::fprintf(stderr, "--category takes CC-NN, for example 01-03\n");
        return 2;
    }
    int result = 0;
    for (int column = 1; column <= kColumnCount; ++column) {
        const TColumn names = readColumnFile(folder + QStringLiteral("Column%1.xml").arg(column));
        for (int number = 1; number <= kCategoriesPerColumn; ++number) {
            const QString file = categoryFileName(column, number);
            if (!only.isEmpty() && !file.startsWith(only))
                continue;
            QString name = names.category(number).categoryName;
            // A full export skips unnamed categories; one asked for by --category is exported
            // under its file name.
            if (name.trimmed().isEmpty() && only.isEmpty())
                continue;
            if (name.trimmed().isEmpty())
                name = file;
            TCategoryRecord record;
            std::vector<TCategoryReadNote> notes;
            const TInternalLoadSaveState state = loadCategoryFile(folder + file, record, 0, &notes);
            if (state != RESULT_LOADSAVEOKAY) {
                std::fprintf(stderr, "%s: %s\n", qPrintable(file), qPrintable(loadStateName(state)));
                result = 1;
                // Folivo sets a damaged file aside and goes on with what it could read.
                if (record.empty || record.pages.empty())
                    continue;
                std::fprintf(stderr, "%s: damaged; what follows is what could be read\n", qPrintable(file));
            }
            // Notes of kind NotShown are not reported; every other one is printed as not exported.
            for (const TCategoryReadNote& note : notes)
                if (note.kind != TCategoryReadNote::TKind::NotShown)
                    std::fprintf(stderr, "%s: not exported: %s\n", qPrintable(file), qPrintable(describeReadNote(note)));
            exportCategory(name, record, markdown);
        }
    }
    // Returns 0 when every file loaded and 1 after any load failure; argument errors returned 2
    // earlier.
    return result;
}
