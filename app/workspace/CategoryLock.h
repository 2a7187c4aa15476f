#pragma once

#include "FileOperations.h"
#include "RunState.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;
class TColumnLocks;

// The selected category's file as the lock between instances on one data
// folder. The first change of a category takes it: a file another instance
// saved since it was read is read again first, a file another instance has
// marked read-only is not taken (the user may break a stale mark), otherwise
// the file is marked read-only and the save button shown. The save releases it.
class TCategoryLock : public QObject
{
    Q_OBJECT

public:
    struct THooks
    {
        std::function<QString()> fileName;             // the selected category's file
        std::function<double()> rememberedTimestamp;   // its time as this instance last read or wrote it
        std::function<TFileVersion()> rememberedVersion;  // the file itself, finer than its time
        std::function<bool()> isLoading;               // the category is being read into the page
        std::function<void()> LoadCategory;
        std::function<int()> selectedTab;
        std::function<int()> pageCount;
        std::function<void(int tab)> showPage;         // selects the tab and shows its page
        std::function<void()> displaySaveButton;       // also marks the category changed
        std::function<void()> beep;
        // Another instance's file is newer than what the window holds while the
        // window has unsaved changes: those go into a file of their own, the user
        // is told, and the category is read again. False when they could not be
        // kept: then they stay in the window, marked, and nothing is read.
        std::function<bool()> keepChangesAndReload;
    };

    TCategoryLock(TRunState& state, TColumnLocks& columns, QObject* parent = nullptr);
    void setHooks(THooks hooks) { m_hooks = std::move(hooks); }

    // Change handler of every title line, description line and text field.
    void ctlOnChangeSaveTest(QWidget* element);

    // Takes the selected category for editing; false when it may not be changed now.
    bool lockActualCategory();
    bool unlockActualCategory();
    // The selected column, then the category; neither stays taken when one fails.
    bool lockBoth();

    bool AktuelleKategorieZeitstempelGeändert();
    bool AktuelleKategorieSchreibgeschütztUndNichtSelberGeändert();
    void ReloadAndRestoreCategory();
    void testCategoryTimestampAndReloadIfChanged();
    // A save found the file saved by another instance; this one's content is in keptIn.
    void categorySavedByAnother(const QString& keptIn);
    // Gives back the read-only mark this instance set, when the file under the
    // name is still the one it marked; a file another instance wrote since is
    // left alone. Every way out of a change and of the program calls it.
    void releaseOwnMark();
    // A hook the program must fill is empty: the names of those missing.
    QStringList missingHooks() const;

private:
    QString fileName() const { return m_hooks.fileName ? m_hooks.fileName() : QString(); }
    void call(const std::function<void()>& hook) const
    {
        if (hook)
            hook();
    }

    void markReadOnly(const QString& file);
    bool keepChangesAndReload();

    TRunState& m_state;
    TColumnLocks& m_columns;
    THooks m_hooks;
    // The file this instance marked read-only, by name and by the file itself.
    QString m_markedFile;
    TFileVersion m_markedVersion;
};
