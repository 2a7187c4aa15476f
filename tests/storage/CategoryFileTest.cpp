/*
 * Qt tests for reading and writing category files. Most tests decode bytes through CodePage1252,
 * split them into lines and hand everything after the root start tag to readCategoryLines, which
 * fills a TCategoryRecord and returns a load state. writeCategoryFile turns a record back into
 * bytes, so many tests compare those bytes with the input or read them again. Fixture rows from
 * CategoryFixtures cover hand-edited and damaged files; for these, the optional notes vector
 * records which text was left over or not shown. Each slot builds its own record, and each _data
 * slot supplies the rows for the slot of the same name.
 */
#include "TestFiles.h"
#include "CategoryFixtures.h"
#include "CategoryTexts.h"
#include "CategoryFile.h"
#include "CodePage1252.h"
#include "PageDesignNames.h"
#include "TestContext.h"
#include "XMLHelperLibrary.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Each private slot is a test; Q_OBJECT and the moc include at the end let QTest find and run the
// slots.
class CategoryFileTest : public QObject
{
    Q_OBJECT

private:
    // The lines after the root start tag, as the loader hands them over.
    static QStringList bodyLines(const QByteArray& bytes)
    {
        QStringList lines = CodePage1252::splitLines(CodePage1252::decode(bytes));
        // The lines up to and including the root start tag are not part of what the loader parses.
        const int start = findLineIndex(lines, "<FolivoCategory>");
        // start + 1 skips the root tag itself, so the first body line is the one right after it.
        return lines.mid(start + 1);
    }

private Q_SLOTS:
    void filesReadAndWriteBackByteForByte_data()
    {
        QTest::addColumn<QString>("file");
        // The full form file exercises every kind of page; the tutorial files are real files
        // written by the program.
        QTest::newRow("full form") << FV_TEST_DATA "/Category-full.nbw";
        for (int i = 1; i <= 3; ++i)
            QTest::addRow("tutorial %d", i) << QStringLiteral(FV_SOURCE_DIR "/Tutorial/t01-0%1-Category.nbw").arg(i);
    }
    void filesReadAndWriteBackByteForByte()
    {
        QFETCH(QString, file);
        const QByteArray bytes = readAll(file);
        TCategoryRecord record;
        // A sound file must load without error and give at least one page before the write-back
        // check means anything.
        QCOMPARE(readCategoryLines(bodyLines(bytes), record), RESULT_LOADSAVEOKAY);
        QVERIFY(!record.pages.empty());
        // The writer must reproduce the input exactly, so any change in indentation, attribute
        // spacing, order or line ends fails this comparison.
        QCOMPARE(writeCategoryFile(record), bytes);
    }

    void fullFormIsReadIntoTheRecord()
    {
        TCategoryRecord r;
        QCOMPARE(readCategoryLines(bodyLines(readAll(FV_TEST_DATA "/Category-full.nbw")), r), RESULT_LOADSAVEOKAY);
        QCOMPARE(r.name, QStringLiteral("Kitchen"));
        QCOMPARE(r.pages.size(), size_t(2));
        const TCategoryPage& shopping = r.pages[0];
        QCOMPARE(shopping.titleText, QStringLiteral("Weekend"));
        QCOMPARE(shopping.titleFontColor, TColor(0x800000));
        QCOMPARE(shopping.titleBackgroundColor, TColor(0x00E0FFFF));
        QCOMPARE(shopping.design, pageDesignFromName("TWO_FIELDS_VERTICAL"));
        QCOMPARE(shopping.fields.size(), size_t(2));
        QVERIFY(!shopping.fields[0].empty);
        // The field's rich text is kept whole, from its opening group to its closing brace and
        // trailing CR LF.
        QVERIFY(shopping.fields[0].rtf.startsWith("{\\rtf1"));
        QVERIFY(shopping.fields[0].rtf.endsWith("}\r\n"));
        QVERIFY(!shopping.fields[1].descriptionShown);
        // A field can be empty while its description is hidden; the two flags are read separately.
        QVERIFY(shopping.fields[1].empty);
        const TCategoryPage& plan = r.pages[1];
        QVERIFY(!plan.titleShown);
        // A freeform page keeps the positions and sizes of its fields, which the next two checks
        // read back.
        QCOMPARE(plan.design, kPageDesignFreeform);
        QCOMPARE(plan.fields[1].left, 5000);
        QCOMPARE(plan.fields[1].height, 9700);
        QCOMPARE(plan.fields[0].descriptionFontColor, TColor(0x0000FF));
    }

