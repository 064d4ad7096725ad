# Signals and exit() are how a Unix session ends a program; a Windows session ends it with
# WM_QUERYENDSESSION and WM_ENDSESSION, proven under Wine end to end (e2e_wine).
if(NOT WIN32)
    zelta_add_test(tst_exit WIDGETS SOURCES tst_exit.cpp LIBS zelta_app)
endif()
