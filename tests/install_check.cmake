# Installs the build into a fresh prefix and checks what lands there: the
# program, which runs and ends with status 0 on closed input; its manual
# page in English and in Italian, which man can format within 80 columns and
# which carries the version and the date of the latest changelog entry; the user's README among the documentation; the menu
# entry, for a program that works only in a terminal, with its icon and the
# software centre's metadata, which carries the version as its release, each
# passed by its validator when that is installed. EMULATOR, when set, is the
# command line that runs the target's programs in a cross build.
#   cmake -DBUILD_DIR=... -DWORK_DIR=... -DVERSION=... -DDATE=YYYY-MM-DD [-DEMULATOR=...] -P install_check.cmake
file(REMOVE_RECURSE ${WORK_DIR})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${WORK_DIR}/usr/local
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${status}")
endif()

set(program ${WORK_DIR}/usr/local/bin/spiraldo)
set(manual ${WORK_DIR}/usr/local/share/man/man1/spiraldo.1)
set(italian_manual ${WORK_DIR}/usr/local/share/man/it/man1/spiraldo.1)
set(readme ${WORK_DIR}/usr/local/share/doc/spiraldo/README.md)
set(desktop_entry ${WORK_DIR}/usr/local/share/applications/spiraldo.desktop)
set(icon ${WORK_DIR}/usr/local/share/icons/hicolor/scalable/apps/spiraldo.svg)
set(metainfo ${WORK_DIR}/usr/local/share/metainfo/org.example.spiraldo.metainfo.xml)
foreach(installed ${program} ${manual} ${italian_manual} ${readme} ${desktop_entry} ${icon} ${metainfo})
  if(NOT EXISTS ${installed})
    message(FATAL_ERROR "not installed: ${installed}")
  endif()
endforeach()

separate_arguments(emulator UNIX_COMMAND "${EMULATOR}")
execute_process(COMMAND ${emulator} ${program} INPUT_FILE /dev/null RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the installed program ended with ${status}")
endif()

find_program(GROFF groff)
if(GROFF)
  # Each page with the words it must show once formatted.
  set(english_words "NAME" "SYNOPSIS" "OPTIONS" "THE DIALOGUE" "SCRIPTED USE" "SPIRALDO_PRINTER" "EXIT STATUS")
  set(italian_words "NOME" "SINTASSI" "OPZIONI" "IL DIALOGO" "USO NEGLI SCRIPT" "SPIRALDO_PRINTER"
                    "STATO DI USCITA" "ciò")
  foreach(language english italian)
    set(page_file ${manual})
    if(language STREQUAL "italian")
      set(page_file ${italian_manual})
    endif()
    execute_process(COMMAND ${GROFF} -man -Tutf8 -P-cbou -ww ${page_file}
                    RESULT_VARIABLE status OUTPUT_VARIABLE page ERROR_VARIABLE warnings)
    if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
      message(FATAL_ERROR "the ${language} manual page does not format cleanly: ${warnings}")
    endif()
    foreach(section ${${language}_words} "spiraldo ${VERSION}" "${DATE}")
      string(FIND "${page}" "${section}" at)
      if(at EQUAL -1)
        message(FATAL_ERROR "the ${language} manual page has no ${section}")
      endif()
    endforeach()
    # Every line within 80 columns, the examples too, which are not filled:
    # counted in characters, the continuation bytes of UTF-8 left out.
    string(ASCII 128 continuation_first)
    string(ASCII 191 continuation_last)
    string(REGEX REPLACE "[${continuation_first}-${continuation_last}]" "" narrow "${page}")
    string(REPLACE ";" "," narrow "${narrow}")
    string(REPLACE "\n" ";" narrow_lines "${narrow}")
    foreach(line IN LISTS narrow_lines)
      string(LENGTH "${line}" width)
      if(width GREATER 80)
        message(FATAL_ERROR "the ${language} manual page has a line of ${width} columns: ${line}")
      endif()
    endforeach()
  endforeach()
endif()

# The user's part of the README: what the program does and how it is used,
# with the program as it is installed, and nothing of building it.
file(READ ${readme} user_readme)
foreach(part "# SPIRALDO\n" "\n## Sample session\n" "\n## Printer\n" "SPIRALDO_PRINTER=" "\n## On a terminal\n"
             "\n## Exit status\n")
  string(FIND "${user_readme}" "${part}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the installed README has no ${part}")
  endif()
endforeach()
foreach(part "## Build and run" "## Install" "CONTRIBUTING" "build/" "make test" "LICENSE")
  string(FIND "${user_readme}" "${part}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "the installed README has what only a developer needs: ${part}")
  endif()
endforeach()
# The menu entry starts the installed program in a terminal, under the icon
# installed beside it, and is marked as a program that works only in a
# terminal (ConsoleOnly), which menus of graphical programs may leave out;
# the metadata gives the program and this version.
file(STRINGS ${desktop_entry} entry)
foreach(line "Exec=spiraldo" "Terminal=true" "Icon=spiraldo")
  list(FIND entry "${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the menu entry has no ${line}")
  endif()
endforeach()
file(READ ${desktop_entry} whole_entry)
if(NOT whole_entry MATCHES "(^|\n)Categories=([^\n;]*;)*ConsoleOnly;")
  message(FATAL_ERROR "the menu entry's categories have no ConsoleOnly: ${whole_entry}")
endif()
file(READ ${metainfo} metadata)
foreach(element "<binary>spiraldo</binary>" "<release version=\"${VERSION}\""
                "<launchable type=\"desktop-id\">spiraldo.desktop</launchable>")
  string(FIND "${metadata}" "${element}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the metainfo file has no ${element}")
  endif()
endforeach()
file(READ ${icon} drawing LIMIT 4096)
if(NOT drawing MATCHES "<svg ")
  message(FATAL_ERROR "the icon is not an SVG drawing")
endif()

# The validators, when installed, must have nothing to say.
find_program(DESKTOP_FILE_VALIDATE desktop-file-validate)
if(DESKTOP_FILE_VALIDATE)
  execute_process(COMMAND ${DESKTOP_FILE_VALIDATE} ${desktop_entry}
                  RESULT_VARIABLE status OUTPUT_VARIABLE said ERROR_VARIABLE said)
  if(NOT status EQUAL 0 OR NOT said STREQUAL "")
    message(FATAL_ERROR "desktop-file-validate: ${said}")
  endif()
endif()
find_program(APPSTREAMCLI appstreamcli)
if(APPSTREAMCLI)
  execute_process(COMMAND ${APPSTREAMCLI} validate --no-net --pedantic ${metainfo}
                  RESULT_VARIABLE status OUTPUT_VARIABLE said ERROR_VARIABLE said)
  # Success is one line saying so; any issue is a line of its own before it.
  string(STRIP "${said}" said)
  if(NOT status EQUAL 0 OR NOT said MATCHES "^[^\n]*Validation was successful[.]$")
    message(FATAL_ERROR "appstreamcli validate: ${said}")
  endif()
endif()
file(REMOVE_RECURSE ${WORK_DIR})
