# Work on several threads and the fast paths, one file per layer: the
# decoder and the archive reads, the LZW encoder and the batch loops, and
# the command line's --jobs, each against a plain or single-thread version.
find_package(CLI11 REQUIRED)
kavelo_add_test(archive_fast_path_tests
  SOURCES archive_fast_path_tests.cpp
  LIBS kavelo_archive
  LABELS threads)

kavelo_add_test(export_jobs_tests
  SOURCES export_jobs_tests.cpp
  LIBS kavelo_export
  LABELS threads)

kavelo_add_test(cli_jobs_tests
  SOURCES cli_jobs_tests.cpp
  LIBS kavelo_cli_commands CLI11::CLI11
  LABELS threads)
