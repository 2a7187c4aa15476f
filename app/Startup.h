#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QTimer;
class TColumns;
class TDialogLibrary;
class TNavigation;
class TReminders;
class TReminderSettings;
class TReminderView;
class TUserSettings;
struct TRunState;

// The start of the program in its three stages: at creation the user
// settings, the calendar settings and the columns are read (on a first start
// the tutorial is copied and the missing files are made); a moment later the
// selected category is loaded, the window shown and the appointments read;
// a second later the checks that may ask something run and the start ends.
// Every stage stops at an emergency.
class TStartup : public QObject
{
    Q_OBJECT

public:
    struct TParts
    {
        TRunState& state;
        TUserSettings& settings;
        TColumns& columns;
        TReminders& reminders;
        TReminderSettings& reminderSettings;
        TNavigation& navigation;
        TReminderView& reminderView;
        TDialogLibrary& library;
    };
    TStartup(const QString& dataFolder, QStringList arguments, std::optional<QStringList> previousDatabaseCandidates,
             TParts parts, QObject* parent);

    // The creation stage; the user settings' creation parameters are read first.
    void readCreateParams();
    void FormCreate();
    // Reads User.xml; a first start, a locked or a damaged file take their own ways.
    void loadUserData();
    void completeAllMissingFiles();
    void copyTutorialFiles();
    void detectPreviousDatabase();
    // No stage runs any more (an exit began).
    void stop();
    bool remindersLoaded() const { return m_remindersLoaded; }

    void tmrStartUpTimer();
    void tmrSecondStartUpStageTimer();
    QTimer* startTimer() const { return tmrStartUp; }
    QTimer* secondStartTimer() const { return tmrSecondStartUpStage; }

Q_SIGNALS:
    // What the window does at the stages, asked for when the stage gets there.
    void applyConfiguration();  // the settings and the layout they give
    void saveUserData();
    void placeWindow();
    void loadCategory();
    void showWindow();
    void startHidden();
    void acceptDrops();
    void emergencyExit(bool showMessage);
    void exitWithoutSaving();
    void finished();

private:
    void runFirstStartWork();
    void explainMissingRights(int code);
    void testLibraryCongruency();

    QString m_dataFolder;
    QStringList m_arguments;
    std::optional<QStringList> m_previousDatabaseCandidates;
    TParts m_parts;
    QTimer* tmrStartUp;
    QTimer* tmrSecondStartUpStage;
    bool m_loadUserDataInFormCreate = false;
    bool m_textsTranslated = false;
    bool m_remindersLoaded = false;
};
