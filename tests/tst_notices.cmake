# About's notices: the window and its source, the same on every platform.
zelta_add_test(tst_notices WIDGETS SOURCES tst_notices.cpp LIBS zelta_testsupport)

# Where this platform's program finds them; the build picks the file.
if(WIN32)
    set(notices_place_test tst_notices_win)
else()
    set(notices_place_test tst_notices_unix)
endif()
zelta_add_test(${notices_place_test} SOURCES ${notices_place_test}.cpp LIBS zelta_app)

# The notices the Windows downloads carry, as tools/windows/notices.py writes and checks them; with
# the Qt source tree tools/windows/build-qt.sh unpacked, when its cache holds one, that tree too.
if(NOT WIN32)
    file(GLOB zelta_qt_sources LIST_DIRECTORIES true "$ENV{HOME}/.cache/zelta-voronezh/work-*/qt6-base-*")
    set(zelta_notices_env "PYTHONDONTWRITEBYTECODE=1")
    foreach(tree IN LISTS zelta_qt_sources)
        if(EXISTS "${tree}/.pc/applied-patches")
            list(APPEND zelta_notices_env "ZELTA_QT_SOURCE=${tree}")
            # The Qt built from it, once complete: work-<version>-<key> beside qt-<version>-mingw64-<key>.
            get_filename_component(work "${tree}" DIRECTORY)
            get_filename_component(work_name "${work}" NAME)
            string(REGEX REPLACE "^work-(.*)-([0-9a-f]+)$" "qt-\\1-mingw64-\\2" prefix_name "${work_name}")
            get_filename_component(cache "${work}" DIRECTORY)
            if(EXISTS "${cache}/${prefix_name}/.complete")
                list(APPEND zelta_notices_env "ZELTA_QT_PREFIX=${cache}/${prefix_name}")
            endif()
            break()
        endif()
    endforeach()
    add_test(NAME notices_generator
        COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/windows/test_notices.py)
    set_tests_properties(notices_generator PROPERTIES ENVIRONMENT "${zelta_notices_env}" TIMEOUT 300)
endif()
