vantrell_add_test(NAME test_ops SOURCES test_ops.cpp LIBS imaging)
