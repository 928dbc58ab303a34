# The animation page and the save dialog, headless on Qt's offscreen platform.
if(TARGET kavelo_ui AND TARGET kavelo_cli_commands)
  find_package(Qt6 REQUIRED COMPONENTS Test)

  kavelo_add_test(ui_anim_tests
    SOURCES ui_anim_page_tests.cpp ui_save_tests.cpp ui_qt_environment.cpp
    LIBS kavelo_ui kavelo_cli_commands Qt6::Test
    ENV QT_QPA_PLATFORM=offscreen)
endif()
