# Every fuzz target once over its stored corpus (fuzz/corpus/<target>), in
# a build with KAVELO_FUZZ_REPLAY: the sanitizer build runs them beside the
# tests. Allocations beyond libFuzzer's limit of the fuzzing runs (512 MiB)
# count as findings here too.
if(KAVELO_BUILD_FUZZ AND KAVELO_FUZZ_REPLAY)
  file(GLOB kavelo_fuzz_corpora LIST_DIRECTORIES true RELATIVE ${PROJECT_SOURCE_DIR}/fuzz/corpus
       ${PROJECT_SOURCE_DIR}/fuzz/corpus/*_fuzz)
  foreach(target IN LISTS kavelo_fuzz_corpora)
    add_test(NAME FuzzReplay.${target} COMMAND ${target} ${PROJECT_SOURCE_DIR}/fuzz/corpus/${target})
    set_tests_properties(FuzzReplay.${target} PROPERTIES LABELS fuzz TIMEOUT 900
      ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=0:max_allocation_size_mb=512")
  endforeach()
endif()
