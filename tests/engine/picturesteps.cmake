vantrell_add_test(NAME test_picturesteps SOURCES test_picturesteps.cpp LIBS engine)
