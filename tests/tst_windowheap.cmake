# The heap is read through the C library's allocator statistics, which glibc gives.
if(NOT WIN32)
    zelta_add_test(tst_windowheap WIDGETS SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tst_windowheap.cpp LIBS zelta_testsupport)
    # 20,000 openings take minutes under the sanitizers; QtTest's own limit (5 minutes) follows.
    set_tests_properties(tst_windowheap PROPERTIES TIMEOUT 1800)
    set_property(TEST tst_windowheap APPEND PROPERTY ENVIRONMENT "QTEST_FUNCTION_TIMEOUT=1700000")
endif()
