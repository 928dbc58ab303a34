# Comparing installations: fingerprints, snapshots, kavelo-cli snapshot and
# compare in every output format, the filter's status field on the exports,
# and the HTML report.
find_package(nlohmann_json 3 REQUIRED)
kavelo_add_test(compare_tests
  SOURCES compare_tests.cpp
  LIBS kavelo_compare kavelo_cli_commands nlohmann_json::nlohmann_json xxHash::xxhash)
