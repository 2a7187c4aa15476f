#pragma once

#include <QRandomGenerator>
#include <QString>
#include <QtGlobal>

// The seed for a test's random generator: FV_TEST_SEED when it is set, else a
// fresh one per process, so each run covers new ground. It is printed at every
// use, beside the test function that uses it, so a failing run can be repeated.
inline quint32 testSeed()
{
    static const quint32 seed = []() {
        bool ok = false;
        const quint32 given = qEnvironmentVariable("FV_TEST_SEED").trimmed().toUInt(&ok);
        return ok ? given : QRandomGenerator::global()->generate();
    }();
    qInfo("random seed: %u (set FV_TEST_SEED=%u to repeat)", seed, seed);
    return seed;
}
