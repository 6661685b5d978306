# The rooms of the house: one CMake library a room, declared once by
# spiraldo_room() in the table of the top CMakeLists.txt. What a room sees
# comes from that one line: the libraries it links and the rooms its sources
# may include are the rooms it names and, through them, every room below.
# An include of any other room stops the build with the rule it breaks.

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
# of the operating system unless the target is at its edge.
function(spiraldo_check_includes target room seen edge)
  set(sources ${ARGN})
  set(stamp ${CMAKE_BINARY_DIR}/room-checks/${target}.checked)
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/room-checks)
  add_custom_command(
    OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} "-DROOM=${room}" "-DSEEN=${seen}" "-DEDGE=${edge}"
            "-DSYSTEM_HEADERS=${SPIRALDO_SYSTEM_HEADERS}" "-DSOURCES=${sources}" -P ${SPIRALDO_ROOM_CHECK}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${sources} ${SPIRALDO_ROOM_CHECK}
    COMMENT "Checking what the room ${room} includes"
    VERBATIM)
  add_custom_target(${target}_includes DEPENDS ${stamp})
  add_dependencies(${target} ${target}_includes)
endfunction()

# spiraldo_room(NAME FOLDER folder [SEES room...] [EXCEPT file...] [EDGE])
# A library spiraldo_NAME of the .cpp files of the folder (but those named
# after EXCEPT, which belong to a program), linking the rooms it sees; EDGE
# marks a room of the operating system's edge.
function(spiraldo_room name)
  cmake_parse_arguments(PARSE_ARGV 1 ROOM "EDGE" "FOLDER" "SEES;EXCEPT")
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
