# quillmoor_pages(TARGET <library> FRAME_URL <url> [FAILURE_DELAY_MS <ms>])
# Copies the host page folder host_page/ into ${CMAKE_CURRENT_BINARY_DIR}/<library>/pages/ with
# @QUILLMOOR_FRAME_URL@, @QUILLMOOR_FRAME_MESSAGES@ and @QUILLMOOR_FAILURE_DELAY_MS@ (60000 unless
# given) replaced, and packs that copy into a static library defining
# `quillmoor::pages::table`. Each library has its own folder, so builds for different frame URLs
# sit side by side. The copy's folder is the library's QUILLMOOR_PAGES_DIR property and
# <library>_PAGES_DIR in the caller's scope.
set_property(GLOBAL PROPERTY QUILLMOOR_PAGES_SOURCE_DIR "${CMAKE_CURRENT_LIST_DIR}/../host_page")

# The frame messages' table (app/src/frame_messages.js), which the host page and the bridge script
# both take in as @QUILLMOOR_FRAME_MESSAGES@. Its badge limit is the shell's, read from the one
# line that sets it, so the pages never let through a count that the native side refuses.
set(presence_header ${CMAKE_CURRENT_LIST_DIR}/../shell/include/shell/presence.h)
file(STRINGS ${presence_header} badge_limit_line REGEX "kMaxBadgeCount = [0-9]+;")
string(REGEX MATCH "kMaxBadgeCount = ([0-9]+)" badge_limit_line "${badge_limit_line}")
set(QUILLMOOR_MAX_BADGE_COUNT "${CMAKE_MATCH_1}")
if(NOT QUILLMOOR_MAX_BADGE_COUNT)
  message(FATAL_ERROR "no kMaxBadgeCount = <number>; in ${presence_header}")
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/src/frame_messages.js
               ${CMAKE_CURRENT_BINARY_DIR}/frame_messages.js @ONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${presence_header})
# Functions see their caller's variables, and they are called from other folders too.
set_property(GLOBAL PROPERTY QUILLMOOR_FRAME_MESSAGES_JS ${CMAKE_CURRENT_BINARY_DIR}/frame_messages.js)

# quillmoor_frame_messages(<variable>): the table's text, for @QUILLMOOR_FRAME_MESSAGES@.
function(quillmoor_frame_messages variable)
  get_property(file GLOBAL PROPERTY QUILLMOOR_FRAME_MESSAGES_JS)
  file(READ ${file} text)
  string(STRIP "${text}" text)
  set(${variable} "${text}" PARENT_SCOPE)
endfunction()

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
  quillmoor_frame_messages(QUILLMOOR_FRAME_MESSAGES)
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
