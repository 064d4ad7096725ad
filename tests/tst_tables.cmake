zelta_add_test(tst_tables SOURCES tst_tables.cpp LIBS zelta_stops zelta_search zelta_routeinfo)
