/*
 * Checks how Rtf::rtfToPlainText turns bytes outside ASCII into text, both as \'hh escapes and as
 * raw bytes. Each data row names three settings: the document's \ansicpg, the \fcharset of font 1
 * and the \cpg of font 1. The test builds a two-font document from them and compares the text
 * between the brackets. Two more tests cover a double-byte character whose trail byte is ASCII
 * punctuation, and a fixture that is read, written and read again.
 */
#include "Rtf.h"
#include "RtfCodePages.h"

#include <QGuiApplication>
#include <QTest>
#include <QTextDocument>

// How a \'hh byte reads: the document's code page, the font's charset and the
// font's own code page, as the rich-edit control decides it.
class RtfCodePagesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void byteDecodesByFontAndDocument_data()
    {
        // Zero leaves \ansicpg out of the header. The "no code page at all" row then expects byte
        // 0x80 to read as the euro sign.
        QTest::addColumn<int>("ansicpg");  // 0: no \ansicpg
        // -1 marks a missing charset, not 0, because 0 is itself a charset the rows use, as in
        // "ANSI font".
        QTest::addColumn<int>("fcharset");  // -1: no \fcharset
        QTest::addColumn<int>("cpg");  // 0: no \cpg
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("Western document, ANSI font") << 1252 << 0 << 0 << QByteArray("\xe4") << "\u00e4";
        QTest::newRow("no code page at all") << 0 << -1 << 0 << QByteArray("\x80") << "\u20ac";
        QTest::newRow("Western font in a Japanese document") << 932 << 0 << 0 << QByteArray("\xe4") << "\u00e4";
        QTest::newRow("Japanese font in a Japanese document") << 932 << 128 << 0 << QByteArray("\x93\xfa") << "\u65e5";
        QTest::newRow("font without charset follows the document") << 932 << -1 << 0 << QByteArray("\x93\xfa") << "\u65e5";
        // A font that names no charset has the default one: the document's single-byte page.
        QTest::newRow("font without charset in a Cyrillic document") << 1251 << -1 << 0 << QByteArray("\xcf") << "\u041f";
        QTest::newRow("font without charset in a Greek document") << 1253 << -1 << 0 << QByteArray("\xe1") << "\u03b1";
        QTest::newRow("font without charset in a Central European document") << 1250 << -1 << 0 << QByteArray("\x8a") << "\u0160";
        QTest::newRow("font without charset in a Turkish document") << 1254 << -1 << 0 << QByteArray("\xfe") << "\u015f";
        // The font's charset wins over the document here: with charset 128 on font 1, the two
        // bytes read as one Japanese character even in a Western document.
        QTest::newRow("Japanese font in a Western document") << 1252 << 128 << 0 << QByteArray("\x93\xfa") << "\u65e5";
        QTest::newRow("ANSI font follows a Cyrillic code page") << 1251 << 0 << 0 << QByteArray("\xcf") << "\u041f";
        QTest::newRow("Cyrillic font in a Western document") << 1252 << 204 << 0 << QByteArray("\xcf") << "\u041f";
        QTest::newRow("Greek font in a Cyrillic document") << 1251 << 161 << 0 << QByteArray("\xe1") << "\u03b1";
        QTest::newRow("default charset follows the document") << 1250 << 1 << 0 << QByteArray("\x8a") << "\u0160";
        // The two "font code page beats" rows show that \cpg on the font wins over both the font's
        // \fcharset and the document's \ansicpg.
        QTest::newRow("font code page beats its charset") << 1252 << 0 << 1251 << QByteArray("\xcf") << "\u041f";
        QTest::newRow("font code page beats the document") << 932 << 128 << 1252 << QByteArray("\xe4") << "\u00e4";
        QTest::newRow("Mac charset") << 1252 << 77 << 0 << QByteArray("\x8a") << "\u00e4";
        QTest::newRow("Central European charset") << 1252 << 238 << 0 << QByteArray("\xb9") << "\u0105";
        QTest::newRow("Chinese simplified") << 936 << 134 << 0 << QByteArray("\xc4\xe3") << "\u4f60";
        QTest::newRow("Korean") << 1252 << 129 << 0 << QByteArray("\xc7\xd1") << "\ud55c";
        // A code page the reader does not know, such as 4711, falls back to Western, so 0xe4 still
        // gives the character U+00E4.
        QTest::newRow("unknown code page reads as Western") << 4711 << -1 << 0 << QByteArray("\xe4") << "\u00e4";
    }
    void byteDecodesByFontAndDocument()
    {
        QFETCH(int, ansicpg);
        QFETCH(int, fcharset);
        QFETCH(int, cpg);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);

        // Font 1 is built piece by piece, so a missing setting is left out of the file rather than
        // written as zero. For the row "Cyrillic font in a Western document" it becomes
        // {\f1\fnil\fcharset204 Some Font;}.
        QByteArray font = "{\\f1\\fnil";
        if (fcharset >= 0)
            font += "\\fcharset" + QByteArray::number(fcharset);
        if (cpg > 0)
            font += "\\cpg" + QByteArray::number(cpg);
        font += " Some Font;}";
        QByteArray rtf = "{\\rtf1\\ansi";
        if (ansicpg > 0)
            rtf += "\\ansicpg" + QByteArray::number(ansicpg);
        // Font 0 is a plain charset-0 default font. The text switches to \f1 after \plain, so only
        // font 1's settings and the document's code page decide the decoding. The brackets mark
        // where the decoded text must appear.
        rtf += "\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}" + font + "}\\pard\\plain\\f1 [";
        // Going through quint8 keeps the hex positive, so byte 0xe4 is written as \'e4 rather than
        // as a negative number.
        for (const char byte : bytes)
            rtf += "\\'" + QByteArray::number(quint8(byte), 16);
        rtf += "]\\par}";
        QCOMPARE(Rtf::rtfToPlainText(rtf), "[" + text + "]");
        // Escaped bytes and the same bytes written raw read alike.
        QByteArray raw = rtf;
        // Replaces the escapes between the first '[' and the first ']' with the same bytes written
        // raw. The header and the font table contain no brackets, so this span holds only the
        // escaped text.
        raw.replace(rtf.mid(rtf.indexOf('[') + 1, rtf.indexOf(']') - rtf.indexOf('[') - 1), bytes);
        QCOMPARE(Rtf::rtfToPlainText(raw), "[" + text + "]");
    }

    // A double-byte character whose second byte is a brace or backslash in plain ASCII.
    void doubleByteCharacterWithAsciiTrailByte()
    {
        // The two characters arrive as four \' escapes. The reader must pair each lead byte with
        // the following byte only after decoding the escapes, so 0x7b and 0x5c never act as a
        // group brace or a control-word backslash.
        QCOMPARE(Rtf::rtfToPlainText("{\\rtf1\\ansi\\ansicpg932{\\fonttbl{\\f0\\fcharset128 MS Mincho;}}\\f0 \\'96\\'7b\\'95\\'5c}"),
                 QStringLiteral("\u672c\u8868"));
    }

    void writtenTextReadsBackWhateverTheCodePage()
    {
        QTextDocument doc;
        // readFixture returns an empty array when the file cannot be opened, so this test does not
        // itself check that the fixture exists.
        Rtf::readRtf(readFixture(), doc);
        QTextDocument again;
        Rtf::readRtf(Rtf::writeRtf(doc), again);
        // Only plain text is compared, so the writer is free to encode the fixture's characters
        // differently from how the fixture spells them.
        QCOMPARE(Rtf::plainText(again), Rtf::plainText(doc));
    }

private:
    static QByteArray readFixture()
    {
        QFile file(FV_TEST_DATA "/rtf/fonts-and-code-pages.rtf");
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

int main(int argc, char* argv[])
{
    // The application object exists before any QTextDocument is made and lasts for the whole run
    // of the test object.
    QGuiApplication app(argc, argv);
    RtfCodePagesTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "RtfCodePagesTest.moc"
