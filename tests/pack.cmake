# Putting pictures back: the run-length encoder against the decoder, the
# PNG and BMP reader and the colour check (files made by the export
# writers and by libpng), and the import's safe writing, interruptions,
# backups, restore and the command line.
find_package(PNG REQUIRED)
find_package(CLI11 REQUIRED)
kavelo_add_test(pack_tests
  SOURCES run_encoder_tests.cpp image_import_tests.cpp
  LIBS kavelo_pack kavelo_export PNG::PNG)

kavelo_add_test(import_tests
  SOURCES import_tests.cpp
  LIBS kavelo_pack kavelo_export kavelo_cli_commands CLI11::CLI11)
