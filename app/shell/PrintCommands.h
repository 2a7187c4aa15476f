#pragma once

#include <QList>
#include <QRect>
#include <QString>

#include <functional>

class QAbstractButton;
class QImage;
class QPainter;
class QPrinter;
class QTextEdit;
class QWidget;
class TDialogCalls;
class TDialogLibrary;
class TPageElements;

// Printing from the main window: the preview of the current category or of one
// text field, both through the dialog library, and the page printed directly
// as a picture of the page area, in colour or in greys.
class TPrintCommands
{
public:
    struct THooks
    {
        std::function<int()> categoryNumber;  // global number 1..60 of the current category
        std::function<QString()> categoryName;
        std::function<QString()> outTextFileName;  // the run's scratch name for a field's text
        std::function<bool()> stayOnTop;           // the user's stay-on-top setting
        std::function<QString()> fontName;
        // What must not reach the paper and is shown again afterwards: the
        // reminder, calendar and date preview panels and the page scroll bar.
        std::function<QList<QWidget*>()> panelsToHide;
    };

    TPrintCommands(TDialogLibrary& library, TDialogCalls& dialogs, TPageElements& elements, QWidget& mainWindow,
                   QWidget& pageArea, QString dataFolder, THooks hooks);

    // The preview of the current category, saved first so the latest edits appear.
    // startedBy is the tool button the user pressed, or null (menu, key).
    void previewCategory(QAbstractButton* startedBy);
    // The preview of one text field, whose rich text goes to the library in a scratch file.
    void previewField(QTextEdit* field);
    // Asks, then prints the page area as a picture; true when it went to the printer.
    bool printPage(bool greyscale);

    // The field's description when its line is shown, else the page's title.
    QString fieldPreviewTitle(QTextEdit* field);

    static QString pagePrintQuestion();
    static QString fieldFileProblemText(const QString& fileName);

private:
    QImage grabPageArea();

    TDialogLibrary& m_library;
    TDialogCalls& m_dialogs;
    TPageElements& m_elements;
    QWidget& m_window;
    QWidget& m_pageArea;
    QString m_dataFolder;
    THooks m_hooks;
};

// The picture in the sixteen greys, each pixel the nearest grey.
QImage greyscalePicture(const QImage& picture);
// Prints the picture on one landscape page, fitted from the top left; the job is
// named after the program. False when the job could not start.
bool PrintBitmap(QPrinter& printer, const QImage& picture);
void DrawImage(QPainter& canvas, const QRect& target, const QImage& picture);
