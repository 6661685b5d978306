# The rooms of the house: one CMake library a room, declared once by
# spiraldo_room() in the table of the top CMakeLists.txt. What a room sees
# comes from that one line: the libraries it links and the rooms its sources
# may include are the rooms it names and, through them, every room below.
# An include of any other room stops the build with the rule it breaks. The
# same line names the room's tests folder, and whether it is at the
# operating system's edge: the test binaries, the browser's suites and the
# include check's message are made from the table, never listed again.

set(SPIRALDO_ROOM_CHECK ${CMAKE_CURRENT_LIST_DIR}/check_room_includes.cmake)

# The headers of the operating system and the terminal, which only the rooms
# of the operating system's edge may include.
set(SPIRALDO_SYSTEM_HEADERS curses ncurses term termios unistd fcntl poll signal csignal spawn time clocale locale sys linux emscripten)

# Every room a room sees: those it names and all that they see.
function(spiraldo_rooms_seen out)
  set(seen)
  foreach(room IN LISTS ARGN)
    get_property(below GLOBAL PROPERTY SPIRALDO_ROOM_SEES_${room})
    list(APPEND seen ${room} ${below})
  endforeach()
  list(REMOVE_DUPLICATES seen)
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# Checks, on every build in which one of the files changed, that the sources
# of target include only the rooms in `seen` (and their own), and no header
# of the operating system unless the target is at its edge. The check's
# command is written once the whole table is read, for its message names
# every room of the edge (spiraldo_write_include_checks).
function(spiraldo_check_includes target room seen edge)
  set_property(GLOBAL APPEND PROPERTY SPIRALDO_CHECKED_TARGETS ${target})
  set_property(GLOBAL PROPERTY SPIRALDO_CHECK_ROOM_${target} ${room})
  set_property(GLOBAL PROPERTY SPIRALDO_CHECK_SEEN_${target} "${seen}")
  set_property(GLOBAL PROPERTY SPIRALDO_CHECK_EDGE_${target} ${edge})
  set_property(GLOBAL PROPERTY SPIRALDO_CHECK_SOURCES_${target} "${ARGN}")
endfunction()

function(spiraldo_write_include_checks)
  get_property(edge_rooms GLOBAL PROPERTY SPIRALDO_EDGE_ROOMS)
  get_property(targets GLOBAL PROPERTY SPIRALDO_CHECKED_TARGETS)
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/room-checks)
  foreach(target IN LISTS targets)
    foreach(part ROOM SEEN EDGE SOURCES)
      get_property(${part} GLOBAL PROPERTY SPIRALDO_CHECK_${part}_${target})
    endforeach()
    set(stamp ${CMAKE_BINARY_DIR}/room-checks/${target}.checked)
    add_custom_command(
      OUTPUT ${stamp}
      COMMAND ${CMAKE_COMMAND} "-DROOM=${ROOM}" "-DSEEN=${SEEN}" "-DEDGE=${EDGE}" "-DEDGE_ROOMS=${edge_rooms}"
              "-DSYSTEM_HEADERS=${SPIRALDO_SYSTEM_HEADERS}" "-DSOURCES=${SOURCES}" -P ${SPIRALDO_ROOM_CHECK}
      COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
      DEPENDS ${SOURCES} ${SPIRALDO_ROOM_CHECK}
      COMMENT "Checking what the room ${ROOM} includes"
      VERBATIM)
    add_custom_target(${target}_includes DEPENDS ${stamp})
    add_dependencies(${target} ${target}_includes)
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL spiraldo_write_include_checks)

