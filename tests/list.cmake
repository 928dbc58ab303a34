# The filter language, the listing and the filtered exports.
kavelo_add_test(filter_tests
  SOURCES filter_tests.cpp
  LIBS kavelo_archive)

kavelo_add_test(list_tests
  SOURCES list_tests.cpp
  LIBS kavelo_cli_commands
  LABELS threads)
