// A Qt Test main() that runs the test object on the program's own application
// object instead of a plain QApplication.
#pragma once

#include "app/application.h"

#include <QTest>

#define KORVALIN_APP_TEST_MAIN(TestObject)                                                                             \
    int main(int argc, char** argv)                                                                                    \
    {                                                                                                                  \
        korvalin::Application app(argc, argv);                                                                         \
        TestObject test;                                                                                               \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&test, argc, argv);                                                                        \
    }
