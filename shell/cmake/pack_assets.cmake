# pack_assets(OUT <file.cpp> NAMESPACE <ns> NAME <symbol> DIR <folder> DEPENDS <files...>)
# Writes OUT at build time, defining `extern const shell::AssetTable <ns>::<symbol>` over every
# regular file under DIR, keyed "/<path relative to DIR>". The packer lists DIR itself; DEPENDS
# only says when to rerun it, so pass every file of DIR.
function(pack_assets)
  cmake_parse_arguments(P "" "OUT;NAMESPACE;NAME;DIR" "DEPENDS" ${ARGN})
  foreach(required OUT NAMESPACE NAME DIR)
    if(NOT P_${required})
      message(FATAL_ERROR "pack_assets: ${required} is required")
    endif()
  endforeach()
  cmake_path(ABSOLUTE_PATH P_OUT BASE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR} NORMALIZE)
  cmake_path(ABSOLUTE_PATH P_DIR BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE)
  cmake_path(IS_PREFIX P_DIR ${P_OUT} NORMALIZE out_inside_dir)
  if(out_inside_dir)
    message(FATAL_ERROR "pack_assets: OUT must not be inside DIR, or it would pack itself")
  endif()

  # A shorter DEPENDS alone would not rerun the packer when a file goes away; a change to this
  # list does. It is rewritten only when it changes, so a reconfigure does not force a repack.
  set(inputs_list "${P_OUT}.inputs")
  list(SORT P_DEPENDS)
  string(REPLACE ";" "\n" listing "${P_DEPENDS}")
  set(previous "")
  if(EXISTS ${inputs_list})
    file(READ ${inputs_list} previous)
  endif()
  if(NOT previous STREQUAL "${listing}\n")
    file(WRITE ${inputs_list} "${listing}\n")
  endif()

  add_custom_command(
    OUTPUT ${P_OUT}
    COMMAND asset_packer --out ${P_OUT} --namespace ${P_NAMESPACE} --name ${P_NAME} ${P_DIR}
    DEPENDS asset_packer ${P_DEPENDS} ${inputs_list}
    COMMENT "Packing assets into ${P_NAMESPACE}::${P_NAME}"
    VERBATIM)
endfunction()
