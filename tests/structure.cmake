# The source tree's own shape: no circle between files, dependencies pointing one way, and code of one
# platform only in that platform's files.
if(NOT WIN32)
    # Qt's headers tell which Qt module an include belongs to.
    set(qt_headers ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_HEADERS})
    add_test(NAME structure_includes
        COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/structure/check_includes.py ${PROJECT_SOURCE_DIR}/src
                ${qt_headers})
    add_test(NAME structure_platform_code
        COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/structure/check_platform_code.py ${PROJECT_SOURCE_DIR})
    # The two checks against faults planted in a copy of the tree.
    add_test(NAME structure_checks_catch
        COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/structure/test_checks.py ${PROJECT_SOURCE_DIR} ${qt_headers})
    set_tests_properties(structure_includes structure_platform_code structure_checks_catch
        PROPERTIES ENVIRONMENT PYTHONDONTWRITEBYTECODE=1)
endif()
# The C++ sources as .clang-format lays them out.
find_program(CLANG_FORMAT clang-format)
if(CLANG_FORMAT AND NOT WIN32)
    add_test(NAME structure_format
        COMMAND ${CMAKE_COMMAND} -DCLANG_FORMAT=${CLANG_FORMAT} -DROOT=${PROJECT_SOURCE_DIR}
                -P ${CMAKE_CURRENT_SOURCE_DIR}/structure/check_format.cmake)
endif()
