#include "PrinterChoice.h"

#include <QPrinter>
#include <QPrinterInfo>

namespace {

QString& pdfFile()
{
    static QString file;
    return file;
}

}  // namespace

namespace PrinterChoice {

std::unique_ptr<QPrinter> createPrinter()
{
    if (!pdfFile().isEmpty()) {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdfFile());
        return printer;
    }
    // Without a default printer the job cannot start and the caller says so.
    return std::make_unique<QPrinter>(QPrinterInfo::defaultPrinter(), QPrinter::HighResolution);
}

void setPdfOutput(const QString& fileName)
{
    pdfFile() = fileName;
}

QString pdfOutput()
{
    return pdfFile();
}

}  // namespace PrinterChoice
