# Keys, wheel, playback control, remembering and dropping, headless on Qt's
# offscreen platform; the window's memory goes to a folder of the test
# program's own.
if(TARGET kavelo_ui)
  find_package(Qt6 REQUIRED COMPONENTS Test)

  kavelo_add_test(ui_browsing_tests
    SOURCES ui_browsing_tests.cpp ui_qt_environment.cpp
    LIBS kavelo_ui Qt6::Test
    ENV QT_QPA_PLATFORM=offscreen)
endif()

# Ended by SIGTERM (a desktop logout), the window still writes what it
# remembers and the settings file, here in the user's configuration folder
# since the current folder holds none.
if(TARGET kavelo AND WIN32)
  kavelo_add_test(WindowEndedBySigtermWritesItsSettings
    NOT_BUILT_BECAUSE "Windows has no SIGTERM")
elseif(TARGET kavelo)
  add_test(NAME WindowEndedBySigtermWritesItsSettings
    COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/window_sigterm_test.sh $<TARGET_FILE:kavelo>)
endif()
