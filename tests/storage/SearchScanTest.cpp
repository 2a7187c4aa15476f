/*
 * Checks the search pre-scan, which decides from a category file's bytes whether a search text may
 * occur in what loading that file would show. rtfSearchText turns rich text into the text the scan
 * matches, and sets its unsure flag for content it cannot follow. categoryBytesMayContain,
 * checkCategoryForSearchWord and TScanAhead answer for whole files, the last for a list of files
 * in any order. The loader serves as the reference: fields are read through Rtf::readRtf into a
 * QTextDocument, and categories through locateXmlBody and readCategoryLines. The tests compare
 * scan and loader on hand-written rows, fixture files, kept fuzz inputs, randomly assembled rich
 * text and documents written by Rtf::writeRtf, and require that the scan never rules out text the
 * loader shows.
 */
#include "CategoryFile.h"
#include "Rtf.h"
#include "SearchScan.h"
#include "TestSeed.h"
#include "XMLHelperLibrary.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>

#include <cstdio>
#include <unistd.h>

namespace {

// Wraps a body in a fixed header with font 0 (charset 0) and font 1 (charset 2), closed by \par. A
// body such as {\f1 ...} switches to the second font, as the symbol font row does.
QByteArray rtfOf(const QByteArray& body)
{
    return "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}{\\f1\\fnil\\fcharset2 Symbol;}}\r\n"
           "\\viewkind4\\uc1\\pard\\f0\\fs20 " +
           body + "\\par\r\n}\r\n";
}

// One page with a hidden title, a first field with a shown description and rich text content, and
// a second field whose description is hidden and whose content is marked empty. The first field's
// rich text holds an escaped accent, a word split by a bold group and an escaped sharp s, which
// the field rows of categoryFile_data look for.
TCategoryRecord sampleCategory()
{
    TCategoryRecord record;
    record.empty = false;
    record.name = "Garden";
    TCategoryPage page;
    page.name = "Roses";
    page.titleShown = false;
    page.titleText = "Secret title";
    page.design = 1;
    TCategoryField shown;
    shown.descriptionShown = true;
    shown.descriptionText = "Watering plan";
    shown.empty = false;
    shown.rtf = rtfOf("Prune in M\\'e4rz, then {\\b fer}tilise\\par\r\nStra\\'dfe");
    TCategoryField hidden;
    hidden.descriptionShown = false;
    hidden.descriptionText = "Hidden caption";
    hidden.empty = true;
    page.fields = {shown, hidden};
    record.pages = {page};
    return record;
}

// The text of a loaded field, as the search in the elements sees it.
QString loadedText(const QByteArray& rtf)
{
    // toRawText keeps the document's paragraph separator characters, so the texts of two
    // paragraphs do not run together.
    QTextDocument document;
    Rtf::readRtf(rtf, document);
    return document.toRawText();
}

// A category of one page whose first field holds the rich text.
QByteArray categoryWithField(const QByteArray& rtf)
{
    TCategoryRecord record = sampleCategory();
    record.pages[0].fields[0].rtf = rtf;
    return writeCategoryFile(record);
}

// The category as loading reads it; false when the bytes are no category file at all.
bool loadCategory(const QByteArray& bytes, TCategoryRecord& record)
{
    // Splits the bytes into lines as the loader does and finds the body after the category root
    // tag. Only a failure to find the body returns false; whatever readCategoryLines makes of the
    // body counts as loaded.
    const CodePage1252::TByteLines lines(bytes);
    int bodyLine = 0;
    if (locateXmlBody(lines, QStringLiteral("FolivoCategory"), bodyLine) != RESULT_LOADSAVEOKAY)
        return false;
    readCategoryLines(lines, bodyLine, record);
    return true;
}

// Every text that loading the category shows, field texts as their loaded documents hold them.
QStringList shownTexts(const TCategoryRecord& record)
{
    // Hidden titles, hidden descriptions and fields marked empty add nothing, and a record flagged
    // empty adds nothing at all.
    if (record.empty)
        return {};
    QStringList texts{record.name};
    for (const TCategoryPage& page : record.pages) {
        texts << page.name;
        if (page.titleShown)
            texts << page.titleText;
        for (const TCategoryField& field : page.fields) {
            if (field.descriptionShown)
                texts << field.descriptionText;
            if (!field.empty)
                texts << loadedText(field.rtf);
        }
    }
    return texts;
}

// The words of a text: runs of letters and digits.
QStringList wordsOf(const QString& text)
{
    QStringList words;
    QString word;
    // The appended space ends the last run, so "ab1 c" yields ab1 and c.
    for (const QChar c : text + u' ') {
        if (c.isLetterOrNumber()) {
            word += c;
        } else if (!word.isEmpty()) {
            words << word;
            word.clear();
        }
    }
    return words;
}

// The first piece of `shown` (words, or every piece of up to `longest`
// characters) that the scan's text of the rich text misses, or an empty text.
QString missedPiece(const QString& shown, const QString& scanned, int longest)
{
    // With longest 0 only whole words are tried. With longest 8, a shown "ab" also yields a, ab
    // and b, so every substring up to that length is checked. Pieces the matcher cannot scan are
    // passed over.
    QStringList pieces = wordsOf(shown);
    for (qsizetype from = 0; from < shown.size(); ++from) {
        for (qsizetype length = 1; length <= longest && from + length <= shown.size(); ++length)
            pieces << shown.mid(from, length);
    }
    for (const QString& piece : pieces) {
        const TSearchMatcher matcher(piece);
        if (matcher.scannable() && !matcher.matches(scanned))
            return piece;
    }
    return QString();
}

// Every file the tests keep: sample data, the tutorial and the fuzzers' findings.
QStringList fixtureFiles()
{
    QStringList files;
    // Walks the three folders under FV_SOURCE_DIR recursively and sorts the paths, so the files
    // are tried in the same order on every run.
    for (const char* folder : {"/tests/data", "/Tutorial", "/tests/fuzz/findings"}) {
        QDirIterator it(QStringLiteral(FV_SOURCE_DIR) + QLatin1String(folder), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
    }
    files.sort();
    return files;
}

QByteArray fixtureBytes(const QString& file)
{
    QFile in(file);
    // An unreadable file gives empty bytes, and the loop goes on with the next file.
    if (!in.open(QIODevice::ReadOnly))
        return QByteArray();
    const QByteArray bytes = in.readAll();
    // The search fuzzer takes its first two bytes to pick the piece to look for.
    return QFileInfo(file).fileName().startsWith(QLatin1String("search-scan-")) ? bytes.mid(2) : bytes;
}

}  // namespace

class SearchScanTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fieldText_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("needle");
        QTest::addColumn<bool>("found");
        // Each row gives a body for rtfOf, a search text, and whether both the scan's text and the
        // loaded text contain it. TSearchMatcher ignores case and matches accented letters and
        // sharp s across escape and needle, as the first rows show.
        QTest::newRow("plain, other case") << QByteArray("Hello World") << "hello w" << true;
        QTest::newRow("escaped accent") << QByteArray("caf\\'e9 au lait") << QString::fromUtf8("CAFÉ AU") << true;
        QTest::newRow("sharp s") << QByteArray("Stra\\'dfe") << QString::fromUtf8("straße") << true;
        QTest::newRow("split by formatting") << QByteArray("Fo{\\b li}\\i vo\\i0 x") << "folivox" << true;
        // Control words and their parameters yield no text, and neither do the header's font size
        // word and font table.
        QTest::newRow("control word is no text") << QByteArray("\\b bold\\b0") << "b bold" << false;
        QTest::newRow("font size word") << QByteArray("text") << "fs20" << false;
        QTest::newRow("font table") << QByteArray("text") << "arial" << false;
        QTest::newRow("unicode escape") << QByteArray("\\u8364?uro") << QString::fromUtf8("€uro") << true;
        QTest::newRow("fallback of unicode skipped") << QByteArray("\\u8364?uro") << "?uro" << false;
        QTest::newRow("unicode without number skips its fallback") << QByteArray("x\\u ab") << "xb" << true;
        QTest::newRow("unicode inside a fallback is shown")
            << QByteArray("\\uc2\\u8364\\u8364??x") << QString::fromUtf8("€€x") << true;
        // 70000 does not fit in 16 bits and adds no character, while its ? is still skipped,
        // giving ab.
        QTest::newRow("unicode beyond 16 bits stands for nothing") << QByteArray("a\\u70000 ?b") << "ab" << true;
        QTest::newRow("paragraphs do not join") << QByteArray("end\\par start") << "end start" << false;
        QTest::newRow("escaped brace") << QByteArray("a\\{b\\}") << "a{b}" << true;
        // Picture hex data, including the blip id group inside it, never becomes text. The text
        // around a picture still joins up, as ab and cd in the next row show.
        QTest::newRow("picture data skipped")
            << QByteArray("x{\\pict\\pngblip\\picw1\\pich1 89504e47deadbeef{\\*\\blipuid 00}}y") << "deadbeef" << false;
        QTest::newRow("text around a picture") << QByteArray("ab{\\pict\\pngblip 00ff}cd") << "cd" << true;
        // A field's instruction text is not shown, but its result text is.
        QTest::newRow("hyperlink instruction") << QByteArray("{\\field{\\*\\fldinst HYPERLINK \"http://x\"}{\\fldrslt Site}}")
                                               << "hyperlink" << false;
        QTest::newRow("hyperlink result") << QByteArray("{\\field{\\*\\fldinst HYPERLINK \"http://x\"}{\\fldrslt Site}}")
                                          << "site" << true;
        // The raw bytes 0x08 and 0x13 in the body are dropped, so p and able join.
        QTest::newRow("control bytes dropped") << QByteArray("p\x08\x13" "able\\u8?") << "pable" << true;
        // An optional destination marked with \* that the scan does not know is skipped whole.
        QTest::newRow("unknown destination") << QByteArray("a{\\*\\unknownthing zzz}b") << "zzz" << false;
    }
    void fieldText()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, needle);
        QFETCH(bool, found);
        // unsure starts true, so the check proves that the call cleared it.
        bool unsure = true;
        const QByteArray rtf = rtfOf(body);
        const QString text = SearchScan::rtfSearchText(rtf, &unsure);
        QVERIFY(!unsure);
        const TSearchMatcher matcher(needle);
        QCOMPARE(matcher.matches(text), found);
        // The loaded field agrees.
        QCOMPARE(matcher.matches(loadedText(rtf)), found);
    }

    // What the pass does not follow makes the field a possible hit.
    void unsureContent_data()
    {
        QTest::addColumn<QByteArray>("rtf");
        QTest::newRow("code page of several bytes to a character")
            << QByteArray("{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0\\fcharset128 MS Mincho;}}\\f0 \\'93\\'fa}");
        QTest::newRow("embedded object") << rtfOf("{\\object\\objemb{\\*\\objdata 00}{\\result shown}}");
        // Without its opening group the reader places text its own way.
        QTest::newRow("not rich text") << QByteArray("rtf1\\ansi {\\fonttbl{\\f0 Arial;}}text}more");
    }
    void unsureContent()
    {
        QFETCH(QByteArray, rtf);
        // unsure starts false, so the call must set it.
        bool unsure = false;
        SearchScan::rtfSearchText(rtf, &unsure);
        QVERIFY(unsure);
    }

    // Rich text where the scan once read other text than the reader shows: each
    // row holds a word the loaded field shows, which the scan must find too.
    void scanFindsWhatTheReaderShows_data()
    {
        // Each row spells letters as hex escapes that read as the row's word only through the
        // right code page. That code page comes from the font charset, a font \cpg, the document
        // \ansicpg or the default font picked by \plain. The remaining rows skip binary data,
        // unknown optional groups and a field result nested in the instruction.
        QTest::addColumn<QByteArray>("rtf");
        QTest::addColumn<QString>("word");
        const QByteArray cyrillic = "\\'cf\\'f0\\'e8\\'e2\\'e5\\'f2";
        const QByteArray polish = "\\'a3\\'f3d\\'9f";
        QTest::newRow("Cyrillic font entry without its semicolon")
            << "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset204 Arial Cyr}}\\f0 " + cyrillic + "\\par}"
            << QString::fromUtf8("Привет");
        QTest::newRow("Central European font entry without its semicolon")
            << "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}{\\f1\\fswiss\\fcharset238 Arial CE}}\\f1 " +
                   polish + "\\par}"
            << QString::fromUtf8("Łódź");
        QTest::newRow("Cyrillic font entry with its semicolon")
            << "{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset204 Arial Cyr;}}\\f0 " + cyrillic + "}" << QString::fromUtf8("привет");
        QTest::newRow("Cyrillic document code page")
            << "{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0\\fcharset0 Arial;}}\\f0 " + cyrillic + "}"
            << QString::fromUtf8("ПРИВЕТ");
        QTest::newRow("font code page")
            << QByteArray("{\\rtf1\\ansi{\\fonttbl{\\f0\\cpg1253 Greek;}}\\f0 \\'e1\\'e2\\'e3}") << QString::fromUtf8("αβγ");
        QTest::newRow("escaped semicolon inside a font name")
            << "{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset204 A\\'3bB}}\\f0 " + cyrillic + "}" << QString::fromUtf8("Привет");
        QTest::newRow("symbol font") << rtfOf("{\\f1 abc\\'b7}") << QString::fromUtf8("abc•");
        // \bin2 takes the next two raw bytes, xy, as data, so ab and cd join.
        QTest::newRow("binary data amid the text") << rtfOf("ab\\bin2 xycd") << "abcd";
        QTest::newRow("unknown optional group amid the text") << rtfOf("ab{\\*\\upr XY}cd") << "abcd";
        QTest::newRow("field result inside the instruction")
            << rtfOf("ab{\\field{\\*\\fldinst {\\fldrslt XY}}{\\fldrslt cd}}") << "abcd";
        QTest::newRow("destination word inside the font table")
            << QByteArray("{\\rtf1{\\fonttbl{\\f0\\colortbl\\fcharset204 X;}}\\f0 \\'cf\\'f0}") << QString::fromUtf8("Пр");
        // The row expects each escape to read as z: a negative value is counted from 65536, and
        // -65414 + 65536 = 122.
        QTest::newRow("negative unicode escape") << rtfOf("pi\\u-65414?\\u-65414?a") << "pizza";
        QTest::newRow("plain font is the default font")
            << QByteArray("{\\rtf1\\deff1{\\fonttbl{\\f0 A;}{\\f1\\fcharset204 B;}}\\f0\\plain \\'cf\\'f0}")
            << QString::fromUtf8("Пр");
    }
    void scanFindsWhatTheReaderShows()
    {
        QFETCH(QByteArray, rtf);
        QFETCH(QString, word);
        const TSearchMatcher matcher(word);
        // The loader must show the word first; only then is the scan held to it.
        QVERIFY2(matcher.matches(loadedText(rtf)), qPrintable(loadedText(rtf)));
        bool unsure = true;
        const QString scanned = SearchScan::rtfSearchText(rtf, &unsure);
        QVERIFY(!unsure);
        QVERIFY2(matcher.matches(scanned), qPrintable(scanned));
        QVERIFY(SearchScan::categoryBytesMayContain(categoryWithField(rtf), matcher));
        // The file is read whole, not given up on: a text it does not hold is ruled out.
        QVERIFY(!SearchScan::categoryBytesMayContain(categoryWithField(rtf), TSearchMatcher("quixotry")));
    }

    // Category files that loading reads otherwise than this program writes them.
    void categoryFileAsLoadingReadsIt_data()
    {
        // Each row alters the written sample so that loading still shows the word: tag names in
        // lower case, a flag line in lower case, and a field font table without its semicolon. The
        // empty-flag row needs the description shown, so the flag alone does not empty a record
        // that has pages.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("word");
        const QByteArray sample = writeCategoryFile(sampleCategory());
        QByteArray lowerTags = sample;
        lowerTags.replace("<FieldContent>", "<fieldcontent>").replace("</FieldContent>", "</fieldcontent>");
        lowerTags.replace("<PageName>", "<pagename>").replace("</PageName>", "</pagename>");
        QTest::newRow("field tags in lower case") << lowerTags << "fertilise";
        QTest::newRow("page name tag in lower case") << lowerTags << "roses";
        QByteArray emptyFlag = sample;
        emptyFlag.replace("<FolivoCategoryIsEmpty> = \"FALSE\"", "<FolivoCategoryIsEmpty> = \"TRUE\"");
        QTest::newRow("empty flag on a category with pages") << emptyFlag << "watering";
        QByteArray lowerFlag = sample;
        lowerFlag.replace("<FieldDecriptionLineVisible>         = \"TRUE\"", "<fielddecriptionlinevisible> = \"true\"");
        QTest::newRow("flag in lower case") << lowerFlag << "watering";
        QTest::newRow("field without a semicolon in its font table")
            << categoryWithField("{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset238 Arial CE}}\\f0 \\'a3\\'f3d\\'9f\\par\r\n}")
            << QString::fromUtf8("ŁÓDŹ");
    }
    void categoryFileAsLoadingReadsIt()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, word);
        // The row must really differ from what writeCategoryFile produces, or it would test only
        // the written form.
        QVERIFY(bytes != writeCategoryFile(sampleCategory()));
        TCategoryRecord record;
        QVERIFY(loadCategory(bytes, record));
        const TSearchMatcher matcher(word);
        // Loading must show the word, and then the scan may not rule it out.
        QVERIFY(matcher.matches(shownTexts(record).join(u'\n')));
        QVERIFY(SearchScan::categoryBytesMayContain(bytes, matcher));
    }

    // Whenever loading shows a word of a kept file, the scan says it may be there:
    // every category file by its shown texts, every file as a field's rich text.
    void scanNeverMissesAWordOfAFixture()
    {
        // Every fixture is tried twice: as a category file if loading accepts it, and as a field's
        // rich text. Rich text the scan is unsure of is skipped, and only whole words are compared
        // (longest 0). checked counts judged words, and the folders must supply more than 2000 of
        // them.
        int checked = 0;
        for (const QString& file : fixtureFiles()) {
            const QByteArray bytes = fixtureBytes(file);
            TCategoryRecord record;
            if (loadCategory(bytes, record)) {
                for (const QString& word : wordsOf(shownTexts(record).join(u'\n'))) {
                    ++checked;
                    if (!SearchScan::categoryBytesMayContain(bytes, TSearchMatcher(word)))
                        QFAIL(qPrintable(QStringLiteral("%1: \"%2\" is shown but the scan rules it out").arg(file, word)));
                }
            }
            bool unsure = false;
            const QString scanned = SearchScan::rtfSearchText(bytes, &unsure);
            // continue skips only the rich text part, after the category words have been checked.
            if (unsure)
                continue;
            const QString shown = loadedText(bytes);
            const QString missed = missedPiece(shown, scanned, 0);
            if (!missed.isEmpty())
                QFAIL(qPrintable(QStringLiteral("%1: \"%2\" is shown but not in the scan's text").arg(file, missed)));
            const QByteArray category = categoryWithField(bytes);
            for (const QString& word : wordsOf(shown)) {
                ++checked;
                if (!SearchScan::categoryBytesMayContain(category, TSearchMatcher(word)))
                    QFAIL(qPrintable(QStringLiteral("%1 in a field: \"%2\" is ruled out").arg(file, word)));
            }
        }
        QVERIFY(checked > 2000);
    }

    // Rich text put together from pieces that touch fonts, code pages and
    // destinations: every short piece of what the reader shows is in the scan's
    // text, or the scan is unsure.
    void generatedRichTextAgreesWithTheReader()
    {
        const QList<QByteArray> fonts = {
            "{\\f0\\fnil\\fcharset0 Arial;}", "{\\f1\\fnil\\fcharset204 Arial Cyr}", "{\\f2\\fswiss\\fcharset238 Arial CE;}",
            "{\\f3\\fnil\\fcharset2 Symbol;}", "{\\f4\\cpg1253 Greek}", "{\\f5 Times{\\*\\panose 0202}}",
            "{\\f6\\fcharset161\\'3b Odd\\u59?;}", "{\\f7\\fcharset128 Mincho;}"};
        // The pieces include lone braces, a cut hex escape and a late font table, so many
        // documents are malformed. Rounds the scan is unsure of are skipped.
        const QList<QByteArray> pieces = {
            "\\f0 ", "\\f1 ", "\\f2 ", "\\f3 ", "\\f4 ", "\\f6 ", "\\f9 ", "\\plain ", "\\deff1 ", "Hello", " World",
            "\\'cf\\'f0\\'e8", "\\'a3\\'f3d\\'9f", "\\'e4\\'b7x", "\\par ", "\\\r\n", "{\\b bold}", "\\u1055?",
            "\\uc2\\u233??", "\\u-3913?", "{\\*\\upr X}", "{\\*\\unknown Y}", "{\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt link}}",
            "{\\v hidden}", "\\v gone\\v0 ", "\\tab ", "{\\pict\\pngblip 00ff}", "\\ansicpg1251 ", "\\ansicpg1252 ",
            "\\line ", "\\bin2 zz", "\\~", "\\-", "{\\fonttbl{\\f8\\fcharset161 Late}}\\f8 \\'e1", "{", "}", "\\{",
            "\\'", "{\\listtext 1.\\tab}", "\\cell ", "\\intbl ", "\\row ", "{\\*\\fldinst {\\fldrslt Z}}", "\\emdash ",
            "\\\\", "{\\footnote note}", "\\sect ", "\\f7 \\'93\\'fa"};
        QRandomGenerator random(testSeed(1234));
        int checked = 0;
        for (int round = 0; round < 400; ++round) {
            QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl";
            for (const QByteArray& font : fonts) {
                // bounded(3) gives 0, 1 or 2, so each font entry is kept with a chance of 2 in 3.
                if (random.bounded(3) != 0)
                    rtf += font;
            }
            rtf += "}\r\n";
            // Each document gets 3 to 32 pieces.
            const int count = 3 + int(random.bounded(30));
            for (int p = 0; p < count; ++p)
                rtf += pieces[random.bounded(pieces.size())];
            rtf += "}";
            bool unsure = false;
            const QString scanned = SearchScan::rtfSearchText(rtf, &unsure);
            if (unsure)
                continue;
            ++checked;
            // Every substring of up to 8 characters of the loaded text must appear in the scan's
            // text.
            const QString missed = missedPiece(loadedText(rtf), scanned, 8);
            if (!missed.isEmpty())
                QFAIL(qPrintable(QStringLiteral("\"%1\" is shown but not in the scan's text of %2")
                                     .arg(missed, QString::fromLatin1(rtf))));
        }
        // More than 200 of the 400 rounds must be judged, so unsure answers cannot take over most
        // of the test.
        QVERIFY(checked > 200);
    }

    // Hidden title and description text, tag names and rich text control words are ruled out. A
    // needle containing a line break is never ruled out.
    void categoryFile_data()
    {
        QTest::addColumn<QString>("needle");
        QTest::addColumn<bool>("possible");
        QTest::newRow("category name") << "gard" << true;
        QTest::newRow("page name") << "ROSE" << true;
        QTest::newRow("hidden title line") << "secret" << false;
        QTest::newRow("shown description") << "watering" << true;
        QTest::newRow("hidden description") << "hidden cap" << false;
        QTest::newRow("field across formatting") << "fertilise" << true;
        QTest::newRow("field accent") << QString::fromUtf8("MÄRZ") << true;
        QTest::newRow("field sharp s") << QString::fromUtf8("STRAßE") << true;
        QTest::newRow("nowhere") << "xylophone" << false;
        QTest::newRow("tag text") << "PageName" << false;
        QTest::newRow("rtf word") << "viewkind" << false;
        QTest::newRow("with line break: never ruled out") << "a\nb" << true;
    }
    void categoryFile()
    {
        QFETCH(QString, needle);
        QFETCH(bool, possible);
        const QByteArray bytes = writeCategoryFile(sampleCategory());
        QCOMPARE(SearchScan::categoryBytesMayContain(bytes, TSearchMatcher(needle)), possible);
    }

    void damagedAndEmptyFiles()
    {
        const TSearchMatcher matcher("anything");
        QByteArray bytes = writeCategoryFile(sampleCategory());
        // Without its closing tag the file is left to the loader and its repair path.
        bytes.replace("</FolivoCategory>", "");
        QVERIFY(SearchScan::categoryBytesMayContain(bytes, matcher));
        // A file cut off inside a field's content is a possible hit as well.
        QByteArray cut = writeCategoryFile(sampleCategory());
        cut.truncate(cut.indexOf("</FieldContent>"));
        QVERIFY(SearchScan::categoryBytesMayContain(cut, matcher));
        // A written default-built record holds nothing the search can find.
        TCategoryRecord empty;
        QVERIFY(!SearchScan::categoryBytesMayContain(writeCategoryFile(empty), matcher));
        // A category of fewer than fifty pages is not a possible hit for that alone.
        QVERIFY(!SearchScan::categoryBytesMayContain(writeCategoryFile(sampleCategory()), matcher));
    }

    void missingAndUnreadableFiles()
    {
        QTemporaryDir dir;
        const TSearchMatcher matcher("roses");
        // A missing file counts as a possible hit, not as unreadable. A folder under a category
        // name is the only case here that gives Unreadable.
        QCOMPARE(checkCategoryForSearchWord(dir.filePath("01-01-Category.nbw"), matcher), TScanResult::PossibleHit);
        const QString file = dir.filePath("01-02-Category.nbw");
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(writeCategoryFile(sampleCategory()));
        out.close();
        QCOMPARE(checkCategoryForSearchWord(file, matcher), TScanResult::PossibleHit);
        QCOMPARE(checkCategoryForSearchWord(file, TSearchMatcher("tulips")), TScanResult::NoHit);
        // A name that exists but cannot be read as a file (root would read any
        // file regardless of its rights, so a folder stands in for it).
        const QString blocked = dir.filePath("01-03-Category.nbw");
        QVERIFY(QDir().mkdir(blocked));
        QCOMPARE(checkCategoryForSearchWord(blocked, matcher), TScanResult::Unreadable);
    }

    // A letter counts in every form a field can hold it; anything else is no sign of it.
    void keyLetterForms_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("holds");
        QTest::newRow("lower case byte") << QByteArray("{\\rtf1 pizza}") << true;
        QTest::newRow("upper case byte") << QByteArray("{\\rtf1 PIZZA}") << true;
        QTest::newRow("hex escape") << QByteArray("{\\rtf1 pi\\'7a\\'7Aa}") << true;
        QTest::newRow("hex escape, upper digits") << QByteArray("{\\rtf1 \\'5A}") << true;
        QTest::newRow("unicode escape") << QByteArray("{\\rtf1 \\u122?}") << true;
        QTest::newRow("unicode escape, leading zeros") << QByteArray("{\\rtf1 \\u0090?}") << true;
        QTest::newRow("other letters only") << QByteArray("{\\rtf1\\ansi\\uc1 \\'e4 pita \\u1220? \\u12?}") << false;
        // A hex escape cut after one digit, or 7a after an apostrophe without its backslash, does
        // not count.
        QTest::newRow("cut escape") << QByteArray("{\\rtf1 \\'7") << false;
        QTest::newRow("apostrophe in text") << QByteArray("{\\rtf1 don'7a}") << false;
    }
    void keyLetterForms()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, holds);
        QCOMPARE(SearchScan::bytesMayHoldLetter(bytes, 'z'), holds);
    }

    // The rarest letters of the text decide; letters that other characters fold to never do.
    void keyLettersOfTheText()
    {
        // kiss gives no key letters at all.
        QCOMPARE(TSearchMatcher("Pizza Quattro").keyLetters(), QByteArray("zq"));
        QCOMPARE(TSearchMatcher("kiss").keyLetters(), QByteArray());
        QCOMPARE(TSearchMatcher("\u00c4rger").keyLetters(), QByteArray("gr"));
        // A field holding the letters only as escapes is still a possible hit.
        TCategoryRecord record = sampleCategory();
        record.pages[0].fields[0].rtf = rtfOf("\\'50i\\u122?\\'7aa");
        QVERIFY(SearchScan::categoryBytesMayContain(writeCategoryFile(record), TSearchMatcher("PIZZA")));
        // jazz is ruled out even though the field holds its z's.
        QVERIFY(!SearchScan::categoryBytesMayContain(writeCategoryFile(record), TSearchMatcher("jazz")));
    }

    // The workers answer for each file what the scan of that file says, whatever
    // order they finish in; a file changed after its scan is scanned again.
    void scanAheadGivesEachFileItsOwnResult()
    {
        // Of 24 files, i % 5 == 0 puts Tulips in the page name, a possible hit for TULIP. i % 7 ==
        // 3 makes a folder, which gives Unreadable and skips the rest (i = 3, 10, 17). i % 11 ==
        // 10 leaves the file unwritten, a possible hit, which after the folder rows leaves only i
        // = 21. So i = 0 expects PossibleHit, i = 1 NoHit, i = 3 Unreadable and i = 21
        // PossibleHit.
        QTemporaryDir dir;
        QStringList files;
        QList<TScanResult> expected;
        for (int i = 0; i < 24; ++i) {
            const QString file = dir.filePath(QStringLiteral("01-%1-Category.nbw").arg(i + 1, 2, 10, QLatin1Char('0')));
            files << file;
            TCategoryRecord record = sampleCategory();
            if (i % 5 == 0)
                record.pages[0].name = "Tulips";
            if (i % 7 == 3) {
                QVERIFY(QDir().mkdir(file));
                expected << TScanResult::Unreadable;
                continue;
            }
            if (i % 11 != 10) {
                QFile out(file);
                QVERIFY(out.open(QIODevice::WriteOnly));
                out.write(writeCategoryFile(record));
            }
            expected << (i % 11 == 10 || i % 5 == 0 ? TScanResult::PossibleHit : TScanResult::NoHit);
        }
        const TSearchMatcher matcher("TULIP");
        // Results are asked for in file order, however the files were scanned.
        TScanAhead scan(files, matcher, 2);
        for (int i = 0; i < files.size(); ++i)
            QCOMPARE(scan.result(i), expected[i]);

        // Rewriting file 1 with tulips in its field must turn its earlier NoHit into a possible
        // hit. Indexes outside the list answer PossibleHit.
        TCategoryRecord changed = sampleCategory();
        changed.pages[0].fields[0].rtf = rtfOf("tulips, bought today");
        QFile out(files[1]);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(writeCategoryFile(changed));
        out.close();
        QCOMPARE(scan.result(1), TScanResult::PossibleHit);
        QCOMPARE(scan.result(-1), TScanResult::PossibleHit);
        QCOMPARE(scan.result(int(files.size())), TScanResult::PossibleHit);
    }

    // A save puts another file of the same size under the name within the same
    // millisecond: the result of the file scanned before it no longer counts.
    void scanAheadNoticesAFileReplacedWithinTheSameMillisecond()
    {
        // Tulip has as many letters as Roses, so the replacement has the same size, and its time
        // is set to the original's. Neither size nor modification time tells the two apart once
        // rename puts the replacement under the name.
        QTemporaryDir dir;
        const QString file = dir.filePath("01-01-Category.nbw");
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(writeCategoryFile(sampleCategory()));
        out.close();
        TScanAhead scan({file}, TSearchMatcher("TULIP"), 1);
        QCOMPARE(scan.result(0), TScanResult::NoHit);

        TCategoryRecord tulips = sampleCategory();
        tulips.pages[0].name = "Tulip";  // as long as "Roses"
        const QString replacement = dir.filePath("new.nbw");
        QFile next(replacement);
        QVERIFY(next.open(QIODevice::WriteOnly));
        next.write(writeCategoryFile(tulips));
        // Flushing before setting the time writes the bytes first, so no later write moves the
        // time set next.
        QVERIFY(next.flush());
        QVERIFY(next.setFileTime(QFileInfo(file).lastModified(), QFileDevice::FileModificationTime));
        next.close();
        QCOMPARE(QFileInfo(replacement).size(), QFileInfo(file).size());
        QCOMPARE(QFileInfo(replacement).lastModified(), QFileInfo(file).lastModified());
        QVERIFY(::rename(QFile::encodeName(replacement).constData(), QFile::encodeName(file).constData()) == 0);
        QCOMPARE(scan.result(0), TScanResult::PossibleHit);
    }

    // Inputs on which the fuzzer once found the scan's text and the loaded
    // field apart: every short piece of what the field shows is in the scan's
    // text too, unless the scan said it was unsure.
    void keptFuzzInputsAgreeWithTheLoadedField_data()
    {
        // Each search-scan finding becomes a row, and the data function fails when there are none.
        QTest::addColumn<QString>("file");
        const QDir findings(QStringLiteral(FV_SOURCE_DIR "/tests/fuzz/findings"));
        const QStringList names = findings.entryList({QStringLiteral("search-scan-*")}, QDir::Files, QDir::Name);
        QVERIFY(!names.isEmpty());
        for (const QString& name : names)
            QTest::newRow(qPrintable(name)) << findings.filePath(name);
    }
    void keptFuzzInputsAgreeWithTheLoadedField()
    {
        QFETCH(QString, file);
        QFile in(file);
        QVERIFY(in.open(QIODevice::ReadOnly));
        const QByteArray input = in.readAll();
        QVERIFY(input.size() > 2);
        // The fuzzer takes its first two bytes to pick the piece to look for.
        const QByteArray rtf = input.mid(2);
        // Its result is not checked; the input only has to pass through it.
        SearchScan::categoryBytesMayContain(rtf, TSearchMatcher(QStringLiteral("note")));
        bool unsure = false;
        const QString scanned = SearchScan::rtfSearchText(rtf, &unsure);
        if (unsure)
            return;
        // The reader gets a picture limit of 1 << 20 = 1048576 bytes.
        Rtf::TReadLimits limits;
        limits.maxPictureBytes = 1 << 20;
        QTextDocument document;
        Rtf::readRtf(rtf, document, limits);
        const QString shown = document.toRawText();
        // Every substring of 1 to 12 shown characters that the matcher can scan must be found. A
        // failure names the piece, its offset and the first 200 characters of the scan's text.
        for (qsizetype from = 0; from < shown.size(); ++from) {
            for (qsizetype length = 1; length <= 12 && from + length <= shown.size(); ++length) {
                const TSearchMatcher matcher(shown.mid(from, length));
                if (matcher.scannable() && !matcher.matches(scanned))
                    QFAIL(qPrintable(QStringLiteral("\"%1\" at %2 is shown but not in the scan's text \"%3\"")
                                         .arg(shown.mid(from, length))
                                         .arg(from)
                                         .arg(scanned.left(200))));
            }
        }
    }

    // Whenever the loaded field holds the text, the scan says it may.
    void scanNeverMissesWhatLoadingFinds()
    {
        // Builds 150 documents with QTextCursor from these words. Each word is split at a random
        // place into a bold-or-normal part and an italic-or-upright part, then followed by a new
        // block, a tab, an image or, in 5 cases of 8, a space. Every tenth round draws up to 404
        // words instead of up to 44.
        const QStringList words = {QString::fromUtf8("Straße"), QString::fromUtf8("café"), "MiXeD", "plain",
                                   QString::fromUtf8("Ärger"), QString::fromUtf8("naïve"), "long", "€uro",
                                   QString::fromUtf8("ÉCOLE"), "x"};
        QRandomGenerator random(testSeed(4711));
        QImage picture(4, 4, QImage::Format_RGB32);
        picture.fill(Qt::red);
        int checked = 0;
        for (int round = 0; round < 150; ++round) {
            QTextDocument document;
            document.addResource(QTextDocument::ImageResource, QUrl("img"), picture);
            QTextCursor cursor(&document);
            const int count = 5 + int(random.bounded(round % 10 == 0 ? 400 : 40));
            for (int w = 0; w < count; ++w) {
                const QString word = words[random.bounded(words.size())];
                // Formatting changes inside words as well as between them.
                const int split = int(random.bounded(word.size() + 1));
                QTextCharFormat first;
                first.setFontWeight(random.bounded(2) ? QFont::Bold : QFont::Normal);
                QTextCharFormat second;
                second.setFontItalic(random.bounded(2));
                cursor.insertText(word.left(split), first);
                cursor.insertText(word.mid(split), second);
                switch (random.bounded(8)) {
                case 0:
                    cursor.insertBlock();
                    break;
                case 1:
                    cursor.insertText("\t");
                    break;
                case 2: {
                    QTextImageFormat image;
                    image.setName("img");
                    cursor.insertImage(image);
                    break;
                }
                default:
                    cursor.insertText(" ");
                }
            }
            // Rtf::writeRtf output must never make the scan unsure.
            const QByteArray rtf = Rtf::writeRtf(document);
            const QString loaded = loadedText(rtf);
            TCategoryRecord record = sampleCategory();
            record.pages[0].fields[0].rtf = rtf;
            const QByteArray bytes = writeCategoryFile(record);
            bool unsure = false;
            const QString scanned = SearchScan::rtfSearchText(rtf, &unsure);
            QVERIFY(!unsure);
            // Six needles per round. The first is a whole word in upper case, which this document
            // may not hold; the rest are 1 to 12 characters from a random point of the loaded
            // text. Needles that the loaded text does not hold, or that the matcher cannot scan,
            // are skipped.
            for (int n = 0; n < 6; ++n) {
                // qMax keeps the bound at least 1 for an empty document. mid then gives an empty
                // needle, which is skipped.
                const int from = int(random.bounded(qMax(1, int(loaded.size()))));
                QString needle = loaded.mid(from, 1 + random.bounded(12));
                if (n == 0)
                    needle = words[random.bounded(words.size())].toUpper();
                const TSearchMatcher matcher(needle);
                if (needle.isEmpty() || !matcher.scannable() || !matcher.matches(loaded))
                    continue;
                ++checked;
                if (!matcher.matches(scanned))
                    QFAIL(qPrintable(QStringLiteral("missed \"%1\" in round %2").arg(needle).arg(round)));
                QVERIFY(SearchScan::categoryBytesMayContain(bytes, matcher));
            }
        }
        QVERIFY(checked > 300);
    }
};

int main(int argc, char** argv)
{
    // A QGuiApplication is created because the tests lay out QTextDocument text with fonts and use
    // QImage pictures.
    QGuiApplication app(argc, argv);
    SearchScanTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "SearchScanTest.moc"
