#include "workspace/ColumnLocks.h"

#include "AppMessages.h"
#include "CategoryFile.h"
#include "FileOperations.h"
#include "workspace/Columns.h"

namespace {

// A test that fails unexpectedly says so and answers true: the caller then
// treats the file as changed or locked, which is the safe side.
template <typename F>
bool testOrAssumeTrue(const char* name, F&& test)
{
    try {
        return test();
    } catch (...) {
        AppMessages::reportUnexpectedFailure(QString::fromUtf8(name));
        return true;
    }
}

}  // namespace

QString columnWriteProtectedQuestion()
{
    return QStringLiteral("This Column is write protected. It may be in use by another task or user.\r\nIf you are "
                          "sure this is not the case, you can press 'Ignore' to remove the write protection!");
}

QString categoryWriteProtectedQuestion()
{
    return QStringLiteral("This Category is write protected. It may be in use by another task or user.\r\nIf you "
                          "are sure this is not the case, you can press 'Ignore' to remove the write protection!");
}

TColumnLocks::TColumnLocks(TColumns& columns, TRunState& state) : m_columns(columns), m_state(state) {}

bool TColumnLocks::ReiheZeitstempelGeändert(int number)
{
    const QByteArray name = QStringLiteral("Reihe%1ZeitstempelGeändert").arg(number).toUtf8();
    return testOrAssumeTrue(name.constData(), [&]() {
        return getFileTimestamp(m_columns.columnFileName(number)) != m_columns.timestamp(number);
    });
}

bool TColumnLocks::IstReiheSchreibgeschützt(int number)
{
    const QByteArray name = QStringLiteral("IstReihe%1Schreibgeschützt").arg(number).toUtf8();
    return testOrAssumeTrue(name.constData(), [&]() { return isFileReadOnly(m_columns.columnFileName(number)); });
}

bool TColumnLocks::AktuelleReiheZeitstempelGeändert()
{
    return ReiheZeitstempelGeändert(m_columns.selectedColumn());
}

bool TColumnLocks::AktuelleReiheSchreibgeschützt()
{
    return IstReiheSchreibgeschützt(m_columns.selectedColumn());
}

bool TColumnLocks::foreignLock(int number)
{
    return IstReiheSchreibgeschützt(number) && !m_state.dirty.column(number);
}

bool TColumnLocks::AktuelleReiheSchreibgeschütztUndNichtSelberGeändert()
{
    return foreignLock(m_columns.selectedColumn());
}

void TColumnLocks::reload(int number)
{
    m_columns.loadColumn(number);
}

void TColumnLocks::testColumnsTimestampAndReloadIfChanged()
{
    for (int number = 1; number <= kColumnCount; ++number) {
        try {
            if (ReiheZeitstempelGeändert(number)) {
                reload(number);
                call(m_hooks.refreshColumns);
            }
        } catch (...) {
            // One column that cannot be read again does not keep the others old.
        }
    }
}

bool TColumnLocks::lockColumn()
{
    const int number = m_columns.selectedColumn();
    if (AktuelleReiheZeitstempelGeändert()) {
        if (m_state.dirty.column(number)) {
            AppMessages::showError(
                QStringLiteral("Error in lockColumn%1: Column is changed but the timestamp is also changed!").arg(number));
            // What this instance changed is given up for what is on disk.
            m_state.dirty.column(number) = false;
        }
        reload(number);
        call(m_hooks.refreshColumns);
        call(m_hooks.beep);
    }
    if (AktuelleReiheSchreibgeschütztUndNichtSelberGeändert()) {
        if (AppMessages::askOkIgnore(columnWriteProtectedQuestion()))
            setFileReadOnly(m_columns.columnFileName(number), false);
        return false;
    }
    if (AktuelleReiheSchreibgeschützt())
        AppMessages::showError(QStringLiteral("Error in lockColumn: already write protected!"));
    setFileReadOnly(m_columns.columnFileName(number), true);
    // Saved by another instance between the test and the mark: the mark sits on
    // content this instance has not read, so read it now. A save that still
    // slips in later is merged when this one saves.
    if (AktuelleReiheZeitstempelGeändert()) {
        reload(number);
        call(m_hooks.refreshColumns);
        setFileReadOnly(m_columns.columnFileName(number), true);
    }
    m_state.dirty.column(number) = true;
    return true;
}

bool TColumnLocks::lockAllColumns()
{
    bool reloaded = false;
    for (int number = 1; number <= kColumnCount; ++number) {
        if (!ReiheZeitstempelGeändert(number))
            continue;
        if (m_state.dirty.column(number)) {
            AppMessages::showError(
                QStringLiteral("Error in lockAllColumns: Column %1 is changed but the timestamp is also changed!")
                    .arg(number));
            m_state.dirty.column(number) = false;
        }
        reload(number);
        reloaded = true;
    }
    if (reloaded) {
        call(m_hooks.refreshColumns);
        call(m_hooks.beep);
    }
    for (int number = 1; number <= kColumnCount; ++number) {
        if (foreignLock(number)) {
            call(m_hooks.beep);
            return false;
        }
    }
    for (int number = 1; number <= kColumnCount; ++number) {
        if (IstReiheSchreibgeschützt(number))
            AppMessages::showError(QStringLiteral("Error in lockColumn %1: already write protected!").arg(number));
    }
    for (int number = 1; number <= kColumnCount; ++number) {
        setFileReadOnly(m_columns.columnFileName(number), true);
        m_state.dirty.column(number) = true;
    }
    return true;
}

void TColumnLocks::UNlockColumnAndSave()
{
    const int number = m_columns.selectedColumn();
    // A change without the mark: another instance has saved the column
    // meanwhile, and the save merges this change into its file instead of
    // dropping it. Without a change there was no lock.
    if (!AktuelleReiheSchreibgeschützt() && !m_state.dirty.column(number)) {
        AppMessages::showError(QStringLiteral("Error while unlocking Column: No lock found!"));
        return;
    }
    releaseBySaving(number);
}

void TColumnLocks::releaseBySaving(int number)
{
    // The saved file comes without the mark, so the lock ends in the same step
    // as the new content appears; cleared before, another instance could take
    // the column and change the old content in between.
    m_columns.saveColumn(number);
    if (m_state.dirty.column(number))
        setFileReadOnly(m_columns.columnFileName(number), false);
}

void TColumnLocks::UNlockAllColumnsAndSave()
{
    for (int number = 1; number <= kColumnCount; ++number) {
        if (!IstReiheSchreibgeschützt(number) && !m_state.dirty.column(number)) {
            AppMessages::showError(
                QStringLiteral("Error in UNlockAllColumnsAndSave: Unlock Column %1 without Lock!").arg(number));
            continue;
        }
        releaseBySaving(number);
    }
}

void TColumnLocks::unlockColumnUnchanged()
{
    const int number = m_columns.selectedColumn();
    if (!AktuelleReiheSchreibgeschützt()) {
        AppMessages::showError(QStringLiteral("Error while unlocking unchanged Column: No lock found!"));
        return;
    }
    setFileReadOnly(m_columns.columnFileName(number), false);
    m_state.dirty.column(number) = false;
}
