# The heap is read through the C library's allocator statistics, which glibc gives.
if(NOT WIN32)
    # 1,200 openings, a few minutes under the sanitizers on a busy machine.
    zelta_add_test(tst_windowheap WIDGETS TIMEOUT 900 SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tst_windowheap.cpp
                   LIBS zelta_testsupport)
endif()
