#pragma once

#include "CategoryFile.h"
#include "FileOperations.h"
#include "PageDesignNames.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Category files as other tools, hand edits and damage leave them, each built
// from a file this program writes and changed the way the damage was seen.
struct TCategoryFixture
{
    const char* name;
    QByteArray bytes;
    TInternalLoadSaveState state;  // what reading reports
    int pages;                     // pages the window then has
    QStringList shown;             // texts the window shows
    QStringList notShown;          // texts it must not show on a page (they are kept elsewhere)
};

namespace CategoryFixtures {

inline TCategoryField field(const QString& description, const QByteArray& text)
{
    TCategoryField f;
    f.descriptionText = description;
    f.empty = text.isEmpty();
    if (!f.empty)
        f.rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\r\n\\pard\\f0\\fs20 " + text + "\\par\r\n}\r\n";
    return f;
}

inline TCategoryPage page(const QString& name, const QString& title, const char* design,
                          std::vector<TCategoryField> fields)
{
    TCategoryPage p;
    p.name = name;
    p.titleText = title;
    p.design = pageDesignFromName(QString::fromLatin1(design));
    p.fields = std::move(fields);
    return p;
}

// Three pages; every text differs so a misplaced or lost one shows.
inline TCategoryRecord baseRecord()
{
    TCategoryRecord r;
    r.empty = false;
    r.name = QStringLiteral("Notes");
    r.pages.push_back(page("Alpha", "alpha title", "TWO_FIELDS_VERTICAL",
                           {field("alpha desc", "alpha one"), field("alpha desc two", "alpha two")}));
    r.pages.push_back(page("Beta", "beta title", "ONE_FIELD", {field(QString(), "beta text")}));
    r.pages.push_back(page("Gamma", "gamma title", "ONE_FIELD", {field(QString(), "gamma text")}));
    return r;
}

inline QByteArray replacedOnce(QByteArray bytes, const QByteArray& from, const QByteArray& to, int occurrence = 0)
{
    qsizetype at = -1;
    for (int i = 0; i <= occurrence; ++i)
        at = bytes.indexOf(from, at + 1);
    if (at >= 0)
        bytes.replace(at, from.size(), to);
    return bytes;
}

