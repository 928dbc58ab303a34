# xxHash for the cross build: the host's header, used alone
# (XXH_INLINE_ALL; see kavelo_host_headers.cmake).
include(${CMAKE_CURRENT_LIST_DIR}/../../../kavelo_host_headers.cmake)
if(NOT TARGET xxHash::xxhash)
  add_library(xxHash::xxhash INTERFACE IMPORTED GLOBAL)
  set_target_properties(xxHash::xxhash PROPERTIES
                        INTERFACE_SYSTEM_INCLUDE_DIRECTORIES ${kavelo_cross_include}
                        INTERFACE_INCLUDE_DIRECTORIES ${kavelo_cross_include})
endif()
set(xxHash_FOUND TRUE)
