# Damaged and hostile installations, driven through the readers and through
# the kavelo-cli program itself (exit codes, texts, memory limits).
if(WIN32)
  kavelo_add_test(damaged_installation_tests
    NOT_BUILT_BECAUSE "it limits kavelo-cli's memory with a POSIX shell's ulimit")
else()
  kavelo_add_test(damaged_installation_tests
    SOURCES damaged_installation_tests.cpp
    LIBS kavelo_archive)
  target_compile_definitions(damaged_installation_tests PRIVATE KAVELO_CLI="$<TARGET_FILE:kavelo-cli>")
  add_dependencies(damaged_installation_tests kavelo-cli)
endif()
