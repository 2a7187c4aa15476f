#pragma once

#include <QString>
#include <QStringList>
#include <QTextCharFormat>

#include <functional>

class QImage;
class QTextDocument;

// Builds the printable document of a category from its file on disk: a
// header for the category, each page and each field, and the fields' rich
// text with their fonts, colours and pictures. Read from the file rather than
// from the window, so it shows what was saved.
class TCategoryPrintDocument
{
public:
    // Called at every page and field step, so a progress display can move on.
    using TProgress = std::function<void()>;

    TCategoryPrintDocument(QTextDocument& document, TProgress progress = {});

    // Clears the document and fills it from the category file. Problems that
    // leave the document short of the category are told to the user where
    // they happen and listed at the top of the document.
    void build(const QString& categoryFile, int categoryNumber, const QString& categoryName);

    // Clears the document and fills it with the rich text of one field from
    // fieldFile, under its title (bold, with the page rule) unless that is empty.
    void buildFieldPreview(const QString& fieldFile, const QString& title);

    // The texts of the problems build() found; empty when the document is whole.
    const QStringList& incompleteReasons() const { return m_incomplete; }

    static QString endMissingText();
    static QString firstPageMissingText();
    static QString incompleteText(const QString& reason);

private:
    struct TBlockRange
    {
        int first = 0;
        int end = 0;  // one past the last line
    };

    void buildPages(const QStringList& lines);
    void buildPage(const QStringList& lines, int number, TBlockRange page);
    void buildField(const QStringList& lines, int number, TBlockRange field, bool freeform);

    void printCategoryHeader(int categoryNumber, const QString& categoryName);
    void printPageHeader(int pageNumber, const QString& pageName, const QString& description);
    void printFieldHeader(const QString& description, int fieldNumber);

    void addSeparatorPictures();
    void appendLine(const QString& text);
    // A line in bold, the preview's size plus extraPoints, in black.
    void appendBoldLine(const QString& text, int extraPoints);
    // A blank line that begins with the rule.
    void appendRuleLine(const QString& rule);
    // Loads the field's lines into the join buffer: rich text parsed, other text as it stands.
    void loadJoinBuffer(const QStringList& lines, int first, int end);
    // Copies the whole join buffer to the end of the preview, pictures included.
    void copyJoinBuffer();
    void noteIncomplete(const QString& reason);
    void putIncompleteNoticeOnTop();
    void advance();

    QTextDocument& m_document;
    TProgress m_progress;
    QTextDocument* m_join = nullptr;
    QStringList m_incomplete;
    bool m_startedLines = false;
    int m_copiedPictures = 0;
};

// The thin rules that set the headers off; drawn here, no picture files.
QImage separatorRule(const QString& kind);
