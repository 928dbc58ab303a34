# The export writers and batch loops, checked by independent readers.
kavelo_add_test(export_tests
  SOURCES bmp_tests.cpp gif_tests.cpp batch_tests.cpp
  LIBS kavelo_export gif)

kavelo_add_test(cli_export_tests
  SOURCES cli_export_tests.cpp
  LIBS kavelo_cli_commands gif)
