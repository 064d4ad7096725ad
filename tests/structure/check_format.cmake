# Fails, naming the files, when a C++ source differs from what clang-format makes of it.
file(GLOB_RECURSE sources RELATIVE ${ROOT} ${ROOT}/src/*.cpp ${ROOT}/src/*.h ${ROOT}/tests/*.cpp ${ROOT}/tests/*.h
     ${ROOT}/bench/*.cpp ${ROOT}/bench/*.h ${ROOT}/fuzz/*.cpp ${ROOT}/fuzz/*.h)
execute_process(COMMAND ${CLANG_FORMAT} --dry-run --Werror ${sources}
                WORKING_DIRECTORY ${ROOT} RESULT_VARIABLE result ERROR_VARIABLE errors)
list(LENGTH sources count)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${errors}Not formatted as .clang-format says; run: clang-format -i FILE")
endif()
message(STATUS "${count} files formatted as .clang-format says")
