// Unsaved changes of the appointment list applied to the list another window saved.

#include "ReminderFixtures.h"
#include "reminder/ReminderMerge.h"

#include <QTest>

namespace {

// An appointment of January 2030 at 8:00, the list's dates told by the day.
TReminderDataRecord at(const char* subject, int day)
{
    return appointment(QStringLiteral("2030-01-%1 08:00 subject:%2").arg(day, 2, 10, QLatin1Char('0')).arg(subject));
}

}  // namespace

Q_DECLARE_METATYPE(TReminderChanges)

class ReminderMergeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void merge_data()
    {
        QTest::addColumn<TReminderChanges>("changes");
        QTest::addColumn<QStringList>("merged");
        QTest::addColumn<QStringList>("keptAsNew");
        QTest::newRow("new one goes to its date") << TReminderChanges{{std::nullopt, at("new", 2)}}
                                                  << QStringList{"a", "new", "theirs", "c"} << QStringList{};
        QTest::newRow("deleted one found") << TReminderChanges{{at("a", 1), std::nullopt}}
                                           << QStringList{"theirs", "c"} << QStringList{};
        QTest::newRow("deleted one gone already") << TReminderChanges{{at("b", 2), std::nullopt}}
                                                  << QStringList{"a", "theirs", "c"} << QStringList{};
        QTest::newRow("edit of one still there") << TReminderChanges{{at("c", 5), at("c_moved", 1)}}
                                                 << QStringList{"c_moved", "a", "theirs"} << QStringList{};
        QTest::newRow("edit of one changed there")
            << TReminderChanges{{at("b", 2), at("b_edited", 2)}} << QStringList{"a", "b_edited", "theirs", "c"}
            << QStringList{"b_edited"};
        QTest::newRow("in order: new, then deleted") << TReminderChanges{{std::nullopt, at("x", 6)}, {at("x", 6), std::nullopt}}
                                                     << QStringList{"a", "theirs", "c"} << QStringList{};
    }

    void merge()
    {
        QFETCH(TReminderChanges, changes);
        QFETCH(QStringList, merged);
        QFETCH(QStringList, keptAsNew);
        // Another window changed b on day 2 into "theirs" on day 3.
        const ReminderRecords theirs{at("a", 1), at("theirs", 3), at("c", 5)};
        const TReminderMergeResult result = mergeReminderChanges(theirs, {}, changes);
        QCOMPARE(subjectsOf(result.records), merged);
        QCOMPARE(subjectsOf(result.keptAsNew), keptAsNew);
    }

    // Changing a record the user changed before continues that change; a new
    // record deleted again leaves nothing to apply.
    void laterChangesContinueEarlierOnes()
    {
        TReminderChanges changes;
        noteReminderChange(changes, {at("a", 1), at("a2", 1)});
        noteReminderChange(changes, {at("a2", 1), at("a3", 4)});
        QCOMPARE(changes.size(), size_t(1));
        QCOMPARE(changes[0].before->reminderSubject.toString(), QStringLiteral("a"));
        QCOMPARE(changes[0].after->reminderSubject.toString(), QStringLiteral("a3"));
        noteReminderChange(changes, {std::nullopt, at("n", 2)});
        noteReminderChange(changes, {at("n", 2), std::nullopt});
        QCOMPARE(changes.size(), size_t(1));
    }

    // Alarm states are never in the file: those this window holds carry over.
    void alarmStatesCarryOver()
    {
        TReminderDataRecord warned = at("a", 1);
        warned.reminderHasBeenReminded = TReminderState::WARNED;
        const TReminderMergeResult result = mergeReminderChanges({at("a", 1), at("b", 2)}, {warned}, {});
        QCOMPARE(result.records[0].reminderHasBeenReminded, TReminderState::WARNED);
        QCOMPARE(result.records[1].reminderHasBeenReminded, TReminderState::NOTALARMED);
    }
};

QTEST_APPLESS_MAIN(ReminderMergeTest)
#include "ReminderMergeTest.moc"
