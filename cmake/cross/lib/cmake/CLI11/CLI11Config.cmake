# CLI11 for the cross build: the host's header-only package, its headers
# alone (see kavelo_host_headers.cmake).
include(${CMAKE_CURRENT_LIST_DIR}/../../../kavelo_host_headers.cmake)
if(NOT TARGET CLI11::CLI11)
  add_library(CLI11::CLI11 INTERFACE IMPORTED GLOBAL)
  set_target_properties(CLI11::CLI11 PROPERTIES INTERFACE_SYSTEM_INCLUDE_DIRECTORIES ${kavelo_cross_include}
                                                INTERFACE_INCLUDE_DIRECTORIES ${kavelo_cross_include})
endif()
set(CLI11_FOUND TRUE)
