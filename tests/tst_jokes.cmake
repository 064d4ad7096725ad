zelta_add_test(tst_jokes SOURCES tst_jokes.cpp LIBS zelta_jokes)
