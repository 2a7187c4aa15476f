/*
 * Edits one reminder record in a fixed-layout modal dialog. The constructor creates and places the
 * controls, fills the lists, connects the handlers and then loads the record; from then on, the
 * handlers show or hide the alarm and repetition groups in step with their checkboxes and lists.
 * Dates are picked as day offsets from m_now in a fixed-length list, and times go through
 * normalizeTimeText, which will not go below the current time when today is picked. done() reads
 * the controls back into m_result once, whichever way the dialog ends, and a cancelled run carries
 * the subject "*Cancel*".
 */
#include "GetDateSRC.h"

#include "reminder/Occurrences.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QWindow>

#include <algorithm>

namespace {

// Codes and captions run Monday first, so index dayOfWeek() - 1 matches; each code followed by ';'
// builds a daily repetition's weekday list.
const char16_t* const kWeekdayCodes[] = {u"MO", u"TU", u"WE", u"TH", u"FR", u"SA", u"SU"};
const char* const kWeekdayCaptions[] = {"Mo", "Tu", "We", "Th", "Fr", "Sa", "Su"};
// Left edges of the weekday checkboxes, 50 pixels apart.
const int kWeekdayLefts[] = {26, 76, 126, 176, 226, 276, 326};

// Each value is the index of its item in the alarm unit, alarm timing and repetition term lists; a
// term index plus one gives the record's repetition term.
enum TUnit { kMinutes = 0, kHours = 1, kDays = 2 };
enum TTiming { kAtDate = 0, kBefore = 1, kBoth = 2 };
enum TTerm { kDaily = 0, kWeekly = 1, kMonthly = 2, kYearly = 3 };

bool isDigit(QChar c)
{
    // ASCII digits only; digits of other scripts do not count.
    return c >= u'0' && c <= u'9';
}

bool allDigits(QStringView text)
{
    // An empty text is not all digits.
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), isDigit);
}

