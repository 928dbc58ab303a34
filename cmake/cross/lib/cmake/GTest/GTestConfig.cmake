# googletest for the cross build, compiled from the source Debian's
# googletest package ships (libgtest-dev holds host libraries only); its own
# CMakeLists names the GTest:: targets.
set(KAVELO_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "googletest's source")
if(NOT TARGET gtest)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
  # googletest is not held to Kavelo's warnings.
  set(kavelo_saved_werror ${CMAKE_COMPILE_WARNING_AS_ERROR})
  set(CMAKE_COMPILE_WARNING_AS_ERROR OFF)
  add_subdirectory(${KAVELO_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  set(CMAKE_COMPILE_WARNING_AS_ERROR ${kavelo_saved_werror})
endif()
set(GTest_FOUND TRUE)
