#pragma once

#include <QString>

#include <memory>

class QPrinter;

// Where printing goes. The program prints on the default printer; a test
// names a PDF file instead, so its pages can be read back.
namespace PrinterChoice {

std::unique_ptr<QPrinter> createPrinter();
// A PDF file for every later print job; empty returns to the default printer.
void setPdfOutput(const QString& fileName);
QString pdfOutput();

}  // namespace PrinterChoice