    void foreignLineEndsReadTheSame_data()
    {
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        // The full form has a bare CR after a page end line followed by a blank; this row turns it
        // into CR LF.
        QTest::newRow("CR LF after every page") << QByteArray("</Page>\r ") << QByteArray("</Page>\r\n ");
        QTest::newRow("LF only") << QByteArray("\r\n") << QByteArray("\n");
        QTest::newRow("CR only") << QByteArray("\r\n") << QByteArray("\r");
    }
    void foreignLineEndsReadTheSame()
    {
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        const QByteArray original = readAll(FV_TEST_DATA "/Category-full.nbw");
        TCategoryRecord expected;
        readCategoryLines(bodyLines(original), expected);
        QByteArray changed = original;
        changed.replace(from, to);
        // Guards each row: if the replacement found nothing, the comparison below would pass
        // without testing anything.
        QVERIFY(changed != original);
        TCategoryRecord read;
        QCOMPARE(readCategoryLines(bodyLines(changed), read), RESULT_LOADSAVEOKAY);
        // The rich text keeps its own line ends; everything else must match.
        for (auto* record : {&expected, &read})
            for (TCategoryPage& page : record->pages)
                for (TCategoryField& field : page.fields)
                    field.rtf = field.rtf.simplified();
        QVERIFY(read == expected);
    }

    void damagedStructure_data()
    {
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        QTest::addColumn<int>("state");
        // A page start line without the spaces and quotes the reader expects is not recognised, so
        // the page index no longer fits.
        QTest::newRow("first page line missing") << QByteArray("        <Page id = \"1\" >") << QByteArray("        <Page id=1>") << int(RESULT_ERRORINDEX);
        // The indentation of a structure line is part of what the reader matches.
        QTest::newRow("page line indented otherwise") << QByteArray("        <Page id = \"1\" >") << QByteArray("      <Page id = \"1\" >") << int(RESULT_ERRORINDEX);
        // A content end line without its indentation does not close the field, so the reader
        // reports an index error.
        QTest::newRow("content end missing") << QByteArray("                </FieldContent>") << QByteArray("</FieldContent>") << int(RESULT_ERRORINDEX);
        // Letter case of a structure line is not checked; the upper-case page line still loads.
        QTest::newRow("case of a structure line") << QByteArray("        <Page id = \"1\" >") << QByteArray("        <PAGE ID = \"1\" >") << int(RESULT_LOADSAVEOKAY);
    }
    void damagedStructure()
    {
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        QFETCH(int, state);
        QByteArray bytes = readAll(FV_TEST_DATA "/Category-full.nbw");
        bytes.replace(from, to);
        TCategoryRecord record;
        QCOMPARE(int(readCategoryLines(bodyLines(bytes), record)), state);
    }

