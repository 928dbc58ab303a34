# Archive reads from several threads at once against serial reads.
kavelo_add_test(concurrent_read_tests
  SOURCES concurrent_read_tests.cpp
  LIBS kavelo_archive
  LABELS threads)
