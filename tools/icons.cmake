# The application icon: one drawing (icon_drawing.cpp) rendered at build time into the
# window icon, and on request into the bundle files kept in app/icons/.

add_library(quillmoor_icon_drawing STATIC ${CMAKE_CURRENT_LIST_DIR}/icon_drawing.cpp)
target_include_directories(quillmoor_icon_drawing PUBLIC ${CMAKE_CURRENT_LIST_DIR})

# libpng comes with GTK's development packages. Only the icon tool and its tests link it;
# the program itself does not.
pkg_check_modules(LIBPNG REQUIRED IMPORTED_TARGET libpng)
add_library(quillmoor_icon_png STATIC ${CMAKE_CURRENT_LIST_DIR}/icon_png.cpp)
target_include_directories(quillmoor_icon_png PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(quillmoor_icon_png PRIVATE PkgConfig::LIBPNG)

add_executable(make_icons ${CMAKE_CURRENT_LIST_DIR}/make_icons.cpp)
target_link_libraries(make_icons PRIVATE quillmoor_icon_drawing quillmoor_icon_png)

set(QUILLMOOR_WINDOW_ICON_SOURCE ${CMAKE_CURRENT_BINARY_DIR}/window_icon_rgba.cpp)
add_custom_command(
  OUTPUT ${QUILLMOOR_WINDOW_ICON_SOURCE}
  COMMAND make_icons --rgba-source ${QUILLMOOR_WINDOW_ICON_SOURCE}
  DEPENDS make_icons
  COMMENT "Drawing the window icon"
  VERBATIM)

add_library(quillmoor_icon STATIC ${QUILLMOOR_WINDOW_ICON_SOURCE})
target_include_directories(quillmoor_icon PUBLIC ${PROJECT_SOURCE_DIR}/app/src)

# The bundle files are committed, so they are rewritten only when asked:
#   cmake --build build --target icons
add_custom_target(icons
  COMMAND make_icons --bundle ${PROJECT_SOURCE_DIR}/app/icons
  DEPENDS make_icons
  COMMENT "Writing app/icons/"
  VERBATIM)
