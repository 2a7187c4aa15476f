/*
 * Exercises switchPageDesign and two of its steps, bringAllTextFieldsInTheRightSequence and
 * checkIfEnoughEmptyFieldsAndDeleteThem, on pages built in memory. pageWith lays out a page the
 * way the loader would and tags each field with its number as origin, so after a switch the
 * origins show where every field and its text ended up. A scripted talk supplies the answers to
 * any question and records the questions and errors it was given, and the tests compare those
 * records. The swaps each call reports are replayed on a plain list to prove they reproduce the
 * final field order.
 */
#include "PageDesignNames.h"
#include "ScriptedTalk.h"
#include "pages/PageDesignCommand.h"
#include "pages/PageDesigns.h"

#include <QTest>

namespace {

// A page as the loader leaves it: the design's fields shown at their places,
// the listed ones holding text. Each field's origin is its number.
TDesignCommandPage pageWith(int design, const QList<int>& filled, int freeformShown = 0)
{
    TDesignCommandPage page;
    page.design = design;
    // Freeform designs have no layout to read positions from, so the fields go on one row at x =
    // 100, 200, 300 and so on, which makes their reading order match their numbers.
    if (design == kPageDesignFreeform) {
        // Freeform fields side by side, in reading order.
        for (int k = 1; k <= freeformShown; ++k)
            page.fields.append({true, !filled.contains(k), QPoint(100 * k, 100), k});
        return page;
    }
    // Positions come from the real layout at a 969 x 728 client area, so the reading order is the
    // one switchPageDesign will see; a field is empty exactly when its number is missing from
    // filled.
    const TPageDesignLayout layout = layoutPageDesign(QSize(969, 728), design);
    for (int k = 1; k <= layout.fields.size(); ++k)
        page.fields.append({true, !filled.contains(k), layout.fields[k - 1].field.topLeft(), k});
    return page;
}

// Lists the origins of the shown fields in page order; a field added by the switch has origin 0
// and appears here as 0.
QList<int> shownOrigins(const TDesignCommandPage& page)
{
    QList<int> origins;
    for (const TDesignCommandField& field : page.fields) {
        if (field.shown)
            origins.append(field.origin);
    }
    return origins;
}

// Like shownOrigins but includes hidden fields, which keep both their text and their place in the
// list.
QList<int> allOrigins(const TDesignCommandPage& page)
{
    QList<int> origins;
    for (const TDesignCommandField& field : page.fields)
        origins.append(field.origin);
    return origins;
}

}  // namespace

class PageDesignCommandTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row starts from design from with the listed fields filled, switches to design to and
    // answers the fewer-fields question with answers; emptied and shown give the expected field
    // numbers and the shown origins afterwards.
    void switchesDesign_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<QList<int>>("filled");
        QTest::addColumn<int>("freeformShown");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("answers");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<QList<int>>("emptied");
        QTest::addColumn<QList<int>>("shown");  // origins of the shown fields afterwards, by number

        const int applied = int(TDesignSwitchOutcome::Applied);
        const int declined = int(TDesignSwitchOutcome::Declined);
        // Design 11 with fields 1 and 2 filled already fits the two shown fields of design 4, so
        // there is no question and no emptied field.
        QTest::newRow("surplus fields empty: nothing asked, nothing moved")
            << 11 << QList<int>{1, 2} << 0 << 4 << "" << applied << false << QList<int>{} << QList<int>{1, 2};
        // With 1 and 4 filled, emptying fields 2 and 3 lets field 4 move up to second place, so
        // the switch succeeds without asking.
        QTest::newRow("filled fields fit once the empty ones go")
            << 11 << QList<int>{1, 4} << 0 << 4 << "" << applied << false << QList<int>{2, 3} << QList<int>{1, 4};
        // Three filled fields cannot fit one field, so the question is asked, and "no" declines
        // and leaves all three shown.
        QTest::newRow("three filled to one field, no") << 5 << QList<int>{1, 2, 3} << 0 << 2 << "no" << declined
                                                       << true << QList<int>{} << QList<int>{1, 2, 3};
        QTest::newRow("three filled to one field, yes")
            << 5 << QList<int>{1, 2, 3} << 0 << 2 << "yes" << applied << true << QList<int>{} << QList<int>{1};
        // A question whose box fails counts as declined, not as a yes, and the page stays as it
        // was.
        QTest::newRow("a box that fails keeps the page")
            << 5 << QList<int>{1, 2, 3} << 0 << 2 << "failed" << declined << true << QList<int>{} << QList<int>{1, 2, 3};
        // Going from design 4 to 6 keeps fields 1 and 2 and adds a third shown field with origin 0
        // and no text.
        QTest::newRow("more fields: new ones come empty")
            << 4 << QList<int>{1, 2} << 0 << 6 << "" << applied << false << QList<int>{} << QList<int>{1, 2, 0};
        // Field 3 stands top right: once field 1 is gone it is read before field 2.
        QTest::newRow("kept fields follow the reading order")
            << 8 << QList<int>{2, 3} << 0 << 4 << "" << applied << false << QList<int>{1} << QList<int>{3, 2};
        // For freeform the count that matters is the three shown fields; answering yes keeps the
        // first two.
        QTest::newRow("freeform counts its shown fields")
            << kPageDesignFreeform << QList<int>{1, 2, 3} << 3 << 4 << "yes" << applied << true << QList<int>{}
            << QList<int>{1, 2};
        // Freeform fields 1 and 3 are filled, and emptying 2 leaves two, which fit design 4, so
        // nothing is asked.
        QTest::newRow("freeform with room after tidying")
            << kPageDesignFreeform << QList<int>{1, 3} << 3 << 4 << "" << applied << false << QList<int>{2}
            << QList<int>{1, 3};
        // Switching to the design already in use reports Unchanged and touches nothing.
        QTest::newRow("same design") << 7 << QList<int>{1, 2, 3} << 0 << 7 << "" << int(TDesignSwitchOutcome::Unchanged)
                                     << false << QList<int>{} << QList<int>{1, 2, 3};
    }
    void switchesDesign()
    {
        QFETCH(int, from);
        QFETCH(QList<int>, filled);
        QFETCH(int, freeformShown);
        QFETCH(int, to);
        QFETCH(QString, answers);
        QFETCH(int, outcome);
        QFETCH(bool, asked);
        QFETCH(QList<int>, emptied);
        QFETCH(QList<int>, shown);

        TDesignCommandPage page = pageWith(from, filled, freeformShown);
        // Fields at positions past this count were created by the switch and start without
        // content.
        const int fieldsBefore = page.fields.size();
        // Answers are parsed from the row's text; an empty text gives no answers, which suits the
        // rows that expect no question.
        TScriptedTalk talk(TScriptedTalk::parseAnswers(answers));
        const TDesignSwitchResult result = switchPageDesign(page, to, talk);

        QCOMPARE(int(result.outcome), outcome);
        QCOMPARE(talk.texts(TScriptedTalk::TKind::Question),
                 asked ? QStringList{fewerFieldsQuestion()} : QStringList{});
        QVERIFY(talk.texts(TScriptedTalk::TKind::Error).isEmpty());
        QCOMPARE(result.emptiedFields, emptied);
        QCOMPARE(shownOrigins(page), shown);
        // The page's design changes only when the outcome is Applied; declined and unchanged
        // switches keep the old one.
        QCOMPARE(page.design, outcome == int(TDesignSwitchOutcome::Applied) ? to : from);

        // No text is lost on the way: whatever a field held travels with it.
        for (const TDesignCommandField& field : page.fields) {
            // Origin 0 marks a field created by the switch, which had no text to keep.
            if (field.origin > 0)
                QCOMPARE(field.empty, !filled.contains(field.origin));
        }
        // The swaps, replayed on the page's controls, put every content where the record has it.
        QList<int> replayed;
        // Control k starts holding origin k, and created ones hold 0; each swap names two 1-based
        // positions. The replayed list must equal the page's origins, so the record alone is
        // enough to move the real controls.
        for (int k = 1; k <= page.fields.size(); ++k)
            replayed.append(k <= fieldsBefore ? k : 0);  // fields created by the switch hold nothing
        for (const TFieldSwap& swap : result.swaps)
            replayed.swapItemsAt(swap.first - 1, swap.second - 1);
        QCOMPARE(replayed, allOrigins(page));
    }

    void noDesignLeavesThePageAlone()
    {
        TDesignCommandPage page = pageWith(11, {1, 4});
        const TDesignCommandPage before = page;
        // No answers are scripted, since no question should be asked.
        TScriptedTalk talk;
        const TDesignSwitchResult result = switchPageDesign(page, kPageDesignUndefined, talk);
        QCOMPARE(int(result.outcome), int(TDesignSwitchOutcome::Unsupported));
        // The error text names the undefined design, and it is the only error.
        QCOMPARE(talk.texts(TScriptedTalk::TKind::Error),
                 QStringList{QStringLiteral("Currently not supported: Error! DESIGN_UNDEFINED")});
        QVERIFY(talk.texts(TScriptedTalk::TKind::Question).isEmpty());
        QVERIFY(result.emptiedFields.isEmpty() && result.swaps.isEmpty());
        QCOMPARE(allOrigins(page), allOrigins(before));
        QCOMPARE(shownOrigins(page), shownOrigins(before));
        QCOMPARE(page.design, 11);
    }

    void hiddenSurplusFieldsKeepTheirText()
    {
        // Design 25 has nine fields; fields 1, 5 and 9 are filled and the page is switched to
        // two-field design 4 with a yes.
        TDesignCommandPage page = pageWith(25, {1, 5, 9});
        TScriptedTalk talk({TAnswer::Yes});
        switchPageDesign(page, 4, talk);
        // All nine fields stay in the list even though only two are shown.
        QCOMPARE(page.fields.size(), 9);
        QCOMPARE(shownOrigins(page), (QList<int>{1, 2}));
        // Hidden, not emptied: the text goes only when the category is saved.
        QVERIFY(!page.fields[4].shown && !page.fields[4].empty);
        QVERIFY(!page.fields[8].shown && !page.fields[8].empty);
    }

    void renumbersByReadingOrder()
    {
        // Shown fields 2 and 4 with a hidden field between them; field 4 lies above field 2.
        TDesignCommandPage page;
        page.design = kPageDesignFreeform;
        page.fields = {{false, true, QPoint(0, 0), 1},
                       {true, false, QPoint(10, 300), 2},
                       {false, true, QPoint(0, 0), 3},
                       {true, false, QPoint(500, 20), 4}};
        TScriptedTalk talk;
        QList<TFieldSwap> swaps;
        bringAllTextFieldsInTheRightSequence(page, talk, swaps);
        // Field 4 lies at y = 20, above field 2 at y = 300, so it is read first; hidden fields 1
        // and 3 follow the shown ones.
        QCOMPARE(shownOrigins(page), (QList<int>{4, 2}));
        QCOMPARE(allOrigins(page), (QList<int>{4, 2, 3, 1}));
        // Replaying on [1, 2, 3, 4]: {1, 2} gives [2, 1, 3, 4], {2, 4} gives [2, 4, 3, 1], and {1,
        // 2} gives [4, 2, 3, 1], the order checked above.
        QCOMPARE(swaps, (QList<TFieldSwap>{{1, 2}, {2, 4}, {1, 2}}));
        // Renumbering by itself shows no box.
        QVERIFY(talk.boxes().isEmpty());
    }

    void refusesToRenumberFieldsOffThePage()
    {
        TDesignCommandPage page;
        page.design = kPageDesignFreeform;
        // Field 1 lies at a negative position, left of and above the page.
        page.fields = {{true, false, QPoint(-20, -5), 1}, {true, false, QPoint(0, 0), 2}};
        TScriptedTalk talk;
        QList<TFieldSwap> swaps;
        bringAllTextFieldsInTheRightSequence(page, talk, swaps);
        // Exactly one error is reported, and neither the swaps nor the field order change.
        QCOMPARE(talk.texts(TScriptedTalk::TKind::Error).size(), 1);
        QVERIFY(swaps.isEmpty());
        QCOMPARE(allOrigins(page), (QList<int>{1, 2}));
    }

    void tooManyFilledFieldsChangeNothing()
    {
        // Design 23 gives six fields here; fields 1, 3 and 6 are filled.
        TDesignCommandPage page = pageWith(23, {1, 3, 6});
        TScriptedTalk talk;
        TDesignSwitchResult result;
        // Three filled fields cannot fit two, so the call returns false and leaves both the page
        // and result untouched.
        QVERIFY(!checkIfEnoughEmptyFieldsAndDeleteThem(page, 2, talk, result));
        QCOMPARE(shownOrigins(page), (QList<int>{1, 2, 3, 4, 5, 6}));
        QVERIFY(result.emptiedFields.isEmpty() && result.swaps.isEmpty());
        // The same result is reused; the failed call added nothing to it. With room for three,
        // fields 2, 4 and 5 are emptied and are no longer shown.
        QVERIFY(checkIfEnoughEmptyFieldsAndDeleteThem(page, 3, talk, result));
        QCOMPARE(shownOrigins(page), (QList<int>{1, 3, 6}));
        QCOMPARE(result.emptiedFields, (QList<int>{2, 4, 5}));
    }
};

QTEST_GUILESS_MAIN(PageDesignCommandTest)
#include "PageDesignCommandTest.moc"
