// Test main of the widget library: one QApplication for all tests, headless,
// with a Window colour of rgb(102, 102, 102) so the sidebar colours are known.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPalette>

int main(int argc, char** argv) {
    // ctest sets the platform; a direct run (or test listing) gets the same.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::Window, QColor(102, 102, 102));
    QApplication::setPalette(palette);
    return RUN_ALL_TESTS();
}