    // Pushes the writer past its limits: a 300-character name, 51 pages, and two fields on a
    // one-field design.
    void limits()
    {
        TCategoryRecord record;
        record.empty = false;
        record.name = QString(300, u'n');
        for (int p = 0; p < 51; ++p) {
            TCategoryPage page;
            page.name = QStringLiteral("P%1").arg(p + 1);
            page.design = pageDesignFromName("ONE_FIELD");
            TCategoryField field;
            // The description contains the closing sequence, which the writer cuts at.
            field.descriptionText = "cut\" <here";
            field.empty = false;
            // Rich text without a trailing line end, to show that one is added.
            field.rtf = "{\\rtf1 no line end}";
            page.fields = {field, field};  // more fields than the design shows
            record.pages.push_back(page);
        }
        const QByteArray bytes = writeCategoryFile(record);
        // Only 50 page blocks are written; the 51st page is dropped without error.
        QCOMPARE(bytes.count("        <Page id = "), 50);
        QVERIFY(!bytes.contains("<Page id = \"51\" >"));

        // 51 page blocks in a file: the first 50 are read, and the 51st, which
        // would be lost with the next save, makes the file count as damaged.
        QByteArray withExtra = bytes;
        // A 51st block, inserted just before the content end tag, stands for a file that holds
        // more pages than the program keeps.
        withExtra.replace("    </CategoryContent>", writePageBlock(record.pages[50], 51) + "    </CategoryContent>");
        TCategoryRecord read;
        std::vector<TCategoryReadNote> notes;
        // The 50 pages that fit are still returned, but the state is RESULT_ERRORPARSE and the
        // last note names page 51 as left over.
        QCOMPARE(readCategoryLines(bodyLines(withExtra), read, &notes), RESULT_ERRORPARSE);
        QCOMPARE(read.pages.size(), size_t(50));
        QCOMPARE(read.pages[49].fields.size(), size_t(2));
        QCOMPARE(notes.back().kind, TCategoryReadNote::TKind::LeftOver);
        QCOMPARE(notes.back().page, 51);
        // A 300-character name is cut to 252 characters on write.
        QCOMPARE(read.name, QString(252, u'n'));
        // Fields beyond what the design shows are written and read back.
        QCOMPARE(read.pages[0].fields.size(), size_t(2));
        QCOMPARE(read.pages[0].fields[0].descriptionText, QStringLiteral("cut"));
        // The writer appended CR LF to rich text that had no line end.
        QCOMPARE(read.pages[0].fields[0].rtf, QByteArray("{\\rtf1 no line end}\r\n"));
    }

