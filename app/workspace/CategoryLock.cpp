#include "workspace/CategoryLock.h"

#include "AppMessages.h"
#include "FileOperations.h"
#include "HookCheck.h"
#include "workspace/CategoryStore.h"
#include "workspace/ColumnLocks.h"

#include <utility>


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
                    // The newer file is shown, but what the user typed is never
                    // dropped with the reload: it is kept beside it first.
                    if (!keepChangesAndReload())
                        return false;
                } else {
                    ReloadAndRestoreCategory();
                }
                call(m_hooks.beep);
                m_columns.testColumnsTimestampAndReloadIfChanged();
            }
            if (AktuelleKategorieSchreibgeschütztUndNichtSelberGeändert()) {
                ReloadAndRestoreCategory();
                if (AppMessages::askOkIgnore(categoryWriteProtectedQuestion()))
                    setFileReadOnly(fileName(), false);
                return false;
            }
            markReadOnly(fileName());
            if (!AktuelleKategorieZeitstempelGeändert()) {
                call(m_hooks.displaySaveButton);
                return true;
            }
            releaseOwnMark();
        }
        return false;
    } catch (...) {
        AppMessages::reportUnexpectedFailure(QStringLiteral("lockActualCategory"));
        return false;
    }
}

bool TCategoryLock::keepChangesAndReload()
{
    // The window's own mark is on a file whose content is no longer what it
    // shows; the mark goes whether or not the changes find a file of their own.
    releaseOwnMark();
    return m_hooks.keepChangesAndReload && m_hooks.keepChangesAndReload();
}

void TCategoryLock::markReadOnly(const QString& file)
{
    if (!setFileReadOnly(file, true))
        return;
    m_markedFile = file;
    m_markedVersion = getFileVersion(file);
}

void TCategoryLock::releaseOwnMark()
{
    if (m_markedFile.isEmpty())
        return;
    const QString file = std::exchange(m_markedFile, QString());
    const TFileVersion now = getFileVersion(file);
    if (now.known() && now.device == m_markedVersion.device && now.inode == m_markedVersion.inode &&
        isFileReadOnly(file))
        setFileReadOnly(file, false);
    m_markedVersion = TFileVersion();
}

QStringList TCategoryLock::missingHooks() const
{
    THookCheck check;
    check(bool(m_hooks.fileName), "fileName");
    check(bool(m_hooks.rememberedTimestamp), "rememberedTimestamp");
    check(bool(m_hooks.rememberedVersion), "rememberedVersion");
    check(bool(m_hooks.isLoading), "isLoading");
    check(bool(m_hooks.LoadCategory), "LoadCategory");
    check(bool(m_hooks.selectedTab), "selectedTab");
    check(bool(m_hooks.pageCount), "pageCount");
    check(bool(m_hooks.showPage), "showPage");
    check(bool(m_hooks.displaySaveButton), "displaySaveButton");
    check(bool(m_hooks.beep), "beep");
    check(bool(m_hooks.keepChangesAndReload), "keepChangesAndReload");
    return check.unset();
}

bool TCategoryLock::unlockActualCategory()
{
    try {
        m_markedFile.clear();
        m_markedVersion = TFileVersion();
        return setFileReadOnly(fileName(), false);
    } catch (...) {
        AppMessages::reportUnexpectedFailure(QStringLiteral("unlockActualCategory"));
        return false;
    }
}

bool TCategoryLock::lockBoth()
{
    try {
        if (!m_columns.lockColumn())
            return false;
        if (!lockActualCategory()) {
            m_columns.unlockColumnUnchanged();
            return false;
        }
        return true;
    } catch (...) {
        AppMessages::reportUnexpectedFailure(QStringLiteral("lockColumn"));
        return false;
    }
}
