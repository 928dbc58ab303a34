# The page models, without a window.
if(TARGET kavelo_viewer_model)
  kavelo_add_test(viewer_model_tests
    SOURCES viewer_model_tests.cpp
    LIBS kavelo_viewer_model
    LABELS threads)
endif()
