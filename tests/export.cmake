# The export writers and batch loops, checked by independent readers.
# PNG files are read back by libpng, Qt's image reader and an APNG frame
# reader of our own; sheets' JSON by nlohmann-json.
find_package(GIF)
find_package(PNG)
find_package(ZLIB REQUIRED)
# The cross build for Windows has no giflib or libpng.
set(kavelo_readers_missing "")
if(NOT TARGET GIF::GIF OR NOT TARGET PNG::PNG)
  set(kavelo_readers_missing "giflib and libpng, which read its files back, are not there for this platform")
endif()
find_package(Qt6 REQUIRED COMPONENTS Gui)
find_package(nlohmann_json 3 REQUIRED)
find_package(CLI11 REQUIRED)
kavelo_add_test(export_tests
  SOURCES bmp_tests.cpp gif_tests.cpp batch_tests.cpp png_tests.cpp
  LIBS kavelo_export GIF::GIF PNG::PNG ZLIB::ZLIB Qt6::Gui nlohmann_json::nlohmann_json
  ENV QT_QPA_PLATFORM=offscreen
  NOT_BUILT_BECAUSE "${kavelo_readers_missing}")

kavelo_add_test(cli_export_tests
  SOURCES cli_export_tests.cpp
  LIBS kavelo_cli_commands CLI11::CLI11 GIF::GIF PNG::PNG ZLIB::ZLIB Qt6::Gui nlohmann_json::nlohmann_json
  ENV QT_QPA_PLATFORM=offscreen
  NOT_BUILT_BECAUSE "${kavelo_readers_missing}")
