#pragma once

#include <QString>
#include <QStringList>

class QFile;

// What the storage code needs from its surroundings, behind one object: the
// user talk, the busy cursor, waiting, renames, the file manager and the
// emergency exit. The program and the dialog library install their own;
// tests install scripted ones.

enum class TAnswer { Yes, No, Failed };

class TUserTalk
{
public:
    virtual ~TUserTalk() = default;
    virtual void showInformation(const QString& text) = 0;
    virtual void showError(const QString& text) = 0;
    // The raw answer: yes, no, or Failed when the box could not be shown.
    virtual TAnswer askQuestion(const QString& text) = 0;
    bool askYesNo(const QString& text) { return askQuestion(text) == TAnswer::Yes; }
    // A warning with the buttons OK and Ignore; true when the user chose Ignore.
    // Where no such box can be shown the warning is shown and OK is the answer.
    virtual bool askOkIgnore(const QString& text)
    {
        showError(text);
        return false;
    }
};

// Talks on standard error and answers every question with no; used where no
// window exists (fvtool) and before a program installs its own.
class TConsoleTalk : public TUserTalk
{
public:
    void showInformation(const QString& text) override;
    void showError(const QString& text) override;
    TAnswer askQuestion(const QString& text) override;
};

class TStorageContext
{
public:
    virtual ~TStorageContext() = default;

    virtual TUserTalk& talk();
    virtual void setBusyCursor(bool busy);
    // Waits without processing window messages.
    virtual void sleepMs(int milliseconds);
    // Renames with the system call only, never by copying. renameFile fails when
    // the target exists; replaceFile puts from in the target's place in one step.
    virtual bool renameFile(const QString& from, const QString& to);
    virtual bool replaceFile(const QString& from, const QString& to);
    // A second name for the same file (a hard link); fails where the file system has none.
    virtual bool linkFile(const QString& existing, const QString& newName);
    // Ends the program at once without saving anything (no message).
    virtual void emergencyExit();
    // Shows the file in the desktop's file manager where there is one.
    virtual void showInFileManager(const QString& fileName);
    // Opens a data file to be read; false when it cannot be read.
    virtual bool openForReading(QFile& file);

private:
    TConsoleTalk m_consoleTalk;
};

TStorageContext& storageContext();
// Installs a context (not owned) and returns the one it replaces; nullptr puts
// the built-in one back.
TStorageContext* setStorageContext(TStorageContext* context);