QString twoDigits(int value)
{
    // Pads to two digits: 7 gives "07", while 12 stays "12".
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

// W + " (" + m + "." + D + ")"
QString weekdayShortMonthDay(const QDate& day)
{
    // The default locale names the day and the month, so the text follows the system language.
    const QLocale locale;
    return locale.dayName(day.dayOfWeek(), QLocale::LongFormat) + QStringLiteral(" (") +
           locale.monthName(day.month(), QLocale::ShortFormat) + u'.' + twoDigits(day.day()) + u')';
}

QComboBox* makeList(QWidget* parent, const char* name, bool editable)
{
    auto* list = new QComboBox(parent);
    list->setObjectName(QLatin1String(name));
    list->setEditable(editable);
    // NoInsert keeps typed text out of the items; it only becomes the current text.
    list->setInsertPolicy(QComboBox::NoInsert);
    list->setMaxVisibleItems(16);
    return list;
}

QLabel* makeLabel(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

QCheckBox* makeCheck(QWidget* parent, const char* name)
{
    auto* box = new QCheckBox(parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

// A number typed or picked in a list; nothing when the text is no number.
std::optional<int> numberOf(const QString& text)
{
    bool ok = false;
    // Surrounding spaces are trimmed: " 12 " gives 12, while "" or "1a" gives nothing.
    const int value = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

}  // namespace

TTimeOfDay normalizeTimeText(const QString& typed, std::optional<QTime> earliest)
{
    const QString text = typed.left(5);
    // 12:00 is the answer when nothing can be read.
    int hour = 12;
    int minute = 0;
    auto fail = [&] {
        hour = 12;
        minute = 0;
    };
    // One character: a digit is the hour, so "7" gives 7:00.
    if (text.size() == 1) {
        if (isDigit(text[0]))
            hour = text[0].digitValue();
    } else if (text.size() == 2) {
        // Two characters: two digits make the hour ("14" gives 14:00); otherwise a digit in second
        // place is the hour (":5" gives 5:00).
        if (isDigit(text[0]) && isDigit(text[1]))
            hour = text.toInt();
        else if (isDigit(text[1]))
            hour = text[1].digitValue();
    } else if (text.size() > 2 && isDigit(text[0])) {
        // Longer texts need a leading digit, and one or two leading digits make the hour. "9:30"
        // has a colon second, so hour 9 and rest ":30"; "930" has two leading digits, so hour 93
        // and rest "0", later held to 23:00.
        const bool twoLeading = isDigit(text[1]);
        hour = twoLeading ? text.left(2).toInt() : text[0].digitValue();
        QString rest = text.mid(twoLeading ? 2 : 1);
        // Up to two separators are skipped, so "9 :30" also gives minute 30.
        for (int drop = 0; drop < 2 && !rest.isEmpty() && !isDigit(rest[0]); ++drop)
            rest.remove(0, 1);
        // No rest gives minute 0, one digit is the minute itself ("9:5" gives 9:05), and two
        // digits are read as they stand; anything else, such as "9:x", resets both parts to 12:00.
        if (rest.isEmpty())
            minute = 0;
        else if (rest.size() == 1 && isDigit(rest[0]))
            minute = rest[0].digitValue();
        else if (rest.size() >= 2 && isDigit(rest[0]) && isDigit(rest[1]))
            minute = rest.left(2).toInt();
        else
            fail();
    }
    // Hour 24 wraps to 0, larger hours stop at 23, and minutes stop at 59.
    if (hour < 0 || hour == 24)
        hour = 0;
    else if (hour > 24)
        hour = 23;
    if (minute < 0)
        minute = 0;
    else if (minute >= 60)
        minute = 59;
    // The earliest time raises the hour first and then, at that hour, the minute: with 14:20 as
    // earliest, "9:30" gives 14:30 and "9:05" gives 14:20.
    if (earliest) {
        if (hour < earliest->hour())
            hour = earliest->hour();
        if (hour == earliest->hour() && minute < earliest->minute())
            minute = earliest->minute();
    }
    return {hour, minute};
}

QString dateListEntry(const QDate& base, int index)
{
    // The index counts days after base.
    const QDate day = base.addDays(index);
    switch (index) {
    case 0:
        return QStringLiteral("Today:   ") + weekdayShortMonthDay(day);
    case 1:
        return QStringLiteral("Tomorrow: ") + weekdayShortMonthDay(day);
    case 2:
        return QStringLiteral("Day after tomorrow: ") + weekdayShortMonthDay(day);
    default:
        break;
    }
    // Indexes 3 to 7 show the weekday with short month and day; later ones show long month, day,
    // year and short weekday.
    if (index <= 7)
        return weekdayShortMonthDay(day);
    const QLocale locale;
    return locale.monthName(day.month(), QLocale::LongFormat) + u'-' + twoDigits(day.day()) + u'-' +
           QString::number(day.year()) + QStringLiteral(" (") + locale.dayName(day.dayOfWeek(), QLocale::ShortFormat) +
           u')';
}

// Internationalization fills the lists before any signal is connected, so filling calls no
// handler; the record is loaded after connecting, so its changes do reach the handlers.
TGetDateForm::TGetDateForm(bool isNewDate, const TReminderDataRecord& record, const QDateTime& now, QWidget* parent)
    : QDialog(parent), m_now(now)
{
    setObjectName(QStringLiteral("TGetDateForm"));
    // Custom hint with only the title hint: a title bar without the default buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // A fixed size, matching the pixel positions set in positionDialogElements.
    setFixedSize(kDateEditorClientSize);

    sttBetreff = makeLabel(this, "sttBetreff");
    edtBetreff = new QLineEdit(this);
    edtBetreff->setObjectName(QStringLiteral("edtBetreff"));
    edtBetreff->setMaxLength(100);
    sttDatum = makeLabel(this, "sttDatum");
    cmbDatum = makeList(this, "cmbDatum", false);
    sttUhrzeit = makeLabel(this, "sttUhrzeit");
    cmbUhrzeit = makeList(this, "cmbUhrzeit", true);
    // Letters typed into the time box are discarded.
    cmbUhrzeit->lineEdit()->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^\\p{L}]*")), cmbUhrzeit));
    sttOrt = makeLabel(this, "sttOrt");
    cmbOrt = makeList(this, "cmbOrt", true);
    sttPriority = makeLabel(this, "sttPriority");
    cmbPriortaet = makeList(this, "cmbPriortaet", false);
    cbxErinnern = makeCheck(this, "cbxErinnern");
    bvlErinnern = new QFrame(this);
    bvlErinnern->setObjectName(QStringLiteral("bvlErinnern"));
    bvlErinnern->setFrameShape(QFrame::StyledPanel);
    cmbAlarmArt = makeList(this, "cmbAlarmArt", false);
    cmbAlarmRepeat = makeList(this, "cmbAlarmRepeat", false);
    cmbAlarmCount = makeList(this, "cmbAlarmCount", true);
    cmbAlarmCountArt = makeList(this, "cmbAlarmCountArt", false);
    cbxWiederholung = makeCheck(this, "cbxWiederholung");
    bvlWiederholung = new QFrame(this);
    bvlWiederholung->setObjectName(QStringLiteral("bvlWiederholung"));
    bvlWiederholung->setFrameShape(QFrame::StyledPanel);
    cmbRepetitionTerm = makeList(this, "cmbRepetitionTerm", false);
    cmbReminderDetail = makeList(this, "cmbReminderDetail", false);
    cbxBirthday = makeCheck(this, "cbxBirthday");
    cmbBirthyear = makeList(this, "cmbBirthyear", true);
    const char* const weekdayNames[] = {"cbxMonday", "cbxTuesday",  "cbxWednesday", "cbxThursday",
                                        "cbxFriday", "cbxSaturday", "cbxSunday"};
    for (int i = 0; i < 7; ++i)
        m_weekdays[size_t(i)] = makeCheck(this, weekdayNames[i]);
    pnlButtons = new QWidget(this);
    pnlButtons->setObjectName(QStringLiteral("pnlButtons"));
    pnlButtons->setAutoFillBackground(true);
    xpbOkayDate = new QPushButton(pnlButtons);
    xpbOkayDate->setObjectName(QStringLiteral("xpbOkayDate"));
    xpbOkayDate->setDefault(true);
    xpbCancelDate = new QPushButton(pnlButtons);
    xpbCancelDate->setObjectName(QStringLiteral("xpbCancelDate"));
    // Frames behind the choices they hold.
    bvlErinnern->lower();
    bvlWiederholung->lower();

    Internationalization(isNewDate);
    positionDialogElements();

    connect(edtBetreff, &QLineEdit::textChanged, this, &TGetDateForm::subjectChanged);
    connect(cbxErinnern, &QCheckBox::toggled, this, &TGetDateForm::alarmCheckChanged);
    connect(cmbAlarmRepeat, &QComboBox::currentIndexChanged, this, &TGetDateForm::alarmTimingChanged);
    connect(cmbAlarmCountArt, &QComboBox::currentIndexChanged, this, &TGetDateForm::alarmUnitChanged);
    connect(cmbAlarmCount, &QComboBox::currentIndexChanged, this, &TGetDateForm::alarmCountChanged);
    connect(cbxWiederholung, &QCheckBox::toggled, this, &TGetDateForm::repetitionCheckChanged);
    connect(cmbRepetitionTerm, &QComboBox::currentIndexChanged, this, &TGetDateForm::repetitionTermChanged);
    connect(cmbReminderDetail, &QComboBox::currentIndexChanged, this, &TGetDateForm::repetitionDetailChanged);
    connect(cbxBirthday, &QCheckBox::toggled, this, &TGetDateForm::birthdayChanged);
    for (QCheckBox* box : m_weekdays)
        connect(box, &QCheckBox::toggled, this, [this, box](bool checked) { weekdayToggled(box, checked); });
    connect(xpbOkayDate, &QPushButton::clicked, this, &TGetDateForm::acceptDate);
    connect(xpbCancelDate, &QPushButton::clicked, this, &TGetDateForm::cancelDate);

    // Enter and Escape in the subject and in every list.
    edtBetreff->installEventFilter(this);
    // Editable lists take keys in their line edits, so those are filtered as well as the lists.
    for (QComboBox* list : findChildren<QComboBox*>()) {
        list->installEventFilter(this);
        if (list->lineEdit())
            list->lineEdit()->installEventFilter(this);
    }

    loadReminderRecordToDialog(record);
}

void TGetDateForm::Internationalization(bool isNewDate)
{
    setWindowTitle(isNewDate ? QStringLiteral("New Date") : QStringLiteral("Change Date"));
    setToolTip(QStringLiteral("Press down left mouse button to move this dialog window around."));
    sttBetreff->setText(QStringLiteral("Subject"));
    sttDatum->setText(QStringLiteral("Date"));
    sttUhrzeit->setText(QStringLiteral("Time"));
    sttOrt->setText(QStringLiteral("Location"));
    sttPriority->setText(QStringLiteral("Priority"));
    QStringList times;
    // 48 half-hour entries from "00:00" to "23:30"; half 3 gives "01:30".
    for (int half = 0; half < 48; ++half)
        times << twoDigits(half / 2) + u':' + (half % 2 ? QStringLiteral("30") : QStringLiteral("00"));
    cmbUhrzeit->addItems(times);
    cmbOrt->addItems({QStringLiteral("at home"), QStringLiteral("at work"), QStringLiteral("en route")});
    cmbPriortaet->addItems({QStringLiteral("Low"), QStringLiteral("Normal"), QStringLiteral("High")});
    cbxErinnern->setText(QStringLiteral("Alarm"));
    cbxErinnern->setToolTip(QStringLiteral("Click here to set up an alarm"));
    cmbAlarmArt->addItems({QStringLiteral("Pop-up"), QStringLiteral("Sonvo-Timer")});
    cmbAlarmRepeat->addItems(
        {QStringLiteral("at the date"), QStringLiteral("before"), QStringLiteral("before and at the date")});
    // Three empty items hold the unit places; alarmCountChanged writes their texts, which end with
    // the second timing item.
    cmbAlarmCountArt->addItems({QString(), QString(), QString()});
    cbxWiederholung->setText(QStringLiteral("Repetition"));
    cbxWiederholung->setToolTip(QStringLiteral("Select this checkbox to repeat the date"));
    cmbRepetitionTerm->addItems(
        {QStringLiteral("Daily"), QStringLiteral("Weekly"), QStringLiteral("Monthly"), QStringLiteral("Yearly")});
    cmbRepetitionTerm->setToolTip(QStringLiteral("Choose the term for the repetition"));
    cbxBirthday->setText(QStringLiteral("Anniversary"));
    cbxBirthday->setToolTip(QStringLiteral("Check this box if the date is an anniversary"));
    cmbBirthyear->setToolTip(
        QStringLiteral("Select the year of the anniversary and Folivo will for example calculate\r\nthe age of a "
                       "person which has a birthday and attach it to the subject"));
    for (int i = 0; i < 7; ++i) {
        QCheckBox* box = m_weekdays[size_t(i)];
        box->setText(QLatin1String(kWeekdayCaptions[i]));
        // Indexes 5 and 6, Saturday and Sunday, are drawn in red.
        if (i >= 5)
            box->setStyleSheet(QStringLiteral("QCheckBox { color: red; }"));
    }
    xpbOkayDate->setText(QStringLiteral("Ok"));
    xpbCancelDate->setText(QStringLiteral("Cancel"));
}

void TGetDateForm::positionDialogElements()
{
    const int line = 22;
    sttBetreff->setGeometry(12, 6, 200, 20);
    edtBetreff->setGeometry(12, 28, 391, line);
    sttDatum->setGeometry(12, 58, 200, 20);
    cmbDatum->setGeometry(12, 80, 237, line);
    sttUhrzeit->setGeometry(267, 58, 136, 20);
    cmbUhrzeit->setGeometry(267, 80, 136, line);
    sttOrt->setGeometry(12, 110, 200, 20);
    cmbOrt->setGeometry(12, 132, 237, line);
    sttPriority->setGeometry(267, 110, 136, 20);
    cmbPriortaet->setGeometry(267, 132, 136, line);
    cbxErinnern->setGeometry(12, 173, 200, 20);
    bvlErinnern->setGeometry(12, 195, 391, 90);
    cmbAlarmArt->setGeometry(26, 209, 135, line);
    cmbAlarmRepeat->setGeometry(180, 209, 208, line);
    cmbAlarmCount->setGeometry(180, 247, 60, line);
    cmbAlarmCountArt->setGeometry(253, 247, 135, line);
    cbxWiederholung->setGeometry(12, 302, 200, 20);
    bvlWiederholung->setGeometry(12, 324, 391, 90);
    cmbRepetitionTerm->setGeometry(26, 338, 135, line);
    // The detail list and the anniversary controls share this area; repetitionTermChanged shows
    // the list for every term but yearly, and the anniversary checkbox only for yearly.
    cmbReminderDetail->setGeometry(190, 338, 198, line);
    cbxBirthday->setGeometry(180, 342, 100, 20);
    cmbBirthyear->setGeometry(285, 338, 103, line);
    for (int i = 0; i < 7; ++i)
        m_weekdays[size_t(i)]->setGeometry(kWeekdayLefts[i], 380, 48, 20);
    pnlButtons->setGeometry(-1, 420, 415, 48);
    xpbOkayDate->setGeometry(212, 11, 88, 25);
    xpbCancelDate->setGeometry(315, 11, 88, 25);
}

void TGetDateForm::fillDateList()
{
    const QSignalBlocker blocker(cmbDatum);
    cmbDatum->clear();
    QStringList entries;
    entries.reserve(kDateListLength);
    for (int i = 0; i < kDateListLength; ++i)
        entries << dateListEntry(m_now.date(), i);
    cmbDatum->addItems(entries);
    cmbDatum->setCurrentIndex(0);
}

void TGetDateForm::checkTodaysWeekday()
{
    // dayOfWeek runs from 1 (Monday) to 7, so minus one gives the index.
    m_weekdays[size_t(m_now.date().dayOfWeek() - 1)]->setChecked(true);
}

void TGetDateForm::resetDialog()
{
    edtBetreff->setText(QStringLiteral("..."));
    cmbUhrzeit->setCurrentText(QStringLiteral("12:00"));
    cmbOrt->setCurrentText(QString());
    cmbPriortaet->setCurrentIndex(1);
    cbxErinnern->setChecked(false);
    cmbAlarmArt->setCurrentIndex(0);
    cmbAlarmRepeat->setCurrentIndex(kAtDate);
    // The unit is set first so alarmUnitChanged fills the minutes list; the count index 0 (count
    // 1) then gives singular captions.
    cmbAlarmCountArt->setCurrentIndex(kMinutes);
    alarmUnitChanged();
    cmbAlarmCount->setCurrentIndex(0);
    alarmCountChanged();
    cbxWiederholung->setChecked(false);
    cmbRepetitionTerm->setCurrentIndex(kDaily);
    cbxBirthday->setChecked(false);
    // Blocked, since unchecking the last checked box would make weekdayToggled check it again.
    for (QCheckBox* box : m_weekdays) {
        const QSignalBlocker blocker(box);
        box->setChecked(false);
    }
    // The handlers are called directly because setChecked(false) on a box that is already
    // unchecked emits no toggled, and the groups would keep their old visibility.
    alarmCheckChanged();
    repetitionCheckChanged();
    repetitionTermChanged();
    fillDateList();
}

void TGetDateForm::loadReminderRecordToDialog(const TReminderDataRecord& source)
{
    // Defaults first, so controls the record does not set keep them.
    resetDialog();
    try {
        // A copy, because repairDate receives it before its fields build the date.
        TReminderDataRecord record = source;
        edtBetreff->setText(record.reminderSubject.toString());
        cmbUhrzeit->setCurrentText(twoDigits(record.reminderHour) + u':' + twoDigits(record.reminderMinute));
        cmbOrt->setCurrentText(record.reminderLocation.toString());
        // A priority word the list does not know stays "Normal", as the file reader reads it.
        const int priority = cmbPriortaet->findText(record.reminderPriority.toString());
        if (priority >= 0)
            cmbPriortaet->setCurrentIndex(priority);
        repairDate(record);
        const QDate date(record.reminderYear, record.reminderMonth, record.reminderDay);
        // Example: a date three days ahead selects index 3; QDate::daysTo gives 0 when the date is
        // invalid, so that case selects today.
        const qint64 days = m_now.date().daysTo(date);
        // A date in the past becomes today; one beyond the list selects nothing.
        cmbDatum->setCurrentIndex(days <= 0 ? 0 : days < kDateListLength ? int(days) : -1);

        if (record.reminderAlarmType != TReminderAlarmType::OFF) {
            cbxErinnern->setChecked(true);
            // The BRISKO type selects the second alarm item; any other type selects the first.
            cmbAlarmArt->setCurrentIndex(record.reminderAlarmType == TReminderAlarmType::BRISKO ? 1 : 0);
            const TReminderAlarmTiming timing = record.reminderAlarmRepeat;
            cmbAlarmRepeat->setCurrentIndex(timing == TReminderAlarmTiming::BEFORE ? kBefore
                                            : timing == TReminderAlarmTiming::BOTH ? kBoth
                                                                                   : kAtDate);
            if (cmbAlarmRepeat->currentIndex() != kAtDate) {
                int unit = kMinutes;
                int count = record.reminderAlarmBeforeMins;
                // Days win over hours and hours over minutes: 2 days with 5 hours load as 2 days.
                if (record.reminderAlarmBeforeDays != 0) {
                    unit = kDays;
                    count = record.reminderAlarmBeforeDays;
                } else if (record.reminderAlarmBeforeHours != 0) {
                    unit = kHours;
                    count = record.reminderAlarmBeforeHours;
                }
                cmbAlarmCountArt->setCurrentIndex(unit);
                // The count list is rebuilt for the unit before setCount looks the number up.
                alarmUnitChanged();
                setCount(count);
            }
        }

        if (record.reminderRepetitionTerm != TReminderRepetitionTerm::NONE) {
            cbxWiederholung->setChecked(true);
            // The list index is the term's value minus one.
            cmbRepetitionTerm->setCurrentIndex(int(record.reminderRepetitionTerm) - 1);
            repetitionTermChanged();
            const QString detail = record.reminderRepetitionDetail.toString();
            const TReminderRepetitionTerm term = record.reminderRepetitionTerm;
            // An interval is written in digits at any length (up to 100 days); a weekday list in letters.
            if (term == TReminderRepetitionTerm::DAILY && detail.size() > 2 && !allDigits(detail)) {
                for (int i = 0; i < 7; ++i) {
                    const QSignalBlocker blocker(m_weekdays[size_t(i)]);
                    // contains finds each code anywhere in the text, so "MO;WE;" checks Monday and
                    // Wednesday, while "14" goes to the interval branch.
                    m_weekdays[size_t(i)]->setChecked(detail.contains(QStringView(kWeekdayCodes[i])));
                }
                // A weekday list that names no code leaves today checked.
                if (std::none_of(m_weekdays.begin(), m_weekdays.end(), [](QCheckBox* box) { return box->isChecked(); }))
                    checkTodaysWeekday();
                cmbReminderDetail->setCurrentIndex(0);
            } else if (term != TReminderRepetitionTerm::YEARLY && !detail.isEmpty()) {
                // Entry n-1 stands for "every n": weekly "3" selects "every 3 weeks"; "1", an
                // unreadable number or one beyond the list select entry 0.
                const int entry = numberOf(detail).value_or(1) - 1;
                cmbReminderDetail->setCurrentIndex(entry > 0 && entry < cmbReminderDetail->count() ? entry : 0);
            } else {
                cmbReminderDetail->setCurrentIndex(0);
            }
            // A birth year of 0 means no anniversary.
            const bool anniversary = term == TReminderRepetitionTerm::YEARLY && record.reminderBirthYear != 0;
            cbxBirthday->setChecked(anniversary);
            if (anniversary)
                cmbBirthyear->setCurrentText(QString::number(record.reminderBirthYear));
        } else {
            cbxWiederholung->setChecked(false);
            cmbRepetitionTerm->setCurrentIndex(kDaily);
            // Today's weekday is checked, so turning on daily repetition later starts with it.
            checkTodaysWeekday();
        }
    } catch (...) {
        // The controls stay as far as they got.
    }
    // Outside the try, so visibility matches the controls even after a failure.
    repetitionDetailChanged();
    birthdayChanged();
}

TReminderDataRecord TGetDateForm::storeDialogToRecord()
{
    TReminderDataRecord record;
    const int index = cmbDatum->currentIndex();
    // A date beyond the list (index -1) is stored as today.
    const QDate date = m_now.date().addDays(qMax(0, index));
    record.reminderYear = date.year();
    record.reminderMonth = uint8_t(date.month());
    record.reminderDay = uint8_t(date.day());
    // Rewrites the box first, so the text it shows is the time that is stored.
    normalizeTimeBox();
    // A date of today cannot be set before now, to the minute, just as in normalizeTimeBox.
    const TTimeOfDay time = normalizeTimeText(cmbUhrzeit->currentText(),
                                              index <= 0 ? std::optional<QTime>(m_now.time()) : std::nullopt);
    record.reminderHour = uint8_t(time.hour);
    record.reminderMinute = uint8_t(time.minute);
    const QString subject = edtBetreff->text();
    record.reminderSubject = subject.isEmpty() ? QStringLiteral("...") : subject;
    record.reminderLocation = cmbOrt->currentText();
    record.reminderPriority = cmbPriortaet->currentText();

    // With the alarm unchecked, the type keeps the record's default.
    if (cbxErinnern->isChecked())
        record.reminderAlarmType =
            cmbAlarmArt->currentIndex() == 1 ? TReminderAlarmType::BRISKO : TReminderAlarmType::POPUP;
    // The timing comes from the list whatever the alarm checkbox says.
    const int timing = cmbAlarmRepeat->currentIndex();
    record.reminderAlarmRepeat = timing == kBefore ? TReminderAlarmTiming::BEFORE
                                 : timing == kBoth ? TReminderAlarmTiming::BOTH
                                                   : TReminderAlarmTiming::ATDATE;
    if (timing != kAtDate) {
        const std::optional<int> count = numberOf(cmbAlarmCount->currentText());
        // Only counts that fit a byte are written, into the one field of the chosen unit; the
        // other two keep their defaults.
        if (count && *count >= 0 && *count <= 255) {
            const int unit = cmbAlarmCountArt->currentIndex();
            (unit == kDays    ? record.reminderAlarmBeforeDays
             : unit == kHours ? record.reminderAlarmBeforeHours
                              : record.reminderAlarmBeforeMins) = uint8_t(*count);
        }
    }

    if (cbxWiederholung->isChecked()) {
        const int term = cmbRepetitionTerm->currentIndex();
        record.reminderRepetitionTerm = TReminderRepetitionTerm(term + 1);
        const int entry = cmbReminderDetail->currentIndex();
        // Daily with the custom entry writes codes, so Monday and Friday give "MO;FR;"; an
        // interval entry writes its number, so entry 6 gives "7". Yearly writes no detail.
        if (term == kDaily && entry <= 0) {
            QString codes;
            for (int i = 0; i < 7; ++i) {
                if (m_weekdays[size_t(i)]->isChecked())
                    codes += QString::fromUtf16(kWeekdayCodes[i]) + u';';
            }
            record.reminderRepetitionDetail = codes;
        } else if ((term == kDaily || term == kWeekly || term == kMonthly) && entry > 0) {
            record.reminderRepetitionDetail = QString::number(entry + 1);
        }
        if (cbxBirthday->isChecked()) {
            const std::optional<int> year = numberOf(cmbBirthyear->currentText());
            // Years outside the qint16 range are not stored.
            if (year && *year >= -32768 && *year <= 32767)
                record.reminderBirthYear = qint16(*year);
        }
    }
    record.reminderCategory = QStringLiteral("Category");
    record.reminderPage = QStringLiteral("Page");
    record.reminderField = QStringLiteral("Field");
    record.reminderFree1 = QStringLiteral("Free1");
    record.reminderFree2 = QStringLiteral("Free2");
    // Every stored record starts as not yet alarmed.
    record.reminderHasBeenReminded = TReminderState::NOTALARMED;
    return record;
}

void TGetDateForm::setCount(int value)
{
    const int found = cmbAlarmCount->findText(QString::number(value));
    // A count the unit does not offer goes to the unit's largest.
    cmbAlarmCount->setCurrentIndex(found >= 0 ? found : cmbAlarmCount->count() - 1);
    alarmCountChanged();
}

void TGetDateForm::alarmCheckChanged()
{
    const bool on = cbxErinnern->isChecked();
    // The count controls also depend on timing, so alarmTimingChanged decides them.
    bvlErinnern->setVisible(on);
    cmbAlarmArt->setVisible(on);
    cmbAlarmRepeat->setVisible(on);
    alarmTimingChanged();
}

void TGetDateForm::alarmTimingChanged()
{
    // Counts matter only for "before" and "before and at the date".
    const bool offset = cbxErinnern->isChecked() && cmbAlarmRepeat->currentIndex() != kAtDate;
    cmbAlarmCount->setVisible(offset);
    cmbAlarmCountArt->setVisible(offset);
}

void TGetDateForm::alarmUnitChanged()
{
    const int unit = cmbAlarmCountArt->currentIndex();
    // Minutes run 1..59, hours 1..23, days 1..14.
    const int largest = unit == kDays ? 14 : unit == kHours ? 23 : 59;
    const QString previous = cmbAlarmCount->currentText();
    {
        const QSignalBlocker blocker(cmbAlarmCount);
        cmbAlarmCount->clear();
        for (int count = 1; count <= largest; ++count)
            cmbAlarmCount->addItem(QString::number(count));
        const int found = cmbAlarmCount->findText(previous);
        // The previous count is kept when the new unit offers it: 45 minutes switched to hours
        // becomes 23, while 10 stays 10.
        cmbAlarmCount->setCurrentIndex(found >= 0 ? found : largest - 1);
    }
    // Called after the blocker ends, so the captions are written once for the final count.
    alarmCountChanged();
}

void TGetDateForm::alarmCountChanged()
{
    // Index 0 is count 1, which takes the singular.
    const bool one = cmbAlarmCount->currentIndex() == 0;
    // Each caption ends with the second timing item, giving e.g. "Minutes before".
    const QString before = cmbAlarmRepeat->itemText(1);
    const QSignalBlocker blocker(cmbAlarmCountArt);
    cmbAlarmCountArt->setItemText(kMinutes, (one ? QStringLiteral("Minute %1") : QStringLiteral("Minutes %1")).arg(before));
    cmbAlarmCountArt->setItemText(kHours, (one ? QStringLiteral("Hour %1") : QStringLiteral("Hours %1")).arg(before));
    cmbAlarmCountArt->setItemText(kDays, (one ? QStringLiteral("Day %1") : QStringLiteral("Days %1")).arg(before));
}

void TGetDateForm::repetitionCheckChanged()
{
    const bool on = cbxWiederholung->isChecked();
    bvlWiederholung->setVisible(on);
    cmbRepetitionTerm->setVisible(on);
    if (on) {
        // The birth years are rebuilt each time repetition goes on, 121 years up to this year; the
        // text shown before stays, else this year.
        const QString year = cmbBirthyear->currentText();
        const QSignalBlocker blocker(cmbBirthyear);
        cmbBirthyear->clear();
        const int thisYear = m_now.date().year();
        for (int y = thisYear - 120; y <= thisYear; ++y)
            cmbBirthyear->addItem(QString::number(y));
        cmbBirthyear->setCurrentText(year.isEmpty() ? QString::number(thisYear) : year);
        repetitionTermChanged();
    } else {
        // Turning repetition off hides every control of its group.
        cmbReminderDetail->setVisible(false);
        cbxBirthday->setVisible(false);
        cmbBirthyear->setVisible(false);
        for (QCheckBox* box : m_weekdays)
            box->setVisible(false);
    }
}

void TGetDateForm::repetitionTermChanged()
{
    const int term = cmbRepetitionTerm->currentIndex();
    const bool on = cbxWiederholung->isChecked();
    // Keeps one weekday checked before the weekday row can show.
    if (std::none_of(m_weekdays.begin(), m_weekdays.end(), [](QCheckBox* box) { return box->isChecked(); }))
        checkTodaysWeekday();
    {
        const QSignalBlocker blocker(cmbReminderDetail);
        cmbReminderDetail->clear();
        // Daily: entry 0 is custom weekdays and entry i means every i+1 days, up to 100. Weekly
        // entry i means every i+1 weeks, up to 52. Monthly and yearly share the months list up to
        // 36, which yearly hides.
        if (term == kDaily) {
            cmbReminderDetail->addItem(QStringLiteral("custom weekdays"));
            for (int n = 2; n <= 100; ++n)
                cmbReminderDetail->addItem(QStringLiteral("every %1 days").arg(n));
        } else if (term == kWeekly) {
            cmbReminderDetail->addItem(QStringLiteral("every week"));
            for (int n = 2; n <= 52; ++n)
                cmbReminderDetail->addItem(QStringLiteral("every %1 weeks").arg(n));
        } else {
            cmbReminderDetail->addItem(QStringLiteral("every month"));
            for (int n = 2; n <= 36; ++n)
                cmbReminderDetail->addItem(QStringLiteral("every %1 months").arg(n));
        }
        cmbReminderDetail->setCurrentIndex(0);
    }
    cmbReminderDetail->setVisible(on && term != kYearly);
    cbxBirthday->setVisible(on && term == kYearly);
    // Called directly because the blocker held back the index change.
    repetitionDetailChanged();
    birthdayChanged();
}

bool TGetDateForm::dailyWithCustomWeekdays() const
{
    // Index -1, with nothing chosen, counts as custom weekdays.
    return cbxWiederholung->isChecked() && cmbRepetitionTerm->currentIndex() == kDaily &&
           cmbReminderDetail->currentIndex() <= 0;
}

void TGetDateForm::repetitionDetailChanged()
{
    const bool visible = dailyWithCustomWeekdays();
    for (QCheckBox* box : m_weekdays)
        box->setVisible(visible);
}

void TGetDateForm::weekdayToggled(QCheckBox* box, bool checked)
{
    // At least one weekday stays checked.
    if (!checked && std::none_of(m_weekdays.begin(), m_weekdays.end(), [](QCheckBox* b) { return b->isChecked(); })) {
        const QSignalBlocker blocker(box);
        box->setChecked(true);
    }
}

void TGetDateForm::birthdayChanged()
{
    cmbBirthyear->setVisible(cbxWiederholung->isChecked() && cmbRepetitionTerm->currentIndex() == kYearly &&
                             cbxBirthday->isChecked());
}

void TGetDateForm::subjectChanged()
{
    const bool empty = edtBetreff->text().isEmpty();
    edtBetreff->setStyleSheet(empty ? QStringLiteral("QLineEdit { background: red; }")
                                    : QStringLiteral("QLineEdit { background: white; }"));
    xpbOkayDate->setEnabled(!empty);
}

void TGetDateForm::normalizeTimeBox()
{
    const bool today = cmbDatum->currentIndex() <= 0;
    const TTimeOfDay time =
        normalizeTimeText(cmbUhrzeit->currentText(), today ? std::optional<QTime>(m_now.time()) : std::nullopt);
    cmbUhrzeit->setCurrentText(twoDigits(time.hour) + u':' + twoDigits(time.minute));
}

void TGetDateForm::acceptDate()
{
    // Enter reaches here through the event filter, not the disabled button, so an empty subject is
    // checked here too.
    if (edtBetreff->text().isEmpty())
        return;
    done(QDialog::Accepted);
}

void TGetDateForm::cancelDate()
{
    // Set before done(), so the stored record gets the cancel subject.
    m_cancelled = true;
    hide();
    done(QDialog::Rejected);
}

void TGetDateForm::reject()
{
    // Escape handling and other rejects end as Cancel.
    cancelDate();
}

void TGetDateForm::done(int code)
{
    // Guarded so the controls are read once, by whichever ending comes first.
    if (!m_finished) {
        m_finished = true;
        m_result = storeDialogToRecord();
        // Only the subject is replaced; the other fields keep what was entered.
        if (m_cancelled)
            m_result.reminderSubject = QStringLiteral("*Cancel*");
    }
    QDialog::done(code);
}

void TGetDateForm::closeEvent(QCloseEvent* event)
{
    // Every way of closing but Cancel and Escape keeps what was entered.
    if (!m_finished)
        done(QDialog::Accepted);
    event->accept();
}

void TGetDateForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    edtBetreff->setFocus();
    // The first click in the subject selects all of it.
    m_selectAllOnClick = true;
}

bool TGetDateForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            cancelDate();
            return true;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Enter accepts, unless the subject is empty.
            acceptDate();
            return true;
        }
        // The date list is picked from, never typed into.
        if (watched == cmbDatum && !key->text().isEmpty() && key->text().at(0).isPrint())
            return true;
    } else if (event->type() == QEvent::FocusOut && watched == cmbUhrzeit->lineEdit()) {
        // Leaving the time box rewrites it normalized, e.g. "9.5" becomes "09:05".
        normalizeTimeBox();
    } else if (event->type() == QEvent::FocusIn && watched == edtBetreff) {
        m_selectAllOnClick = true;
    } else if (event->type() == QEvent::MouseButtonRelease && watched == edtBetreff && m_selectAllOnClick) {
        m_selectAllOnClick = false;
        edtBetreff->selectAll();
        // The release is swallowed, so the line edit does not place the cursor and drop the
        // selection.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TGetDateForm::mousePressEvent(QMouseEvent* event)
{
    // The background moves the window.
    if (event->button() == Qt::LeftButton && windowHandle() && windowHandle()->startSystemMove())
        return;
    // Any press the window manager does not take as a move gets the default handling.
    QDialog::mousePressEvent(event);
}
