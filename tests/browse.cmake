# The browse page: its model without a window, its grid and page headless
# on Qt's offscreen platform.
if(TARGET kavelo_viewer_model)
  kavelo_add_test(browse_model_tests
    SOURCES browse_model_tests.cpp
    LIBS kavelo_viewer_model
    LABELS threads)
endif()

if(TARGET kavelo_ui)
  find_package(Qt6 REQUIRED COMPONENTS Test)
  kavelo_add_test(browse_page_tests
    SOURCES browse_page_tests.cpp ui_qt_environment.cpp
    LIBS kavelo_ui Qt6::Test
    ENV QT_QPA_PLATFORM=offscreen
    LABELS threads)
  # The thumbnails once more at 150 % display scaling.
  add_test(NAME BrowsePageTest.ThumbnailPixelsAreWholeScreenPixelsAt150Percent
    COMMAND browse_page_tests --gtest_filter=BrowsePageTest.ThumbnailPixelsAreWholeScreenPixelsAtAnyScaling)
  set_tests_properties(BrowsePageTest.ThumbnailPixelsAreWholeScreenPixelsAt150Percent PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_SCALE_FACTOR=1.5")

  # Readers on other threads while the window changes what they read.
  kavelo_add_test(ui_threads_tests
    SOURCES ui_threads_tests.cpp ui_qt_environment.cpp
    LIBS kavelo_ui Qt6::Test
    ENV QT_QPA_PLATFORM=offscreen
    LABELS threads)
endif()

# The browse page's comparison: what it decides without a window, and the
# page, its badges and the picture page's blink headless.
if(TARGET kavelo_viewer_model)
  kavelo_add_test(window_comparison_tests
    SOURCES window_comparison_tests.cpp
    LIBS kavelo_viewer_model
    LABELS threads)
endif()
if(TARGET kavelo_ui)
  kavelo_add_test(ui_compare_tests
    SOURCES ui_compare_tests.cpp ui_qt_environment.cpp
    LIBS kavelo_ui Qt6::Test
    ENV QT_QPA_PLATFORM=offscreen
    LABELS threads)
endif()
