#pragma once

#include "BackupRestore.h"

#include <QDialog>
#include <QString>

class QLabel;
class QProgressBar;
class QTimer;

// The small window in which a backup or a restore runs: the source file, a
// progress bar, the target file and, on success, a large green label. The
// work runs once when the window first shows; the window then closes itself,
// at once when the work stopped before copying, else after a short look at
// the result.
class TCopyProgressForm : public QDialog, public TCopyProgressView
{
    Q_OBJECT

public:
    static constexpr int kCloseAtOnceMs = 1;
    static constexpr int kCloseAfterResultMs = 1300;

    TCopyProgressForm(const QString& caption, const QString& successText, QWidget* parent = nullptr);

    void startProgress(int maximum) override;
    void showTargetAndSource(const QString& sourceFile, const QString& targetFile) override;
    void advanceProgressBar() override;

    // The delay of the closing timer once the work has run; -1 before.
    int closingDelayMs() const { return m_closingDelayMs; }

protected:
    void showEvent(QShowEvent* event) override;
    // The dialog's whole work, run once.
    virtual TWorkEnd runWork() = 0;
    void showSuccessLabel();

private:
    void startWork();

    QLabel* lblSource;
    QProgressBar* xpbProgress;
    QLabel* lblTarget;
    QLabel* lblSuccess;
    QTimer* tmrClose;
    bool m_started = false;
    int m_closingDelayMs = -1;
};
