# HUD controls, view alpha and the bundle resource loaders.
foreach(_t test_hudcheckbox test_hudslider test_hudpopup test_hudcontrols test_hudtextfield test_bundleresources)
    vantrell_add_test(NAME ${_t} SOURCES ${CMAKE_CURRENT_LIST_DIR}/${_t}.cpp LIBS widgets)
endforeach()
# The loaders' own test keeps a private pictures folder beside its program, in a folder of its own.
set_target_properties(test_bundleresources PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/bundleresources)
