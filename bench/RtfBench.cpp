// Our RTF reading and writing against Qt's own HTML import and export of the
// same document, in the same run.

#include "BenchRatios.h"
#include "Rtf.h"

#include <QGuiApplication>
#include <QImage>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <QUrl>

#include <benchmark/benchmark.h>

namespace {

// About 1 MB of RTF: paragraphs of mixed runs like typed notes.
void buildText(QTextDocument& doc, int paragraphs)
{
    // The cursor starts at the beginning of the empty document, and each paragraph gets six runs.
    QTextCursor cursor(&doc);
    const QColor colors[] = {Qt::black, Qt::red, Qt::darkBlue, Qt::darkGreen};
    for (int p = 0; p < paragraphs; ++p) {
        // No block is inserted before the first paragraph, so the document ends up with exactly
        // `paragraphs` blocks.
        if (p > 0)
            cursor.insertBlock();
        for (int r = 0; r < 6; ++r) {
            QTextCharFormat f;
            // Runs alternate font families, sizes run 10 to 12, only run 1 is bold and only run 3
            // italic; colours rotate with p + r, so neighbouring paragraphs differ.
            f.setFontFamilies({r % 2 ? "Arial" : "Times New Roman"});
            f.setFontPointSize(10 + r % 3);
            f.setFontWeight(r == 1 ? QFont::Bold : QFont::Normal);
            f.setFontItalic(r == 3);
            f.setForeground(colors[(p + r) % 4]);
            cursor.insertText(QStringLiteral("Paragraph %1 run %2 with some words to read, K\u00e4se & caf\u00e9. ")
                                  .arg(p)
                                  .arg(r),
                              f);
        }
    }
}

void buildPictures(QTextDocument& doc)
{
    // 200 paragraphs, then one picture at the start of each of blocks 1 to 20.
    buildText(doc, 200);
    QTextCursor cursor(&doc);
    for (int i = 0; i < 20; ++i) {
        // Photo-like content, so the pictures do not compress to nothing.
        QImage image(200, 150, QImage::Format_RGB32);
        quint32 seed = 12345u + quint32(i);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                // A linear congruential sequence per pixel, seeded by the picture index, so each
                // picture differs and holds noise.
                seed = seed * 1664525u + 1013904223u;
                image.setPixel(x, y, qRgb((x + i * 10) & 255, (y * 2) & 255, int(seed >> 24)));
            }
        }
        const QString name = QStringLiteral("bench://%1").arg(i);
        // The resource is registered under its name before the image format refers to it.
        doc.addResource(QTextDocument::ImageResource, QUrl(name), image);
        QTextImageFormat f;
        f.setName(name);
        f.setWidth(200);
        f.setHeight(150);
        // Each move goes to the next block's start, so picture i lands at the start of block i +
        // 1.
        cursor.movePosition(QTextCursor::NextBlock);
        cursor.insertImage(f);
    }
}

// Tables like a price list or a timetable pasted into a note: 40 tables of
// 30 rows and 5 columns between paragraphs.
void buildTables(QTextDocument& doc)
{
    QTextCursor cursor(&doc);
    for (int t = 0; t < 40; ++t) {
        // Each table follows a line of text and a new block, so the tables never touch one
        // another.
        cursor.insertText(QStringLiteral("Table %1 with some words before it.").arg(t));
        cursor.insertBlock();
        QTextTableFormat format;
        // Five fixed column widths totalling 520.
        format.setColumnWidthConstraints({QTextLength(QTextLength::FixedLength, 120), QTextLength(QTextLength::FixedLength, 80),
                                          QTextLength(QTextLength::FixedLength, 80), QTextLength(QTextLength::FixedLength, 80),
                                          QTextLength(QTextLength::FixedLength, 160)});
        QTextTable* table = cursor.insertTable(30, 5, format);
        for (int r = 0; r < 30; ++r) {
            for (int c = 0; c < 5; ++c) {
                QTextCharFormat f;
                // Only row 0 is bold, as a header row.
                f.setFontWeight(r == 0 ? QFont::Bold : QFont::Normal);
                table->cellAt(r, c).firstCursorPosition().insertText(
                    QStringLiteral("R%1 C%2 K\u00e4se %3").arg(r).arg(c).arg(r * c), f);
            }
        }
        // Moves past the table just inserted, so the next line of text follows it.
        cursor.movePosition(QTextCursor::End);
    }
}

