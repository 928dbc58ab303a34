# The export writers and batch loops, checked by independent readers.
# PNG files are read back by libpng, Qt's image reader and an APNG frame
# reader of our own; sheets' JSON by nlohmann-json.
find_package(GIF REQUIRED)
find_package(PNG REQUIRED)
find_package(ZLIB REQUIRED)
find_package(Qt6 REQUIRED COMPONENTS Gui)
find_package(nlohmann_json 3 REQUIRED)
kavelo_add_test(export_tests
  SOURCES bmp_tests.cpp gif_tests.cpp batch_tests.cpp png_tests.cpp
  LIBS kavelo_export GIF::GIF PNG::PNG ZLIB::ZLIB Qt6::Gui nlohmann_json::nlohmann_json
  ENV QT_QPA_PLATFORM=offscreen)

kavelo_add_test(cli_export_tests
  SOURCES cli_export_tests.cpp
  LIBS kavelo_cli_commands GIF::GIF PNG::PNG ZLIB::ZLIB Qt6::Gui nlohmann_json::nlohmann_json
  ENV QT_QPA_PLATFORM=offscreen)
