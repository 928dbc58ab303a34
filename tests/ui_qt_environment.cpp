// The one QApplication of a widget test program, made when the tests start
// (not when they are only listed).
#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "kavelo-tests";
        static char* argv[] = {name, nullptr};
        app_ = new QApplication(argc, argv);
        // The window's memory goes to a folder of this test program, never
        // to the user's settings.
        settings_ = new QTemporaryDir;
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings_->path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings_->path());
    }
    void TearDown() override {
        delete app_;
        app_ = nullptr;
        delete settings_;
        settings_ = nullptr;
    }

private:
    QApplication* app_ = nullptr;
    QTemporaryDir* settings_ = nullptr;
};

[[maybe_unused]] ::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace
