#pragma once

#include <QRandomGenerator>
#include <QString>
#include <QtGlobal>

#include <optional>

// The seed for a test's random generator: FV_TEST_SEED when it is set; else
// the test's usual seed, so the suite repeats the same run every time; else a
// fresh one per process. It is printed at every use, beside the test function
// that uses it, so a failing run can be repeated and other seeds tried.
inline quint32 testSeed(std::optional<quint32> usual = std::nullopt)
{
    static const quint32 fresh = QRandomGenerator::global()->generate();
    bool given = false;
    const quint32 fromEnvironment = qEnvironmentVariable("FV_TEST_SEED").trimmed().toUInt(&given);
    const quint32 seed = given ? fromEnvironment : usual.value_or(fresh);
    qInfo("random seed: %u (set FV_TEST_SEED=%u to repeat)", seed, seed);
    return seed;
}
