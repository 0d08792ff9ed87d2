# quillmoor_pages(TARGET <library> FRAME_URL <url> [FAILURE_DELAY_MS <ms>])
# Copies the host page folder host_page/ into ${CMAKE_CURRENT_BINARY_DIR}/<library>/pages/ with
# @QUILLMOOR_FRAME_URL@ and @QUILLMOOR_FAILURE_DELAY_MS@ (60000 unless given) replaced, and packs that copy into a static library defining
# `quillmoor::pages::table`. Each library has its own folder, so builds for different frame URLs
# sit side by side. The copy's folder is the library's QUILLMOOR_PAGES_DIR property and
# <library>_PAGES_DIR in the caller's scope.
set_property(GLOBAL PROPERTY QUILLMOOR_PAGES_SOURCE_DIR "${CMAKE_CURRENT_LIST_DIR}/../host_page")

function(quillmoor_pages)
  cmake_parse_arguments(P "" "TARGET;FRAME_URL;FAILURE_DELAY_MS" "" ${ARGN})
  if(NOT P_FAILURE_DELAY_MS)
    set(P_FAILURE_DELAY_MS 60000)
  endif()
  if(NOT P_TARGET OR NOT P_FRAME_URL)
    message(FATAL_ERROR "quillmoor_pages: TARGET and FRAME_URL are required")
  endif()
  get_property(source_dir GLOBAL PROPERTY QUILLMOOR_PAGES_SOURCE_DIR)
  cmake_path(NORMAL_PATH source_dir)
  set(work_dir ${CMAKE_CURRENT_BINARY_DIR}/${P_TARGET})
  set(pages_dir ${work_dir}/pages)

  file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${source_dir} CONFIGURE_DEPENDS
       ${source_dir}/*)
  if(NOT "index.html" IN_LIST files)
    message(FATAL_ERROR "quillmoor_pages: ${source_dir}/index.html, the host page, is missing")
  endif()

  # Only text gets the marker filled in; substitution would mangle a binary file.
  set(QUILLMOOR_FRAME_URL "${P_FRAME_URL}")
  set(QUILLMOOR_FAILURE_DELAY_MS "${P_FAILURE_DELAY_MS}")
  set(configured "")
  foreach(file IN LISTS files)
    cmake_path(GET file EXTENSION LAST_ONLY extension)
    string(TOLOWER "${extension}" extension)
    if(extension MATCHES "^\\.(html|htm|css|js|json|svg|txt)$")
      configure_file(${source_dir}/${file} ${pages_dir}/${file} @ONLY)
    else()
      configure_file(${source_dir}/${file} ${pages_dir}/${file} COPYONLY)
    endif()
    list(APPEND configured ${pages_dir}/${file})
  endforeach()

  # A file removed from host_page/ must not live on in the packed copy.
  file(GLOB_RECURSE present LIST_DIRECTORIES false RELATIVE ${pages_dir} ${pages_dir}/*)
  foreach(file IN LISTS present)
    if(NOT file IN_LIST files)
      file(REMOVE ${pages_dir}/${file})
    endif()
  endforeach()

  pack_assets(OUT ${work_dir}/pages_table.cpp NAMESPACE quillmoor::pages NAME table
              DIR ${pages_dir} DEPENDS ${configured})
  add_library(${P_TARGET} STATIC ${work_dir}/pages_table.cpp)
  target_link_libraries(${P_TARGET} PUBLIC shell_assets)
  set_target_properties(${P_TARGET} PROPERTIES QUILLMOOR_PAGES_DIR ${pages_dir})
  set(${P_TARGET}_PAGES_DIR ${pages_dir} PARENT_SCOPE)
endfunction()
