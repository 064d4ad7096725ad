# The heap is read through the C library's allocator statistics, which glibc gives.
if(NOT WIN32)
    zelta_add_test(tst_windowheap WIDGETS SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tst_windowheap.cpp LIBS zelta_testsupport)
endif()
