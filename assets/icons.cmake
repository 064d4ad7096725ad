# The icon's sizes and files from icons.txt, in its order: ZELTA_ICON_SIZES and, beside each
# size, its file's path in ZELTA_ICON_FILES.
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/icons.txt zelta_icon_lines REGEX "^[0-9]+ ")
set(ZELTA_ICON_SIZES)
set(ZELTA_ICON_FILES)
foreach(line IN LISTS zelta_icon_lines)
    string(REGEX MATCH "^([0-9]+) +([^ ]+)$" matched "${line}")
    if(NOT matched)
        message(FATAL_ERROR "assets/icons.txt: \"${line}\" is not a size and a file")
    endif()
    list(APPEND ZELTA_ICON_SIZES ${CMAKE_MATCH_1})
    list(APPEND ZELTA_ICON_FILES ${CMAKE_CURRENT_LIST_DIR}/${CMAKE_MATCH_2})
endforeach()
