# HUD controls, view alpha and the bundle resource loaders.
foreach(_t test_hudcheckbox test_hudslider test_hudpopup test_hudcontrols test_hudtextfield test_bundleresources)
    vantrell_add_test(NAME ${_t} SOURCES ${CMAKE_CURRENT_LIST_DIR}/${_t}.cpp LIBS widgets)
endforeach()
