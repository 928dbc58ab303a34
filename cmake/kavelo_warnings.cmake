# Compiler warnings. Every build warns with -Wall -Wextra. The ci preset
# turns on KAVELO_STRICT_WARNINGS and makes every warning an error
# (CMAKE_COMPILE_WARNING_AS_ERROR); CI builds with it.
option(KAVELO_STRICT_WARNINGS "Warn also with -Wpedantic -Wshadow -Wconversion" OFF)

add_compile_options(-Wall -Wextra)
if(KAVELO_STRICT_WARNINGS)
  add_compile_options(-Wpedantic -Wshadow -Wconversion)
endif()
