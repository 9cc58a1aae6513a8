// The widget tests' entry: one QApplication with the program's look for every test.

#include "ui/look.h"
#include "modal_driver.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    QApplication application(argc, argv);
    tolvik::ui::applyLook(application);
    testing::UnitTest::GetInstance()->listeners().Append(new tolvik::test::ModalWatchersEndWithTheirTest);
    return RUN_ALL_TESTS();
}
