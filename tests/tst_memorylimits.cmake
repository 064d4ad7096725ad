# The program started short of memory (ulimit -v from 60 to 160 MB): it runs and ends on SIGTERM,
# or ends by itself with a word and status 1. The sanitizers need far more address space than
# these limits allow, so the sanitized build leaves this check out.
if(NOT WIN32 AND NOT ZELTA_SANITIZE)
    add_test(NAME memory_limits
        COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/memory/under_memory_limits.py $<TARGET_FILE:zelta-voronezh>)
    set_tests_properties(memory_limits PROPERTIES TIMEOUT 600 ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endif()
