# The archive file class of each platform, UTF-8 paths (Chinese, spaces)
# through the settings, the hints, `info` and the exports, the settings'
# place and the writable-folder check.
kavelo_add_test(archive_file_tests
  SOURCES archive_file_tests.cpp
  LIBS kavelo_archive
  LABELS threads)

kavelo_add_test(native_paths_tests
  SOURCES native_paths_tests.cpp
  LIBS kavelo_cli_commands)
