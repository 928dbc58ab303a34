# Widget tests run headless on Qt's offscreen platform.
if(TARGET kavelo_widgets)
  find_package(Qt6 REQUIRED COMPONENTS Test)

  kavelo_add_test(widget_tests
    SOURCES ui_picture_view_tests.cpp ui_number_spin_tests.cpp ui_qt_environment.cpp
    LIBS kavelo_widgets Qt6::Test
    ENV QT_QPA_PLATFORM=offscreen)
  # The zoom steps and the checkerboard once more at 150 % display scaling.
  add_test(NAME PictureViewTest.ZoomStepsAreWholeScreenPixelsAt150Percent
    COMMAND widget_tests --gtest_filter=PictureViewTest.ZoomStepsAreWholeScreenPixelsAtAnyScaling)
  set_tests_properties(PictureViewTest.ZoomStepsAreWholeScreenPixelsAt150Percent PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_SCALE_FACTOR=1.5")
endif()

if(TARGET kavelo_ui)
  kavelo_add_test(ui_tests
    SOURCES ui_settings_tests.cpp ui_picture_tests.cpp ui_sheet_tests.cpp ui_qt_environment.cpp
    LIBS kavelo_ui Qt6::Test
    ENV QT_QPA_PLATFORM=offscreen)
endif()

# The window in each language (with OpenCC's check of the Chinese screens
# where opencc is installed).
if(TARGET kavelo_ui)
  find_package(Qt6 REQUIRED COMPONENTS LinguistTools)
  kavelo_add_test(ui_language_tests
    SOURCES ui_language_tests.cpp ui_qt_environment.cpp
    LIBS kavelo_ui Qt6::Test
    ENV QT_QPA_PLATFORM=offscreen)
  target_compile_definitions(ui_language_tests PRIVATE
    KAVELO_LUPDATE="$<TARGET_FILE:Qt6::lupdate>"
    KAVELO_UI_SOURCE_DIR="${PROJECT_SOURCE_DIR}/ui"
    KAVELO_TS_FOLDER="${PROJECT_SOURCE_DIR}/ui/i18n")
endif()

# The window's command line: a value or option it does not know prints the
# usage and ends with status 2, before any display is opened; Qt's own
# options are taken first.
if(TARGET kavelo AND WIN32)
  kavelo_add_test(WindowCommandLineAndVersion
    NOT_BUILT_BECAUSE "these checks run the window from a POSIX shell; the Windows window runs in its smoke test")
elseif(TARGET kavelo)
  foreach(arguments IN ITEMS "--bogus" "--zoom 17" "--picture 1 --animation 2" "-platform offscreen --page maps")
    string(MAKE_C_IDENTIFIER "${arguments}" label)
    add_test(NAME WindowCommandLineRefuses${label}
      COMMAND sh -c "\"$1\" ${arguments} --lang en 2>\"$2\"; status=$?; test $status -eq 2 && grep -q '^usage: kavelo' \"$2\""
              sh $<TARGET_FILE:kavelo> ${CMAKE_CURRENT_BINARY_DIR}/usage${label}.txt)
  endforeach()
  foreach(form IN ITEMS "zh-Hans|未知选项|用法" "zh-Hant|未知選項|用法")
    string(REPLACE "|" ";" form "${form}")
    list(GET form 0 code)
    list(GET form 1 unknown)
    list(GET form 2 usage)
    add_test(NAME WindowCommandLineRefusesIn${code}
      COMMAND sh -c "\"$1\" --bogus --lang ${code} 2>\"$2\"; status=$?; test $status -eq 2 && grep -q '^kavelo: ${unknown} --bogus' \"$2\" && grep -q '^${usage}: kavelo' \"$2\""
              sh $<TARGET_FILE:kavelo> ${CMAKE_CURRENT_BINARY_DIR}/usage-${code}.txt)
  endforeach()
endif()

# One version everywhere: both programs print the project's own.
if(TARGET kavelo AND NOT WIN32)
  add_test(NAME BothProgramsPrintTheProjectVersion
    COMMAND sh -c "test \"$(\"$1\" --version)\" = \"kavelo $3\" && test \"$(\"$2\" --version)\" = \"$3\""
            sh $<TARGET_FILE:kavelo> $<TARGET_FILE:kavelo-cli> ${PROJECT_VERSION})
endif()

# Edited pictures put back from the window, into copies of the sample.
if(TARGET kavelo_ui)
  kavelo_add_test(ui_import_tests
    SOURCES ui_import_tests.cpp ui_qt_environment.cpp
    LIBS kavelo_ui Qt6::Test
    ENV QT_QPA_PLATFORM=offscreen
    LABELS threads)
endif()
