#pragma once

#include "pages/PageElements.h"
#include "pages/TextFormat.h"

#include <QColor>
#include <QDate>
#include <QLocale>
#include <QObject>
#include <QPoint>

#include <functional>
#include <vector>

class QLineEdit;
class QMenu;
class QTextEdit;
class QWidget;

// The editing commands of the page elements: what the small toolbar, the
// rich-text context menu and the formatting keys of the elements do. Each
// command works on the element it is given; the toolbar's target is the active
// text field, else the active line, and nothing when that is hidden.
class TEditCommands : public QObject
{
    Q_OBJECT

public:
    struct THooks
    {
        TLockCategory lockActualCategory;
        std::function<QString()> userFontMain;
        std::function<QDate()> calendarDate;          // today when empty
        std::function<QLocale()> locale;              // the default locale when empty
        std::function<int()> languageIndex;           // 1 (English) when empty
        // Asks for a picture file in the folder; empty when cancelled.
        std::function<QString(QWidget* parent, const QString& folder)> choosePictureFile;
        std::function<QString()> dataFolder;
        std::function<void(QWidget* element)> findSelection;  // the context menu's search on the selection
        std::function<void(QTextEdit* field)> previewField;   // the print preview of one text field
    };

    explicit TEditCommands(TPageElements& elements, QObject* parent = nullptr);

    void setHooks(THooks hooks) { m_hooks = std::move(hooks); }
    const THooks& hooks() const { return m_hooks; }

    // The toolbar's target: the shown active text field, else the shown active line.
    QWidget* toolbarTarget() const;
    QTextEdit* toolbarTextField() const;

    // Character and paragraph commands (text fields only).
    void toggleStyle(QWidget* element, TextFormat::TStyle style);
    void alignLeft(QWidget* element);
    void alignCenter(QWidget* element);
    void indent(QWidget* element);
    void unindent(QWidget* element);
    void toggleBullets(QWidget* element);
    void changeFontSize(QWidget* element, int deltaPoints);
    // Text fields: NormalizeText; lines: black font.
    void restoreStandard(QWidget* element);
    void NormalizeText(QTextEdit* field);
    TStandardFormat standardFormat(const QTextEdit* field) const;

    // Edit basics on any element.
    void undo(QWidget* element);
    // Rich text redoes; a line redoes what undo took back.
    void redo(QWidget* element);
    void cut(QWidget* element);
    void copy(QWidget* element);
    void paste(QWidget* element);
    void deleteSelection(QWidget* element);
    void selectAll(QWidget* element);
    void pasteTextOnly(QWidget* element);

    void sortRichEdit(QTextEdit* field);
    QString insertedDateText() const;
    void insertDate(QWidget* element);
    // Where the calendar's date goes on page: the active text field when it is
    // on that page (nothing when it is hidden there), else the page's last shown
    // text field. Title and description lines never take it.
    QTextEdit* calendarDateTarget(int page) const;
    void insertCalendarDate(int page);
    void InsertDateInRich(QTextEdit* field);
    void InsertDateInEdit(QLineEdit* edit);
    // Asks for a picture file and inserts it into the field.
    void insertPicture(QTextEdit* field);
    void insertPictureFile(QTextEdit* field, const QString& fileName);
    void resizePicture(QTextEdit* field, double factor);

    // fromMenu: a line's colour from the menu keeps the caret and collapses the selection.
    void setFontColor(QWidget* element, const QColor& color, bool fromMenu);
    void setBackgroundColor(QWidget* element, const QColor& color);

    // Copy format.
    void copyFormatClick();
    void disarmCopyFormat();
    bool isCopyFormatArmed() const { return m_captured.armed; }
    const TCapturedFormat& capturedFormat() const { return m_captured; }
    void applyCopiedFormat(QTextEdit* field);

    void performWordWrap(bool wrap);

    // The rich-text context menu for the element, its entries set by the state rules.
    QMenu* createContextMenu(QWidget* element, QWidget* parent);
    void showContextMenu(QWidget* element, const QPoint& globalPosition);

Q_SIGNALS:
    void copyFormatArmedChanged(bool armed);
    void insertPictureEnabledChanged(bool enabled);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void attachElement(QWidget* element);
    void watchProtectedText(QTextEdit* field);
    bool lock() const;
    TLockCategory locker() const;
    QLocale locale() const;
    // Runs a command on the field's cursor and gives the cursor back to the field.
    void onCursor(QWidget* element, const std::function<void(QTextCursor&)>& command);

    TPageElements& m_elements;
    THooks m_hooks;
    TCapturedFormat m_captured;
    bool m_clearingProtection = false;
};

// Font and background colours of the context menu, in menu order.
struct TNamedColor
{
    const char* caption;
    QRgb rgb;
};
const std::vector<TNamedColor>& fontColors();
const std::vector<TNamedColor>& backgroundColors();
