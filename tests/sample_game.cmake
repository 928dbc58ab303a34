kavelo_add_test(sample_game_tests
  SOURCES sample_game_tests.cpp
  LIBS kavelo_archive)