    // Page names, titles and descriptions come back as the value rules leave
    // them: line ends made blanks, cut at the closing sequence and at 252
    // characters, and in the file's code page.
    void valuesComeBackAsTheValueRulesLeaveThem_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("ASCII") << QStringLiteral("Shopping list");
        QTest::newRow("code page letters") << QStringLiteral("K\u00e4se f\u00fcr 5 \u20ac");
        QTest::newRow("line ends") << QStringLiteral("two\r\nlines\nand\rmore");
        QTest::newRow("closing sequence") << QStringLiteral("cut\" <here");
        QTest::newRow("252 characters") << QString(252, u'x');
        QTest::newRow("300 characters") << QString(300, u'y');
        QTest::newRow("long with a letter beyond ASCII") << QString(251, u'z') + QStringLiteral("\u00e9\u00e9");
        QTest::newRow("outside the code page") << QStringLiteral("smile \U0001F600 \u4e2d");
        QTest::newRow("empty") << QString();
    }
    void valuesComeBackAsTheValueRulesLeaveThem()
    {
        QFETCH(QString, value);
        TCategoryRecord record = CategoryFixtures::baseRecord();
        record.pages[0].name = value;
        record.pages[0].titleText = value;
        record.pages[0].fields[0].descriptionText = value;
        TCategoryRecord read;
        QCOMPARE(readCategoryLines(bodyLines(writeCategoryFile(record)), read), RESULT_LOADSAVEOKAY);
        // The expected value is the input after sanitizeXmlValue and a round trip through code
        // page 1252, so characters the code page lacks come back as encode maps them.
        const QString expected = CodePage1252::decode(CodePage1252::encode(sanitizeXmlValue(value)));
        QCOMPARE(read.pages[0].name, expected);
        QCOMPARE(read.pages[0].titleText, expected);
        QCOMPARE(read.pages[0].fields[0].descriptionText, expected);
    }

    // Rich text holding lines that copy structure lines, indentation included, must not split
    // pages or fields.
    void contentThatLooksLikeStructureStaysContent()
    {
        TCategoryRecord record;
        record.empty = false;
        for (int p = 0; p < 2; ++p) {
            TCategoryPage page;
            page.design = pageDesignFromName("TWO_FIELDS_VERTICAL");
            TCategoryField field;
            field.empty = false;
            field.rtf = "{\\rtf1 a\r\n            <Field id = \"2\" >\r\n        </Page>\r\n"
                        "                </FieldContent>\r\n}\r\n";
            page.fields = {field, field};
            record.pages.push_back(page);
        }
        const QByteArray bytes = writeCategoryFile(record);
        TCategoryRecord read;
        QCOMPARE(readCategoryLines(bodyLines(bytes), read), RESULT_LOADSAVEOKAY);
        QCOMPARE(read.pages.size(), size_t(2));
        QCOMPARE(read.pages[1].fields.size(), size_t(2));
        // The less-than sign of the copied content end line is held as an RTF hex escape, so the
        // reader cannot take that line for structure.
        QVERIFY(read.pages[1].fields[1].rtf.contains("\\'3c/FieldContent>"));
        // Writing the read record gives the same bytes, so the escaped form is stable.
        QCOMPARE(writeCategoryFile(read), bytes);
    }

    void emptyForms()
    {
        TCategoryRecord empty;
        // A record left at its defaults is written as the unpadded empty form.
        QCOMPARE(writeCategoryFile(empty), CodePage1252::joinLines(emptyCategoryFileLines(false)));
        for (bool padded : {false, true}) {
            TCategoryRecord read;
            // Set to false first, so that the check below proves the reader marks the record
            // empty.
            read.empty = false;
            // mid(3) drops the first three lines of the empty form, leaving what the reader is
            // given; both the padded and unpadded forms must load.
            QCOMPARE(readCategoryLines(emptyCategoryFileLines(padded).mid(3), read), RESULT_LOADSAVEOKAY);
            QVERIFY(read.empty);
            QVERIFY(read.pages.empty());
        }
        // A category with content but no page cannot stand.
        TCategoryRecord none;
        // A body saying the category is not empty, followed at once by the end tag, has no page,
        // and this is an index error.
        QCOMPARE(readCategoryLines({"<FolivoCategoryIsEmpty> = \"FALSE\" </FolivoCategoryIsEmpty>", "</FolivoCategory>"}, none),
                 RESULT_ERRORINDEX);
    }

    // Files other tools, hand edits or damage left: read right where the content
    // has one sound place, reported as damaged where some text has none.
    void handEditedFilesAreReadOrReported_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("pages");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("notShown");
        for (const TCategoryFixture& f : CategoryFixtures::fixtures())
            QTest::newRow(f.name) << f.bytes << int(f.state) << f.pages << f.shown << f.notShown;
    }
    void handEditedFilesAreReadOrReported()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, state);
        QFETCH(int, pages);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, notShown);
        TCategoryRecord record;
        std::vector<TCategoryReadNote> notes;
        QCOMPARE(int(readCategoryBytes(bytes, 3, record, &notes)), state);
        QCOMPARE(int(record.pages.size()), pages);

        // What the window shows: titles, and the fields the design has room for.
        QByteArray visible;
        for (const TCategoryPage& page : record.pages) {
            // A title counts only when the page shows it.
            visible += page.titleShown ? CodePage1252::encode(page.titleText) + '\n' : QByteArray();
            // Only as many fields as the design writes are visible; extra fields in the record are
            // ignored here.
            const int count = qMin<int>(int(page.fields.size()), fieldsToWrite(page.design));
            for (int f = 0; f < count; ++f)
                visible += page.fields[size_t(f)].rtf;
        }
        for (const QString& text : shown)
            QVERIFY2(visible.contains(CodePage1252::encode(text)), qPrintable(text));
        for (const QString& text : notShown)
            QVERIFY2(!visible.contains(CodePage1252::encode(text)), qPrintable(text));

        // Looks for any note of the LeftOver kind; NotShown notes do not count.
        const bool leftOver = std::any_of(notes.begin(), notes.end(), [](const TCategoryReadNote& n) {
            return n.kind == TCategoryReadNote::TKind::LeftOver;
        });
        // Text is reported as left over exactly when the load is not clean.
        QCOMPARE(leftOver, state != RESULT_LOADSAVEOKAY);
        if (state == RESULT_LOADSAVEOKAY) {
            // Nothing may be lost when the record is written again.
            const QByteArray written = writeCategoryFile(record);
            // Every text the file holds must also appear in the rewritten bytes, so a clean load
            // loses nothing.
            for (const QString& text : categoryFileTexts(bytes, 2))
                QVERIFY2(fileHoldsText(written, text), qPrintable(text));
        }
    }

    void reportsNameWhatWasLeftOver()
    {
        const QList<TCategoryFixture> fixtures = CategoryFixtures::fixtures();
        // Finds fixture bytes by row name, giving an empty array when no row has that name.
        auto bytesOf = [&fixtures](const char* name) {
            for (const TCategoryFixture& f : fixtures)
                if (QByteArray(f.name) == name)
                    return f.bytes;
            return QByteArray();
        };
        // Gives the 1-based line of the first match by counting the newlines before it; a match on
        // the first line gives 0 + 1 = 1.
        auto lineOf = [](const QByteArray& bytes, const QByteArray& text) {
            return int(bytes.left(bytes.indexOf(text)).count('\n')) + 1;
        };
        TCategoryRecord record;
        std::vector<TCategoryReadNote> notes;
        const QByteArray stray = bytesOf("stray content end line");
        readCategoryBytes(stray, 3, record, &notes);
        QCOMPARE(notes.size(), size_t(1));
        // The note starts at the stray content end line, one line after the page configuration end
        // it follows.
        QCOMPARE(notes[0].firstLine, lineOf(stray, "</PageConfiguration>\r\n                </FieldContent>") + 1);
        QCOMPARE(notes[0].page, 1);
        QVERIFY(describeReadNote(notes[0]).contains(QStringLiteral("page 1")));

        notes.clear();
        const QByteArray gap = bytesOf("gap in the field numbers");
        readCategoryBytes(gap, 3, record, &notes);
        QCOMPARE(notes.size(), size_t(1));
        QCOMPARE(notes[0].page, 1);
        QCOMPARE(notes[0].field, 3);
        QCOMPARE(notes[0].firstLine, lineOf(gap, "<Field id = \"3\" >"));
        // The left-over range runs from the out-of-sequence field's start line to the line just
        // before the page end.
        QCOMPARE(notes[0].lastLine, lineOf(gap, "        </Page>") - 1);

        notes.clear();
        const QByteArray tail = bytesOf("page blocks after the end tag");
        readCategoryBytes(tail, 3, record, &notes);
        QCOMPARE(notes.size(), size_t(1));
        // Text after the end tag belongs to no page, so the note gives page 0.
        QCOMPARE(notes[0].page, 0);
        QVERIFY(notes[0].text.startsWith(QStringLiteral("after the end")));

        notes.clear();
        // Filled fields beyond the design do not make the load fail; each one gives a NotShown
        // note instead.
        QCOMPARE(readCategoryBytes(bytesOf("more filled fields than the design shows"), 3, record, &notes),
                 RESULT_LOADSAVEOKAY);
        QCOMPARE(notes.size(), size_t(2));
        for (const TCategoryReadNote& note : notes) {
            QVERIFY(note.kind == TCategoryReadNote::TKind::NotShown);
            QCOMPARE(note.page, 2);
        }
        // The second of the two notes names field 3.
        QCOMPARE(notes[1].field, 3);
    }

    // A page read by itself is the page the whole read gives, on files of
    // this program, of other tools and damaged ones; a page the file does not
    // have, or cannot give whole, is not read alone.
    void aPageReadAloneIsThePageOfTheWholeRead_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // Page start lines as this program writes them: then a sound file has every page read alone.
        QTest::addColumn<bool>("everyPage");
        for (const TCategoryFixture& f : CategoryFixtures::fixtures())
            QTest::newRow(f.name) << f.bytes << f.bytes.contains("        <Page id = \"2\" >");
        QTest::newRow("full form") << readAll(FV_TEST_DATA "/Category-full.nbw") << true;
        for (int i = 1; i <= 3; ++i) {
            const QByteArray tutorial = readAll(QStringLiteral(FV_SOURCE_DIR "/Tutorial/t01-0%1-Category.nbw").arg(i));
            QTest::addRow("tutorial %d", i) << tutorial << true;
            QTest::addRow("tutorial %d, LF only", i)
                << QByteArray(tutorial).replace("\r\n", "\n").replace('\r', '\n') << true;
        }
        TCategoryRecord freeform = CategoryFixtures::baseRecord();
        for (TCategoryPage& page : freeform.pages)
            page.design = pageDesignFromName("FREEFORM");
        freeform.pages[0].fields[1].left = 5000;
        QTest::newRow("freeform") << writeCategoryFile(freeform) << true;
        TCategoryRecord endTagInText = CategoryFixtures::baseRecord();
        // The category's end tag inside a description and in rich text must not end the
        // single-page read early.
        endTagInText.pages[0].fields[0] = CategoryFixtures::field("</FolivoCategory>", "before </FolivoCategory> after");
        QTest::newRow("the category's end tag in a text") << writeCategoryFile(endTagInText) << true;
        QTest::newRow("lower-case page start")
            << CategoryFixtures::replacedOnce(writeCategoryFile(CategoryFixtures::baseRecord()),
                                              "<Page id = \"2\" >", "<page id = \"2\" >")
            << false;
        // Page 1 is renamed x and page 3 becomes 1, so the file holds page start lines x, 2 and 1
        // in that order.
        QTest::newRow("pages out of order")
            << CategoryFixtures::replacedOnce(
                   CategoryFixtures::replacedOnce(writeCategoryFile(CategoryFixtures::baseRecord()),
                                                  "<Page id = \"1\" >", "<Page id = \"x\" >"),
                   "<Page id = \"3\" >", "<Page id = \"1\" >")
            << true;
        // Removes the first field's content end line; the whole read decides what that field then
        // holds.
        QTest::newRow("a field's end line missing")
            << CategoryFixtures::replacedOnce(writeCategoryFile(CategoryFixtures::baseRecord()),
                                              "                </FieldContent>\r\n", "")
            << true;
    }
    void aPageReadAloneIsThePageOfTheWholeRead()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, everyPage);
        const CodePage1252::TByteLines lines(bytes);
        const int body = findByteLineIndex(lines, "<FolivoCategory>") + 1;
        TCategoryRecord whole;
        // The reference: the whole file read from the line after the root tag.
        const TInternalLoadSaveState state = readCategoryLines(lines, body, whole);
        const int count = int(whole.pages.size());
        // Runs one past the last page so that a page number the whole read did not give is also
        // tried.
        for (int n = 1; n <= count + 1; ++n) {
            TCategoryPage alone;
            const bool read = readCategoryPage(bytes, n, alone);
            if (n > count) {
                // A page beyond the whole read's count may only be found when the whole read was
                // not clean.
                QVERIFY2(!read || state != RESULT_LOADSAVEOKAY, "a page the file does not have");
                continue;
            }
            if (state == RESULT_LOADSAVEOKAY && everyPage)
                QVERIFY2(read, qPrintable(QStringLiteral("page %1").arg(n)));
            // Whenever both reads succeed cleanly, the page read alone must equal the same page
            // from the whole read.
            if (read && state == RESULT_LOADSAVEOKAY)
                QVERIFY2(alone == whole.pages[size_t(n - 1)], qPrintable(QStringLiteral("page %1").arg(n)));
        }
    }

    void loadingAFileUsesTheLoader()
    {
        TTestContext context;
        QTemporaryDir dir;
        TCategoryRecord record;
        // A path in a fresh temporary directory that was never created gives
        // RESULT_ERRORNOTEXISTS.
        QCOMPARE(loadCategoryFile(dir.filePath("missing.nbw"), record), RESULT_ERRORNOTEXISTS);
        // The copy is named in the same form as the tutorial category files before loading it from
        // disk.
        QVERIFY(QFile::copy(FV_TEST_DATA "/Category-full.nbw", dir.filePath("01-04-Category.nbw")));
        QCOMPARE(loadCategoryFile(dir.filePath("01-04-Category.nbw"), record), RESULT_LOADSAVEOKAY);
        QCOMPARE(record.pages.size(), size_t(2));
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(CategoryFileTest)
#include "CategoryFileTest.moc"
