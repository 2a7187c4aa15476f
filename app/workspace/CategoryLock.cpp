#include "workspace/CategoryLock.h"

#include "AppMessages.h"
#include "FileOperations.h"
#include "workspace/CategoryStore.h"
#include "workspace/ColumnLocks.h"


namespace {

constexpr int kLockAttempts = 3;

}  // namespace

TCategoryLock::TCategoryLock(TRunState& state, TColumnLocks& columns, QObject* parent)
    : QObject(parent), m_state(state), m_columns(columns)
{
}

void TCategoryLock::ctlOnChangeSaveTest(QWidget* element)
{
    if ((m_hooks.isLoading && m_hooks.isLoading()) || m_state.fontAdjusting || m_state.windowBeingCreated)
        return;
    // The text limits of the element are the page elements' own check.
    Q_UNUSED(element);
    if (!m_state.dirty.category)
        lockActualCategory();
}

bool TCategoryLock::AktuelleKategorieZeitstempelGeändert()
{
    try {
        const QString file = fileName();
        const double remembered = m_hooks.rememberedTimestamp ? m_hooks.rememberedTimestamp() : -1;
        if (getFileTimestamp(file) != remembered)
            return true;
        // Two saves within one millisecond keep the time; a save always brings a new file.
        const TFileVersion version = m_hooks.rememberedVersion ? m_hooks.rememberedVersion() : TFileVersion();
        return version.known() && !(getFileVersion(file) == version);
    } catch (...) {
        AppMessages::reportUnexpectedFailure(QStringLiteral("AktuelleKategorieZeitstempelGeändert"));
        return true;
    }
}

bool TCategoryLock::AktuelleKategorieSchreibgeschütztUndNichtSelberGeändert()
{
    try {
        return isFileReadOnly(fileName()) && !m_state.dirty.category;
    } catch (...) {
        AppMessages::reportUnexpectedFailure(QStringLiteral("AktuelleKategorieSchreibgeschütztUndNichtSelberGeändert"));
        return true;
    }
}

void TCategoryLock::ReloadAndRestoreCategory()
{
    try {
        const int tab = m_hooks.selectedTab ? m_hooks.selectedTab() : 0;
        call(m_hooks.LoadCategory);
        if (tab >= 0 && m_hooks.pageCount && tab < m_hooks.pageCount() && m_hooks.showPage)
            m_hooks.showPage(tab);
    } catch (...) {
        // The category shows what could be read; the next change tests the file again.
    }
}

void TCategoryLock::testCategoryTimestampAndReloadIfChanged()
{
    // Changes of this instance are never dropped here; the next lock decides.
    if (!m_state.dirty.category && AktuelleKategorieZeitstempelGeändert())
        ReloadAndRestoreCategory();
}

void TCategoryLock::categorySavedByAnother(const QString& keptIn)
{
    AppMessages::showError(categorySavedByAnotherMessage(keptIn));
    ReloadAndRestoreCategory();
}

bool TCategoryLock::lockActualCategory()
{
    try {
        // A save of another instance between the test and the mark would leave
        // this instance's mark on a file it has not read: then it is taken
        // back and the test runs again on the file read anew.
        for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
            if (AktuelleKategorieZeitstempelGeändert()) {
                if (m_state.dirty.category) {
                    AppMessages::showError(QStringLiteral(
                        "Error in lockActualCategory: Category is changed but the timestamp is also changed!"));
                    // The file another instance wrote wins; without this the reload would refuse.
                    m_state.dirty.category = false;
                }
                ReloadAndRestoreCategory();
                call(m_hooks.beep);
                m_columns.testColumnsTimestampAndReloadIfChanged();
            }
            if (AktuelleKategorieSchreibgeschütztUndNichtSelberGeändert()) {
                ReloadAndRestoreCategory();
                if (AppMessages::askOkIgnore(categoryWriteProtectedQuestion()))
                    setFileReadOnly(fileName(), false);
                return false;
            }
            setFileReadOnly(fileName(), true);
            if (!AktuelleKategorieZeitstempelGeändert()) {
                call(m_hooks.displaySaveButton);
                return true;
            }
            setFileReadOnly(fileName(), false);
        }
        return false;
    } catch (...) {
        AppMessages::reportUnexpectedFailure(QStringLiteral("lockActualCategory"));
        return false;
    }
}

bool TCategoryLock::UNlockActualCategory()
{
    try {
        return setFileReadOnly(fileName(), false);
    } catch (...) {
        AppMessages::reportUnexpectedFailure(QStringLiteral("UNlockActualCategory"));
        return false;
    }
}

bool TCategoryLock::lockBoth()
{
    try {
        if (!m_columns.lockColumn())
            return false;
        if (!lockActualCategory()) {
            m_columns.UNlockColumnKeineÄnderung();
            return false;
        }
        return true;
    } catch (...) {
        AppMessages::reportUnexpectedFailure(QStringLiteral("lockColumn"));
        return false;
    }
}
