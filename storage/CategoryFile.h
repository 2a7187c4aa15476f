#pragma once

#include "CodePage1252.h"
#include "FileOperations.h"
#include "VclColors.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

// A category as plain data: what its file holds, in tab order. Widgets are
// filled from it and read back into it; the file is read and written here.

constexpr int kMaxPagesPerCategory = 50;

struct TCategoryField
{
    bool descriptionShown = true;
    QString descriptionText;
    TColor descriptionFontColor = clBlack;
    TColor descriptionBackgroundColor = clWhite;
    TColor backgroundColor = clWhite;
    // Freeform rectangle in 1/10000 of the notebook's client size.
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool empty = true;
    QByteArray rtf;  // the field's rich text as stored, each line ended by CR LF

    bool operator==(const TCategoryField&) const = default;
};

struct TCategoryPage
{
    QString name = QStringLiteral("-");
    bool titleShown = true;
    QString titleText;
    TColor titleFontColor = clBlack;
    TColor titleBackgroundColor = clWhite;
    int design = 0;
    // The design as the file named it when this program does not know the name;
    // written back as it came.
    QString designName;
    std::vector<TCategoryField> fields;  // the shown fields, numbered 1.. in this order

    bool operator==(const TCategoryPage&) const = default;
};

struct TCategoryRecord
{
    bool empty = true;  // the file's empty form: no name, no pages
    QString name;
    std::vector<TCategoryPage> pages;

    bool operator==(const TCategoryRecord&) const = default;
};

// The form of a category without notes; files created for missing categories
// carry six more lines holding one blank each.
QStringList emptyCategoryFileLines(bool withPadding);

// What reading could not place (the file then counts as damaged), and what it
// keeps without the window showing it.
struct TCategoryReadNote
{
    enum class TKind { LeftOver, NotShown };
    TKind kind = TKind::LeftOver;
    int firstLine = 0;  // 1-based lines of the file
    int lastLine = 0;
    int page = 0;   // page number in the file (tab position for NotShown); 0 outside pages
    int field = 0;  // field number in the file; 0 outside fields
    QString text;   // the start of the first line, or why it is not shown
};
QString describeReadNote(const TCategoryReadNote& note);

// Parses the lines after the root start tag (as loadXmlFile leaves them).
TInternalLoadSaveState readCategoryLines(const QStringList& lines, TCategoryRecord& record,
                                         std::vector<TCategoryReadNote>* notes = nullptr);
// The same on a whole file's bytes, from the line after the root start tag.
TInternalLoadSaveState readCategoryBytes(const QByteArray& bytes, int bodyLine, TCategoryRecord& record,
                                         std::vector<TCategoryReadNote>* notes = nullptr);
// The same on a file already split into lines (as loadXmlBytes hands them over).
TInternalLoadSaveState readCategoryLines(const CodePage1252::TByteLines& lines, int bodyLine, TCategoryRecord& record,
                                         std::vector<TCategoryReadNote>* notes = nullptr);

// Page n (from 1) of a file's bytes, by the rules of the whole read, without
// splitting more of the file than the page; false when the file has no such
// page as this program writes it, or it cannot be read whole. For showing one
// page while the whole file is read elsewhere: only the whole read tells
// whether the file is sound, and its page is the one that counts.
bool readCategoryPage(const QByteArray& bytes, int n, TCategoryPage& page);

// The whole file, byte for byte: the empty form when the record is empty,
// the full form otherwise. Values that the line format cannot hold are cut.
QByteArray writeCategoryFile(const TCategoryRecord& record);
// How many fields of a page of this design the window shows, and so writes
// from what it shows.
int fieldsToWrite(int design);
// One page block, numbered n (1-based); also what a copied page carries.
QByteArray writePageBlock(const TCategoryPage& page, int n);

// Reads a category file as LoadCategory does, without the user talk: for
// tools that only look.
TInternalLoadSaveState loadCategoryFile(const QString& fileName, TCategoryRecord& record, int retryDelayMs = 0,
                                        std::vector<TCategoryReadNote>* notes = nullptr);

QString categoryFileDescription();