# spiraldo_room(NAME FOLDER folder [SEES room...] [EXCEPT file...] [EDGE]
#               [TESTS folder] [ONLY_IN native|browser])
# A library spiraldo_NAME of the .cpp files of the folder (but those named
# after EXCEPT, which belong to a program), linking the rooms it sees; EDGE
# marks a room of the operating system's edge; TESTS names the folder of its
# tests, which must exist; a room ONLY_IN one build is in the table of both
# (the include check's message names it) and a library in that one alone.
function(spiraldo_room name)
  cmake_parse_arguments(PARSE_ARGV 1 ROOM "EDGE" "FOLDER;TESTS;ONLY_IN" "SEES;EXCEPT")
  set_property(GLOBAL APPEND PROPERTY SPIRALDO_ROOMS ${name})
  if(ROOM_EDGE)
    set_property(GLOBAL APPEND PROPERTY SPIRALDO_EDGE_ROOMS ${name})
  endif()
  if(ROOM_TESTS)
    if(NOT IS_DIRECTORY ${CMAKE_SOURCE_DIR}/${ROOM_TESTS})
      message(FATAL_ERROR "the room ${name} names ${ROOM_TESTS} as its tests folder, and there is none")
    endif()
    set_property(GLOBAL PROPERTY SPIRALDO_ROOM_TESTS_${name} ${ROOM_TESTS})
  endif()
  if(ROOM_ONLY_IN STREQUAL "browser" AND NOT EMSCRIPTEN OR ROOM_ONLY_IN STREQUAL "native" AND EMSCRIPTEN)
    return()
  endif()
  set_property(GLOBAL APPEND PROPERTY SPIRALDO_ROOMS_BUILT ${name})
  set_property(GLOBAL PROPERTY SPIRALDO_ROOM_FOLDER_${name} ${ROOM_FOLDER})
  set(folder ${CMAKE_SOURCE_DIR}/${ROOM_FOLDER})
  file(GLOB sources CONFIGURE_DEPENDS ${folder}/*.cpp)
  file(GLOB headers CONFIGURE_DEPENDS ${folder}/*.h)
  foreach(program_file IN LISTS ROOM_EXCEPT)
    list(REMOVE_ITEM sources ${folder}/${program_file})
  endforeach()
  spiraldo_rooms_seen(seen ${ROOM_SEES})
  set_property(GLOBAL PROPERTY SPIRALDO_ROOM_SEES_${name} ${seen})
  # The folder that holds the room is on the include path: "console/screen.h".
  get_filename_component(parent ${folder} DIRECTORY)

  set(target spiraldo_${name})
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${parent})
  foreach(room IN LISTS ROOM_SEES)
    target_link_libraries(${target} PUBLIC spiraldo_${room})
  endforeach()
  set(edge OFF)
  if(ROOM_EDGE)
    set(edge ON)
  endif()
  spiraldo_check_includes(${target} ${name} "${seen}" ${edge} ${sources} ${headers})
endfunction()

# The rooms of this build whose tests are in a folder of their own: the
# names, for spiraldo_room_tests_folder().
function(spiraldo_tested_rooms out)
  get_property(built GLOBAL PROPERTY SPIRALDO_ROOMS_BUILT)
  set(tested)
  foreach(room IN LISTS built)
    get_property(tests GLOBAL PROPERTY SPIRALDO_ROOM_TESTS_${room})
    if(tests)
      list(APPEND tested ${room})
    endif()
  endforeach()
  set(${out} ${tested} PARENT_SCOPE)
endfunction()
function(spiraldo_room_tests_folder room out)
  get_property(tests GLOBAL PROPERTY SPIRALDO_ROOM_TESTS_${room})
  set(${out} ${tests} PARENT_SCOPE)
endfunction()

# The rooms of the dialogue: those of src/ with tests, away from the edge
# (the calculation, the console model, the main sequence), which the
# browser build's suites run under node as the native suite runs them.
function(spiraldo_dialogue_rooms out)
  spiraldo_tested_rooms(tested)
  get_property(edge_rooms GLOBAL PROPERTY SPIRALDO_EDGE_ROOMS)
  set(dialogue)
  foreach(room IN LISTS tested)
    get_property(folder GLOBAL PROPERTY SPIRALDO_ROOM_FOLDER_${room})
    if(folder MATCHES "^src/" AND NOT room IN_LIST edge_rooms)
      list(APPEND dialogue ${room})
    endif()
  endforeach()
  set(${out} ${dialogue} PARENT_SCOPE)
endfunction()

# spiraldo_program(NAME SOURCES file... SEES room... [LEFT_OUT room...]): the
# program, which sees the rooms it names (and all below them) and may touch
# the system. The rooms LEFT_OUT are those this build has not (the terminal
# in the browser's), whose includes stand behind a guard: seen, not linked.
function(spiraldo_program name)
  cmake_parse_arguments(PARSE_ARGV 1 PROGRAM "" "" "SOURCES;SEES;LEFT_OUT")
  list(TRANSFORM PROGRAM_SOURCES PREPEND ${CMAKE_SOURCE_DIR}/)
  add_executable(${name} ${PROGRAM_SOURCES})
  foreach(room IN LISTS PROGRAM_SEES)
    target_link_libraries(${name} PRIVATE spiraldo_${room})
  endforeach()
  spiraldo_rooms_seen(seen ${PROGRAM_SEES})
  list(APPEND seen ${PROGRAM_LEFT_OUT})
  spiraldo_check_includes(${name} ${name} "${seen}" ON ${PROGRAM_SOURCES})
endfunction()