// An outline of 2,000 list items on three levels (1., 1.1., a)) as a word
// processor writes it, with a paragraph between the chapters.
QByteArray outlineRtf()
{
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\froman\\fcharset0 Times New Roman;}}\r\n"
                     "{\\*\\listtable{\\list\\listtemplateid1"
                     "{\\listlevel\\levelnfc0\\levelstartat1{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}\\fi-360\\li720}"
                     "{\\listlevel\\levelnfc0\\levelstartat1{\\leveltext\\'04\\'00.\\'01.;}{\\levelnumbers\\'01\\'03;}\\fi-360\\li1440}"
                     "{\\listlevel\\levelnfc4\\levelstartat1{\\leveltext\\'02\\'02);}{\\levelnumbers\\'01;}\\fi-360\\li2160}"
                     "\\listid1}}\r\n{\\*\\listoverridetable{\\listoverride\\listid1\\listoverridecount0\\ls1}}\r\n";
    for (int n = 0; n < 2000; ++n) {
        // Every tenth item is level 0, the next three level 1 and the next six level 2; n 13 gives
        // level 1 with an indent of 1440.
        const int level = n % 10 == 0 ? 0 : n % 10 < 4 ? 1 : 2;
        // A plain chapter paragraph comes before each level-0 item, 200 in all.
        if (level == 0)
            rtf += "\\pard\\plain\\f0\\fs22 Chapter text between the lists.\\par\r\n";
        rtf += "{\\listtext\\pard\\plain\\f0 x\\tab}\\pard\\plain\\fi-360\\li" + QByteArray::number(720 * (level + 1)) +
               "\\ls1\\ilvl" + QByteArray::number(level) + "\\f0\\fs22 List item " + QByteArray::number(n) +
               " with a few words of text.\\par\r\n";
    }
    return rtf + "}";
}

// HTML carries pictures only as references; the equivalent of an RTF field
// with pictures embeds them, as data addresses.
QString htmlWithEmbeddedPictures(const QTextDocument& doc)
{
    QString html = doc.toHtml();
    for (int i = 1; i <= 64; ++i) {
        const QString name = QStringLiteral("rtfpicture://%1").arg(i);
        const QVariant resource = doc.resource(QTextDocument::ImageResource, QUrl(name));
        if (!resource.isValid())
            continue;
        html.replace(QLatin1Char('"') + name + QLatin1Char('"'),
                     QStringLiteral("\"data:image/png;base64,") + QString::fromLatin1(resource.toByteArray().toBase64()) +
                         QLatin1Char('"'));
    }
    return html;
}

// The same document as RTF and as HTML, so both sides of a ratio read or write equal content.
struct TInputs
{
    QByteArray rtf;
    QString html;
};

TInputs& textInputs()
{
    static TInputs inputs = [] {
        QTextDocument doc;
        buildText(doc, 2100);
        // 2,100 paragraphs, the amount the comment above buildText describes.
        return TInputs{Rtf::writeRtf(doc), doc.toHtml()};
    }();
    return inputs;
}

TInputs& pictureInputs()
{
    static TInputs inputs = [] {
        QTextDocument doc;
        buildPictures(doc);
        QTextDocument read;
        // A round trip through the reader, so the inputs hold what Rtf::readRtf produces,
        // including the picture names htmlWithEmbeddedPictures looks for.
        Rtf::readRtf(Rtf::writeRtf(doc), read);
        return TInputs{Rtf::writeRtf(read), htmlWithEmbeddedPictures(read)};
    }();
    return inputs;
}

