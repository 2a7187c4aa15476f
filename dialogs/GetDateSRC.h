#pragma once

#include "LoadSaveReminder.h"

#include <QCheckBox>
#include <QDate>
#include <QDateTime>
#include <QDialog>
#include <QSize>
#include <QString>
#include <QTime>

#include <array>
#include <optional>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// The date editor: one appointment turned into choices (a list of dates from
// today, a time box, alarm and repetition choices) and back.

constexpr QSize kDateEditorClientSize{413, 467};
// Entries of the date list: today and the 2007 days after it.
constexpr int kDateListLength = 2008;

struct TTimeOfDay
{
    int hour = 12;
    int minute = 0;
    bool operator==(const TTimeOfDay&) const = default;
};

// Reads what the user typed into the time box. `earliest` is the current time
// when the date is today: an appointment for today never lies in the past.
TTimeOfDay normalizeTimeText(const QString& text, std::optional<QTime> earliest = {});

// The text of entry index of the date list that starts at base.
QString dateListEntry(const QDate& base, int index);

class TGetDateForm : public QDialog
{
    Q_OBJECT

public:
    // now is the start of the date list and the limit of a time for today.
    TGetDateForm(bool isNewDate, const TReminderDataRecord& record, const QDateTime& now, QWidget* parent = nullptr);

    void loadReminderRecordToDialog(const TReminderDataRecord& record);
    TReminderDataRecord storeDialogToRecord();
    // The record as the window closed; subject "*Cancel*" after a cancel.
    const TReminderDataRecord& result() const { return m_result; }
    bool wasCancelled() const { return m_cancelled; }

    void cancelDate();
    void acceptDate();

public Q_SLOTS:
    void done(int code) override;
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void Internationalization(bool isNewDate);
    void positionDialogElements();
    void fillDateList();
    void checkTodaysWeekday();
    void resetDialog();
    void alarmCheckChanged();
    void alarmTimingChanged();
    void alarmUnitChanged();
    void alarmCountChanged();
    void repetitionCheckChanged();
    void repetitionTermChanged();
    void repetitionDetailChanged();
    void weekdayToggled(QCheckBox* box, bool checked);
    void birthdayChanged();
    void subjectChanged();
    void normalizeTimeBox();
    void setCount(int value);
    bool dailyWithCustomWeekdays() const;

    QDateTime m_now;
    TReminderDataRecord m_result;
    bool m_cancelled = false;
    bool m_finished = false;
    bool m_selectAllOnClick = true;

    QLabel* sttBetreff = nullptr;
    QLineEdit* edtBetreff = nullptr;
    QLabel* sttDatum = nullptr;
    QComboBox* cmbDatum = nullptr;
    QLabel* sttUhrzeit = nullptr;
    QComboBox* cmbUhrzeit = nullptr;
    QLabel* sttOrt = nullptr;
    QComboBox* cmbOrt = nullptr;
    QLabel* sttPriority = nullptr;
    QComboBox* cmbPriortaet = nullptr;
    QCheckBox* cbxErinnern = nullptr;
    QFrame* bvlErinnern = nullptr;
    QComboBox* cmbAlarmArt = nullptr;
    QComboBox* cmbAlarmRepeat = nullptr;
    QComboBox* cmbAlarmCount = nullptr;
    QComboBox* cmbAlarmCountArt = nullptr;
    QCheckBox* cbxWiederholung = nullptr;
    QFrame* bvlWiederholung = nullptr;
    QComboBox* cmbRepetitionTerm = nullptr;
    QComboBox* cmbReminderDetail = nullptr;
    QCheckBox* cbxBirthday = nullptr;
    QComboBox* cmbBirthyear = nullptr;
    std::array<QCheckBox*, 7> m_weekdays{};  // Monday .. Sunday
    QWidget* pnlButtons = nullptr;
    QPushButton* xpbOkayDate = nullptr;
    QPushButton* xpbCancelDate = nullptr;
};
