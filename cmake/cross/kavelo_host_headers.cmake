# Debian's CLI11 and nlohmann-json packages describe their targets with
# -isystem /usr/include, which would put the host's C library headers in
# front of mingw-w64's. The cross build gets a folder of its own holding
# only these libraries' header folders, and xxHash's header.
set(KAVELO_HOST_INCLUDE /usr/include CACHE PATH "Where the host's header-only libraries are")
set(kavelo_cross_include ${CMAKE_BINARY_DIR}/cross-include)
foreach(folder IN ITEMS CLI nlohmann xxhash.h)
  if(NOT EXISTS ${kavelo_cross_include}/${folder})
    if(NOT EXISTS ${KAVELO_HOST_INCLUDE}/${folder})
      message(FATAL_ERROR "${KAVELO_HOST_INCLUDE}/${folder} is missing: install libcli11-dev, nlohmann-json3-dev and libxxhash-dev")
    endif()
    file(COPY ${KAVELO_HOST_INCLUDE}/${folder} DESTINATION ${kavelo_cross_include})
  endif()
endforeach()

# The imported target of one of these libraries, naming the folder alone.
function(kavelo_host_header_target target)
  if(NOT TARGET ${target})
    add_library(${target} INTERFACE IMPORTED GLOBAL)
    set_target_properties(${target} PROPERTIES INTERFACE_SYSTEM_INCLUDE_DIRECTORIES ${kavelo_cross_include}
                                               INTERFACE_INCLUDE_DIRECTORIES ${kavelo_cross_include})
  endif()
endfunction()
