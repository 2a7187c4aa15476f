#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QString>

#include <memory>

class QKeyEvent;
class QPrinter;
class QProgressBar;
class QPushButton;
class QShowEvent;
class QTextDocument;
class QTextEdit;

// What the program hands the print preview, copied for the dialog's lifetime.
struct TPrintArguments
{
    int previewWidth = 0;
    int previewHeight = 0;
    QString databaseFolder;  // ends with a separator
    QString fieldTextFile;   // name in the database folder; empty for a category
    int categoryNumber = 0;  // 1 to 60
    QString categoryName;
    bool fieldOnly = false;
    QString fontName;
    QString fieldTitle;
};

// Prints the whole document on the printer inside half-inch margins, the job
// named title. False when the job could not start.
bool printPreviewDocument(QPrinter& printer, const QTextDocument& document, const QString& title);
QString printPreviewProblemText();
// "Folivo " + name + " (Category n)".
QString printJobTitle(const QString& categoryName, int categoryNumber);

// The print preview behind the export PrintIt: shows a category, rebuilt from
// its file, or the text of one field, and prints it.
class TPrintForm : public QDialog
{
    Q_OBJECT

public:
    explicit TPrintForm(TPrintArguments arguments, QWidget* parent = nullptr);
    ~TPrintForm() override;

    QPrinter& printer() { return *m_printer; }

public Q_SLOTS:
    void cbtPrintClick();
    void cbtSetupClick();
    void cbtPrintHelpOnClick();

Q_SIGNALS:
    // The document is built and shown.
    void contentBuilt();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildContent();
    void advanceProgressBar();

    TPrintArguments m_arguments;
    std::unique_ptr<QPrinter> m_printer;
    QTextEdit* m_preview = nullptr;
    QProgressBar* m_progress = nullptr;
    QPushButton* m_print = nullptr;
    QPushButton* m_setup = nullptr;
    QPushButton* m_close = nullptr;
    QElapsedTimer m_sinceRepaint;
    bool m_buildStarted = false;
};
