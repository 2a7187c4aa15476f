/*
 * Runs one copy job in a small window and then closes it. The constructor lays out the source
 * label, progress bar, target label and hidden success label, and connects the single-shot close
 * timer to accept. The first show queues startWork, which calls runWork from the subclass; the
 * work calls startProgress, showTargetAndSource and advanceProgressBar as it copies. The TWorkEnd
 * it returns chooses the closing delay.
 */
#include "CopyProgressForm.h"

#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

TCopyProgressForm::TCopyProgressForm(const QString& caption, const QString& successText, QWidget* parent)
    : QDialog(parent), lblSource(new QLabel(this)), xpbProgress(new QProgressBar(this)), lblTarget(new QLabel(this)),
      lblSuccess(new QLabel(successText, this)), tmrClose(new QTimer(this))
{
    setWindowTitle(caption);
    lblSource->setObjectName(QStringLiteral("lblSource"));
    xpbProgress->setObjectName(QStringLiteral("xpbProgress"));
    lblTarget->setObjectName(QStringLiteral("lblTarget"));
    lblSuccess->setObjectName(QStringLiteral("lblSuccess"));
    tmrClose->setObjectName(QStringLiteral("tmrClose"));
    // Until startProgress sets the real range the bar stands empty.
    xpbProgress->setRange(0, 1);
    xpbProgress->setValue(0);
    xpbProgress->setTextVisible(false);
    QFont large = lblSuccess->font();
    large.setPointSize(16);
    large.setBold(true);
    lblSuccess->setFont(large);
    QPalette lime = lblSuccess->palette();
    lime.setColor(QPalette::WindowText, QColor(0, 255, 0));
    lime.setColor(QPalette::Window, QColor(40, 40, 40));
    lblSuccess->setPalette(lime);
    lblSuccess->setAutoFillBackground(true);
    lblSuccess->hide();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblSource);
    layout->addWidget(xpbProgress);
    layout->addWidget(lblTarget);
    layout->addWidget(lblSuccess);
    setFixedSize(360, 150);
    tmrClose->setSingleShot(true);
    connect(tmrClose, &QTimer::timeout, this, &QDialog::accept);
}

void TCopyProgressForm::startProgress(int maximum)
{
    xpbProgress->setRange(0, maximum);
    xpbProgress->setValue(0);
    // The work runs on the GUI thread without returning to the event loop, so each change is
    // painted at once with repaint.
    xpbProgress->repaint();
}

void TCopyProgressForm::showTargetAndSource(const QString& sourceFile, const QString& targetFile)
{
    lblSource->setText(shortenedFileName(sourceFile));
    lblTarget->setText(shortenedFileName(targetFile));
    lblSource->repaint();
    lblTarget->repaint();
}

void TCopyProgressForm::advanceProgressBar()
{
    // Extra steps past the maximum leave the bar full rather than raising its value.
    if (xpbProgress->value() < xpbProgress->maximum())
        xpbProgress->setValue(xpbProgress->value() + 1);
    xpbProgress->repaint();
}

void TCopyProgressForm::showSuccessLabel()
{
    lblSuccess->show();
}

void TCopyProgressForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Later shows, for example after restoring a minimized window, do not run the work again.
    if (m_started)
        return;
    m_started = true;
    // After the window is on the screen, so the user sees the files go by.
    QTimer::singleShot(0, this, [this]() { startWork(); });
}

void TCopyProgressForm::startWork()
{
    // Any success label shown earlier is hidden before the work runs.
    lblSuccess->hide();
    const TWorkEnd end = runWork();
    // Example: AtOnce closes after 1 ms; any other end leaves the result up for 1300 ms.
    m_closingDelayMs = end == TWorkEnd::AtOnce ? kCloseAtOnceMs : kCloseAfterResultMs;
    tmrClose->start(m_closingDelayMs);
}
