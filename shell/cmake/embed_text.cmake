# embed_text(OUT <file.cpp> NAMESPACE <ns> NAME <symbol> INPUT <file>)
# Writes a source that defines `extern const std::string_view <ns>::<symbol>` holding the input's
# bytes, so scripts live as ordinary files in the tree and need no escaping.
function(embed_text)
  cmake_parse_arguments(E "" "OUT;NAMESPACE;NAME;INPUT" "" ${ARGN})
  add_custom_command(
    OUTPUT ${E_OUT}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${E_INPUT} -DOUT=${E_OUT} -DNS=${E_NAMESPACE} -DNAME=${E_NAME}
            -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/embed_text_run.cmake
    DEPENDS ${E_INPUT} ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/embed_text_run.cmake
    VERBATIM)
endfunction()
