# The include check stops a room that includes what it may not, naming the
# file, the line and the rule, and its rule for the system's headers names
# every room of the edge in the table (EDGE_ROOMS, from the table).
#   cmake -DCHECK=... -DEDGE_ROOMS=... -DSYSTEM_HEADERS=... -DWORK_DIR=... -P room_includes_check.cmake
cmake_minimum_required(VERSION 3.20)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/console)
set(source ${WORK_DIR}/console/crossing.cpp)
file(WRITE ${source} "// a console source that reaches for the edge\n#include \"state/number.h\"\n#include \"printer/system_printer.h\"\n#include <unistd.h>\n")
execute_process(COMMAND ${CMAKE_COMMAND} -DROOM=console -DSEEN=state -DEDGE=OFF "-DEDGE_ROOMS=${EDGE_ROOMS}"
                        "-DSYSTEM_HEADERS=${SYSTEM_HEADERS}" -DSOURCES=${source} -P ${CHECK}
                RESULT_VARIABLE result ERROR_VARIABLE message)
message(STATUS "the check says:\n${message}")
# CMake wraps a message's lines at its blanks.
string(REGEX REPLACE "[ \n]+" " " message "${message}")
if(result EQUAL 0)
  message(FATAL_ERROR "the check let console include printer and <unistd.h>")
endif()
foreach(expected "crossing.cpp:3: console may not include printer: a room sees only the rooms below it"
                 "crossing.cpp:4: console may not include <unistd.h>: only the rooms of the operating system's edge")
  string(FIND "${message}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the check's message lacks: ${expected}")
  endif()
endforeach()
string(FIND "${message}" "crossing.cpp:2" at)
if(NOT at EQUAL -1)
  message(FATAL_ERROR "the check refused console's include of state, a room it sees")
endif()
if(NOT message MATCHES "operating system's edge \\(([^)]*)\\)")
  message(FATAL_ERROR "the check's message names no rooms of the edge")
endif()
string(REPLACE ", " ";" named "${CMAKE_MATCH_1}")
foreach(room IN LISTS EDGE_ROOMS)
  if(NOT room IN_LIST named)
    message(FATAL_ERROR "the check's message leaves out the edge room ${room}: it names ${CMAKE_MATCH_1}")
  endif()
endforeach()