TInputs& tableInputs()
{
    static TInputs inputs = [] {
        QTextDocument doc;
        buildTables(doc);
        QTextDocument read;
        Rtf::readRtf(Rtf::writeRtf(doc), read);
        // The same round trip for the tables, so both formats start from the reader's result.
        return TInputs{Rtf::writeRtf(read), read.toHtml()};
    }();
    return inputs;
}

TInputs& listInputs()
{
    static TInputs inputs = [] {
        QTextDocument read;
        // The lists start from the hand-written RTF, since none of the document builders make
        // lists.
        Rtf::readRtf(outlineRtf(), read);
        return TInputs{Rtf::writeRtf(read), read.toHtml()};
    }();
    return inputs;
}

// The inputs come through a function pointer, so one body serves all four kinds through
// BENCHMARK_CAPTURE.
void readRtf(benchmark::State& state, TInputs& (*inputs)())
{
    const QByteArray& rtf = inputs().rtf;
    for (auto _ : state) {
        // A new document in each iteration, as in setHtml, so both sides include building it.
        QTextDocument doc;
        Rtf::readRtf(rtf, doc);
        benchmark::DoNotOptimize(doc.characterCount());
    }
    state.counters["bytes"] = double(rtf.size());
}

void setHtml(benchmark::State& state, TInputs& (*inputs)())
{
    const QString& html = inputs().html;
    for (auto _ : state) {
        QTextDocument doc;
        doc.setHtml(html);
        benchmark::DoNotOptimize(doc.characterCount());
    }
}

void writeRtf(benchmark::State& state, TInputs& (*inputs)())
{
    QTextDocument doc;
    // The document is parsed once outside the loop, so only writing is timed; toHtml below does
    // the same.
    Rtf::readRtf(inputs().rtf, doc);
    for (auto _ : state)
        benchmark::DoNotOptimize(Rtf::writeRtf(doc));
}

void toHtml(benchmark::State& state, TInputs& (*inputs)())
{
    QTextDocument doc;
    Rtf::readRtf(inputs().rtf, doc);
    // A pointer comparison picks out the picture inputs, whose HTML must embed the pictures to
    // carry the same bytes as the RTF.
    const bool pictures = inputs == pictureInputs;
    for (auto _ : state)
        benchmark::DoNotOptimize(pictures ? htmlWithEmbeddedPictures(doc) : doc.toHtml());
}

}  // namespace

// BENCHMARK_CAPTURE names each run function/label, for example readRtf/text, the form the reporter
// pairs use.
BENCHMARK_CAPTURE(readRtf, text, textInputs)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(setHtml, text, textInputs)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(writeRtf, text, textInputs)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(toHtml, text, textInputs)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(readRtf, pictures, pictureInputs)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(setHtml, pictures, pictureInputs)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(writeRtf, pictures, pictureInputs)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(toHtml, pictures, pictureInputs)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(readRtf, tables, tableInputs)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(setHtml, tables, tableInputs)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(writeRtf, tables, tableInputs)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(toHtml, tables, tableInputs)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(readRtf, lists, listInputs)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(setHtml, lists, listInputs)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(writeRtf, lists, listInputs)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(toHtml, lists, listInputs)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Printing the sizes builds all four inputs before any benchmark starts.
    std::printf("text RTF: %lld bytes, pictures RTF: %lld bytes, tables RTF: %lld bytes, lists RTF: %lld bytes\n",
                (long long)textInputs().rtf.size(), (long long)pictureInputs().rtf.size(),
                (long long)tableInputs().rtf.size(), (long long)listInputs().rtf.size());
    // Each reader is set against setHtml and each writer against toHtml, on the same inputs.
    TRatioReporter reporter({{"readRtf/text", "setHtml/text"},
                             {"writeRtf/text", "toHtml/text"},
                             {"readRtf/pictures", "setHtml/pictures"},
                             {"writeRtf/pictures", "toHtml/pictures"},
                             {"readRtf/tables", "setHtml/tables"},
                             {"writeRtf/tables", "toHtml/tables"},
                             {"readRtf/lists", "setHtml/lists"},
                             {"writeRtf/lists", "toHtml/lists"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
