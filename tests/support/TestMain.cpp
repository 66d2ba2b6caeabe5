// One main for every test program: widgets run headless under one QApplication.
#include <gtest/gtest.h>
#include <platform/db/LocalTimeZone.h>

#include <QApplication>

int main(int argc, char** argv)
{
    platform::readLocalTimeZoneOnce(); // as qc-host does
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
