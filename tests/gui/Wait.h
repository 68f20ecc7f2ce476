#pragma once
// Waiting for the window to reach a state, with the result reported to GoogleTest.
//
// QtTest's QTRY_* macros report a timeout to QtTest's own log, which nothing reads when GoogleTest
// runs the tests, and return quietly: a test that never saw its state passed. These wait the same
// way (processing events, 5 s unless a timeout in milliseconds is given) and fail the test, which
// stops there as an ASSERT does.

#include <QTest>
#include <gtest/gtest.h>

#define WAIT_TRUE_FOR(condition, ms)                                                                         \
    ASSERT_TRUE(QTest::qWaitFor([&] { return static_cast<bool>(condition); }, ms))                           \
        << "never became true: " #condition
#define WAIT_TRUE(condition) WAIT_TRUE_FOR(condition, 5000)

#define WAIT_EQ_FOR(actual, expected, ms)                                                                    \
    do {                                                                                                     \
        static_cast<void>(QTest::qWaitFor([&] { return (actual) == (expected); }, ms));                      \
        ASSERT_EQ(actual, expected);                                                                         \
    } while (false)
#define WAIT_EQ(actual, expected) WAIT_EQ_FOR(actual, expected, 5000)
