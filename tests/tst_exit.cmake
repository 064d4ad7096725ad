zelta_add_test(tst_exit WIDGETS SOURCES tst_exit.cpp LIBS zelta_form)
