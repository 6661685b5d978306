# Installs the build into a fresh prefix and checks what lands there: the
# program, which runs and ends with status 0 on closed input, and its manual
# page, which man can format and which carries the version in its footer.
#   cmake -DBUILD_DIR=... -DWORK_DIR=... -DVERSION=... -P install_check.cmake
file(REMOVE_RECURSE ${WORK_DIR})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${WORK_DIR}/usr/local
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${status}")
endif()

set(program ${WORK_DIR}/usr/local/bin/spiraldo)
set(manual ${WORK_DIR}/usr/local/share/man/man1/spiraldo.1)
foreach(installed ${program} ${manual})
  if(NOT EXISTS ${installed})
    message(FATAL_ERROR "not installed: ${installed}")
  endif()
endforeach()

execute_process(COMMAND ${program} INPUT_FILE /dev/null RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the installed program ended with ${status}")
endif()

find_program(GROFF groff)
if(GROFF)
  execute_process(COMMAND ${GROFF} -man -Tutf8 -P-cbou -ww ${manual}
                  RESULT_VARIABLE status OUTPUT_VARIABLE page ERROR_VARIABLE warnings)
  if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
    message(FATAL_ERROR "the manual page does not format cleanly: ${warnings}")
  endif()
  foreach(section "NAME" "SYNOPSIS" "OPTIONS" "THE DIALOGUE" "SCRIPTED USE" "SPIRALDO_PRINTER" "EXIT STATUS"
                  "spiraldo ${VERSION}")
    string(FIND "${page}" "${section}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "the manual page has no ${section}")
    endif()
  endforeach()
endif()
file(REMOVE_RECURSE ${WORK_DIR})
