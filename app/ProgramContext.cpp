/*
 * Program-side overrides of the storage context: a nested busy cursor, sleeps skipped once the
 * session ends, the stored emergency exit, and showing a file in the file manager.
 */
#include "ProgramContext.h"

#include "SystemOpen.h"

#include <QCursor>
#include <QGuiApplication>

void TProgramContext::setBusyCursor(bool busy)
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    if (busy) {
        // Counts nesting: only the outermost busy call sets the cursor.
        if (m_busyDepth++ == 0)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    } else if (m_busyDepth > 0) {
        if (--m_busyDepth == 0)
            QGuiApplication::restoreOverrideCursor();
    }
}

void TProgramContext::sleepMs(int milliseconds)
{
    if (!m_sessionEnding)
        TStorageContext::sleepMs(milliseconds);
}

void TProgramContext::emergencyExit()
{
    if (m_emergencyExit)
        m_emergencyExit();
}

void TProgramContext::showInFileManager(const QString& fileName)
{
    openExplorerAtFile(fileName, true);
}