inline QList<TCategoryFixture> fixtures()
{
    const QByteArray base = writeCategoryFile(baseRecord());
    const QStringList all{"alpha title", "alpha one", "alpha two", "beta title", "beta text", "gamma text"};
    QList<TCategoryFixture> list;

    list << TCategoryFixture{"written by the program", base, RESULT_LOADSAVEOKAY, 3, all, {}};

    // A damaged file: an end line that belongs to no field.
    list << TCategoryFixture{"stray content end line",
                             replacedOnce(base, "            </PageConfiguration>\r\n",
                                          "            </PageConfiguration>\r\n                </FieldContent>\r\n"),
                             RESULT_ERRORPARSE, 3, all, {}};

    // Another tool writes its flags in lower case.
    list << TCategoryFixture{"lower-case empty flag of a field",
                             replacedOnce(base, "<FieldIsEmpty> = \"FALSE\"", "<FieldIsEmpty> = \"false\""),
                             RESULT_LOADSAVEOKAY, 3, all, {}};

    // Field 2 of the first page numbered 3: it is not read, and nothing after it shifts.
    list << TCategoryFixture{"gap in the field numbers",
                             replacedOnce(base, "<Field id = \"2\" >", "<Field id = \"3\" >"), RESULT_ERRORPARSE, 3,
                             {"alpha one", "beta text", "gamma text"}, {"alpha two"}};

    list << TCategoryFixture{"lower-case true in the empty-category line",
                             replacedOnce(base, "<FolivoCategoryIsEmpty> = \"FALSE\"", "<FolivoCategoryIsEmpty> = \"true\""),
                             RESULT_LOADSAVEOKAY, 3, all, {}};

    // A file shortened in place: the end of a longer version stays behind the end tag.
    {
        TCategoryRecord longer = baseRecord();
        longer.pages.push_back(page("Delta", "delta title", "ONE_FIELD", {field(QString(), "stale delta")}));
        const QByteArray old = writeCategoryFile(longer);
        const QByteArray tail = old.mid(old.indexOf("        <Page id = \"4\" >"));
        list << TCategoryFixture{"page blocks after the end tag", base + tail, RESULT_ERRORPARSE, 3, all,
                                 {"stale delta"}};
    }

    // 51 page blocks: the 51st is not read and lends nothing to page 50.
    {
        TCategoryRecord many;
        many.empty = false;
        for (int p = 1; p <= 50; ++p)
            many.pages.push_back(page(QStringLiteral("P%1").arg(p), QString(), "ONE_FIELD",
                                      {field(QString(), "page " + QByteArray::number(p))}));
        const QByteArray fifty = writeCategoryFile(many);
        TCategoryPage extra = page("P51", QString(), "TWO_FIELDS_VERTICAL",
                                   {field(QString(), "extra a"), field(QString(), "extra b")});
        list << TCategoryFixture{"a 51st page block",
                                 replacedOnce(fifty, "    </CategoryContent>",
                                              writePageBlock(extra, 51) + "    </CategoryContent>"),
                                 RESULT_ERRORPARSE, 50, {"page 1", "page 50"}, {"extra a", "extra b"}};
    }

    // The hidden-title line of another tool: "false" in lower case.
    {
        TCategoryRecord hidden = baseRecord();
        hidden.pages[1].titleShown = false;
        hidden.pages[1].titleText.clear();
        const QByteArray bytes = replacedOnce(writeCategoryFile(hidden), "<PageDescriptionLineVisible> = \"FALSE\"",
                                              "<PageDescriptionLineVisible> = \"false\"");
        list << TCategoryFixture{"lower-case hidden title", bytes, RESULT_LOADSAVEOKAY, 3,
                                 {"alpha one", "alpha two", "beta text", "gamma text"}, {}};
    }

    // A one-field design holding three filled fields: the two it cannot show are kept.
    {
        TCategoryRecord surplus = baseRecord();
        surplus.pages[1].fields.push_back(field("beta desc two", "beta second"));
        surplus.pages[1].fields.push_back(field(QString(), "beta third"));
        list << TCategoryFixture{"more filled fields than the design shows", writeCategoryFile(surplus),
                                 RESULT_LOADSAVEOKAY, 3, all, {"beta second", "beta third"}};
    }

    // Found while building these: hand edits that the positions cannot hold.
    list << TCategoryFixture{"a note typed between field blocks",
                             replacedOnce(base, "            </Field>\r\n",
                                          "            </Field>\r\nremember the milk\r\n"),
                             RESULT_ERRORPARSE, 3, all, {}};
    // Found by the fuzzer: a control byte after an end tag is not white space.
    list << TCategoryFixture{"a control byte after an end tag",
                             replacedOnce(base, "            </Field>\r\n", "            </Field>\x0f\r\n"),
                             RESULT_ERRORPARSE, 3, all, {}};
    list << TCategoryFixture{"a title longer than a line can hold",
                             replacedOnce(base, "= \"alpha title\"", "= \"" + QByteArray(300, 'x') + "\""),
                             RESULT_ERRORPARSE, 3, {"alpha one", "beta text"}, {}};
    list << TCategoryFixture{"gap in the page numbers", replacedOnce(base, "<Page id = \"2\" >", "<Page id = \"5\" >"),
                             RESULT_ERRORPARSE, 1, {"alpha one", "alpha two"}, {"beta text"}};
    // Blocks are found by the number as the program writes it, in any letter case.
    list << TCategoryFixture{"page number with a leading zero",
                             replacedOnce(base, "<Page id = \"2\" >", "<Page id = \"02\" >"), RESULT_ERRORPARSE, 1,
                             {"alpha one", "alpha two"}, {"beta text"}};
    list << TCategoryFixture{"field number with a leading zero",
                             replacedOnce(base, "<Field id = \"2\" >", "<Field id = \"02\" >"), RESULT_ERRORPARSE, 3,
                             {"alpha one", "beta text", "gamma text"}, {"alpha two"}};
    list << TCategoryFixture{"upper-case page start",
                             replacedOnce(base, "<Page id = \"2\" >", "<PAGE ID = \"2\" >"), RESULT_LOADSAVEOKAY, 3,
                             all, {}};
    list << TCategoryFixture{"upper-case structure lines",
                             replacedOnce(base, "<Field id = \"1\" >", "<FIELD ID = \"1\" >"), RESULT_LOADSAVEOKAY, 3,
                             all, {}};
    return list;
}

}  // namespace CategoryFixtures
