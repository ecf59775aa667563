vantrell_add_test(NAME test_akeasing SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_akeasing.cpp LIBS widgets)
vantrell_add_test(NAME test_akcore SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_akcore.cpp LIBS widgets)
vantrell_add_test(NAME test_fadetransition SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_fadetransition.cpp LIBS widgets)
vantrell_add_test(NAME test_windowtransition SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_windowtransition.cpp LIBS widgets)
