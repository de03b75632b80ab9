#pragma once
// The main() of a test executable: QTEST_MAIN's, with the program's own
// application class, so that events and signals make actions as they do in
// the program. With TAVRELO_X_SCREEN set, on a private X server with a
// window manager of its own (privatedisplay.h), or skipped saying why.

#include "platform/actions.h"
#include "privatedisplay.h"

#include <QTest>

#define TAV_TEST_MAIN(TestObject)                                                                                     \
    int main(int argc, char* argv[])                                                                                  \
    {                                                                                                                 \
        tav::test::PrivateDisplay display;                                                                            \
        tav::Application app(argc, argv);                                                                             \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                                      \
        if (!display.why().isEmpty()) {                                                                               \
            tav::test::DisplayMissing missing(display.why());                                                         \
            return QTest::qExec(&missing, 1, argv);                                                                   \
        }                                                                                                             \
        TestObject tc;                                                                                                \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                    \
        return QTest::qExec(&tc, argc, argv);                                                                         \
    }
