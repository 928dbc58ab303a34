# xxHash for the cross build: the host's header, used alone
# (XXH_INLINE_ALL; see kavelo_host_headers.cmake).
include(${CMAKE_CURRENT_LIST_DIR}/../../../kavelo_host_headers.cmake)
kavelo_host_header_target(xxHash::xxhash)
set(xxHash_FOUND TRUE)
