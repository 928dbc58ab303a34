# Palette files, the hidden palette and the animation reader.
kavelo_add_test(palette_animation_tests
  SOURCES palette_tests.cpp animation_tests.cpp
  LIBS kavelo_archive)
