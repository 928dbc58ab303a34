# Batch export on several threads, and the fast paths of the decoder and the
# LZW encoder against plain implementations of the same rules.
kavelo_add_test(jobs_tests
  SOURCES jobs_tests.cpp
  LIBS kavelo_cli_commands)
