# CLI11 for the cross build: the host's header-only package, its headers
# alone (see kavelo_host_headers.cmake).
include(${CMAKE_CURRENT_LIST_DIR}/../../../kavelo_host_headers.cmake)
kavelo_host_header_target(CLI11::CLI11)
set(CLI11_FOUND TRUE)
