# Each Chinese form is written in one script: the libraries' messages, the
# window's table and command line and kavelo-cli's help, checked with OpenCC
# (skipped with a note where it is not installed).
if(TARGET kavelo_ui AND TARGET kavelo-cli AND CMAKE_CROSSCOMPILING)
  # The tables are the same for every platform: the build machine's own
  # build checks them.
  add_test(NAME ChineseFormIsInOneScript.NotBuilt
    COMMAND ${CMAKE_COMMAND} -E echo "ChineseFormIsInOneScript is not built here: the tables are checked by the build machine's own build")
  set_tests_properties(ChineseFormIsInOneScript.NotBuilt PROPERTIES SKIP_REGULAR_EXPRESSION "is not built here")
elseif(TARGET kavelo_ui AND TARGET kavelo-cli)
  add_executable(kavelo_text_dump text_dump.cpp)
  target_link_libraries(kavelo_text_dump PRIVATE kavelo_viewer_model kavelo_export kavelo_pack kavelo_compare Qt6::Core)
  foreach(form IN ITEMS zh-Hans zh-Hant)
    string(REPLACE "-" "_" table ${form})
    add_test(NAME ChineseFormIsInOneScript_${table}
      COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/check_chinese_forms.sh ${form} $<TARGET_FILE:kavelo_text_dump>
              ${PROJECT_SOURCE_DIR}/ui/i18n/kavelo_${table}.ts $<TARGET_FILE:kavelo-cli>
              ${CMAKE_CURRENT_BINARY_DIR}/chinese-forms)
    set_tests_properties(ChineseFormIsInOneScript_${table} PROPERTIES SKIP_RETURN_CODE 77)
  endforeach()
endif()
