#include "TestFiles.h"
#include "CategoryFile.h"
#include "CodePage1252.h"
#include "PageDesignNames.h"
#include "TestContext.h"
#include "XMLHelperLibrary.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class CategoryFileTest : public QObject
{
    Q_OBJECT

private:
    // The lines after the root start tag, as the loader hands them over.
    static QStringList bodyLines(const QByteArray& bytes)
    {
        QStringList lines = CodePage1252::splitLines(CodePage1252::decode(bytes));
        const int start = findLineIndex(lines, "<FolivoCategory>");
        return lines.mid(start + 1);
    }

private Q_SLOTS:
    void filesReadAndWriteBackByteForByte_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("full form") << FV_TEST_DATA "/Category-full.nbw";
        for (int i = 1; i <= 3; ++i)
            QTest::addRow("tutorial %d", i) << QStringLiteral(FV_SOURCE_DIR "/Tutorial/t01-0%1-Category.nbw").arg(i);
    }
    void filesReadAndWriteBackByteForByte()
    {
        QFETCH(QString, file);
        const QByteArray bytes = readAll(file);
        TCategoryRecord record;
        QCOMPARE(readCategoryLines(bodyLines(bytes), record), RESULT_LOADSAVEOKAY);
        QVERIFY(!record.pages.empty());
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
        QVERIFY(shopping.fields[0].rtf.startsWith("{\\rtf1"));
        QVERIFY(shopping.fields[0].rtf.endsWith("}\r\n"));
        QVERIFY(!shopping.fields[1].descriptionShown);
        QVERIFY(shopping.fields[1].empty);
        const TCategoryPage& plan = r.pages[1];
        QVERIFY(!plan.titleShown);
        QCOMPARE(plan.design, kPageDesignFreeform);
        QCOMPARE(plan.fields[1].left, 5000);
        QCOMPARE(plan.fields[1].height, 9700);
        QCOMPARE(plan.fields[0].descriptionFontColor, TColor(0x0000FF));
    }

    void foreignLineEndsReadTheSame_data()
    {
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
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
        QTest::newRow("first page line missing") << QByteArray("        <Page id = \"1\" >") << QByteArray("        <Page id=1>") << int(RESULT_ERRORINDEX);
        QTest::newRow("page line indented otherwise") << QByteArray("        <Page id = \"1\" >") << QByteArray("      <Page id = \"1\" >") << int(RESULT_ERRORINDEX);
        QTest::newRow("content end missing") << QByteArray("                </FieldContent>") << QByteArray("</FieldContent>") << int(RESULT_ERRORINDEX);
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
            field.descriptionText = "cut\" <here";
            field.empty = false;
            field.rtf = "{\\rtf1 no line end}";
            page.fields = {field, field};  // more fields than the design shows
            record.pages.push_back(page);
        }
        const QByteArray bytes = writeCategoryFile(record);
        QCOMPARE(bytes.count("        <Page id = "), 50);
        QVERIFY(!bytes.contains("<Page id = \"51\" >"));

        // 51 page blocks in a file: the first 50 are read.
        QByteArray withExtra = bytes;
        withExtra.replace("    </CategoryContent>", writePageBlock(record.pages[50], 51) + "    </CategoryContent>");
        TCategoryRecord read;
        QCOMPARE(readCategoryLines(bodyLines(withExtra), read), RESULT_LOADSAVEOKAY);
        QCOMPARE(read.pages.size(), size_t(50));
        QCOMPARE(read.name, QString(252, u'n'));
        QCOMPARE(read.pages[0].fields.size(), size_t(1));
        QCOMPARE(read.pages[0].fields[0].descriptionText, QStringLiteral("cut"));
        QCOMPARE(read.pages[0].fields[0].rtf, QByteArray("{\\rtf1 no line end}\r\n"));
    }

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
        QVERIFY(read.pages[1].fields[1].rtf.contains("\\'3c/FieldContent>"));
        QCOMPARE(writeCategoryFile(read), bytes);
    }

    void emptyForms()
    {
        TCategoryRecord empty;
        QCOMPARE(writeCategoryFile(empty), CodePage1252::joinLines(emptyCategoryFileLines(false)));
        for (bool padded : {false, true}) {
            TCategoryRecord read;
            read.empty = false;
            QCOMPARE(readCategoryLines(emptyCategoryFileLines(padded).mid(3), read), RESULT_LOADSAVEOKAY);
            QVERIFY(read.empty);
            QVERIFY(read.pages.empty());
        }
        // A category with content but no page cannot stand.
        TCategoryRecord none;
        QCOMPARE(readCategoryLines({"<FolivoCategoryIsEmpty> = \"FALSE\" </FolivoCategoryIsEmpty>", "</FolivoCategory>"}, none),
                 RESULT_ERRORINDEX);
    }

    void loadingAFileUsesTheLoader()
    {
        TTestContext context;
        QTemporaryDir dir;
        TCategoryRecord record;
        QCOMPARE(loadCategoryFile(dir.filePath("missing.nbw"), record), RESULT_ERRORNOTEXISTS);
        QVERIFY(QFile::copy(FV_TEST_DATA "/Category-full.nbw", dir.filePath("01-04-Category.nbw")));
        QCOMPARE(loadCategoryFile(dir.filePath("01-04-Category.nbw"), record), RESULT_LOADSAVEOKAY);
        QCOMPARE(record.pages.size(), size_t(2));
    }
};

QTEST_GUILESS_MAIN(CategoryFileTest)
#include "CategoryFileTest.moc"
