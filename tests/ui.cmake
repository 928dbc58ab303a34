# Widget tests run headless on Qt's offscreen platform.
if(TARGET kavelo_platform)
  find_package(Qt6 REQUIRED COMPONENTS Test)

  kavelo_add_test(platform_tests
    SOURCES platform_tests.cpp ui_picture_view_tests.cpp ui_qt_environment.cpp
    LIBS kavelo_platform Qt6::Test
    ENV QT_QPA_PLATFORM=offscreen)
endif()

if(TARGET kavelo_ui)
  kavelo_add_test(ui_tests
    SOURCES ui_settings_tests.cpp ui_picture_tests.cpp ui_sheet_tests.cpp ui_qt_environment.cpp
    LIBS kavelo_ui Qt6::Test
    ENV QT_QPA_PLATFORM=offscreen)
endif()
