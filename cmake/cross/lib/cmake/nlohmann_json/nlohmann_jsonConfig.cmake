# nlohmann-json for the cross build: the host's header-only package, its
# headers alone (see kavelo_host_headers.cmake).
include(${CMAKE_CURRENT_LIST_DIR}/../../../kavelo_host_headers.cmake)
if(NOT TARGET nlohmann_json::nlohmann_json)
  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
  set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
                        INTERFACE_SYSTEM_INCLUDE_DIRECTORIES ${kavelo_cross_include}
                        INTERFACE_INCLUDE_DIRECTORIES ${kavelo_cross_include})
endif()
set(nlohmann_json_FOUND TRUE)
