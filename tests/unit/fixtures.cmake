# A small page folder packed the way the application's pages are, for the asset and local
# content tests. The tests read the same files from disk to check what the table gives back.
set(QUILLMOOR_FIXTURE_PAGES ${CMAKE_CURRENT_LIST_DIR}/fixtures/pages)
file(GLOB_RECURSE fixture_page_files LIST_DIRECTORIES false CONFIGURE_DEPENDS
     ${QUILLMOOR_FIXTURE_PAGES}/*)
pack_assets(OUT ${CMAKE_CURRENT_BINARY_DIR}/fixture_pages.cpp NAMESPACE quillmoor::test
            NAME fixture_pages DIR ${QUILLMOOR_FIXTURE_PAGES} DEPENDS ${fixture_page_files})
target_sources(unit_tests PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/fixture_pages.cpp)
target_compile_definitions(unit_tests PRIVATE
                           QUILLMOOR_FIXTURE_PAGES_DIR="${QUILLMOOR_FIXTURE_PAGES}")
# The tests build damaged streams from freshly encoded ones.
target_link_libraries(unit_tests PRIVATE PkgConfig::BROTLI)

# A mistyped folder must fail the build, not pack an empty table.
add_test(NAME asset_packer.rejects_missing_folder
         COMMAND asset_packer --out ${CMAKE_CURRENT_BINARY_DIR}/never_written.cpp --namespace x
                 --name y ${CMAKE_CURRENT_BINARY_DIR}/no-such-folder)
set_tests_properties(asset_packer.rejects_missing_folder PROPERTIES WILL_FAIL TRUE LABELS unit)
