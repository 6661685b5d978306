# The user's part of the README, for the installed documentation: what the
# program does, the sample session, printing, the terminal and scripted use,
# the exit status. How it is built and installed (the packages, the commands,
# the installed files) is left out, and the program is named as it is
# installed, on the PATH, not in the build tree.
#   spiraldo_user_readme(README.md OUTPUT "Section" ...)
function(spiraldo_user_readme readme output)
  file(READ ${readme} text)
  # Each section begins at a line "## Title"; the title and introduction come before the first.
  string(FIND "${text}" "\n## " first)
  if(first EQUAL -1)
    message(FATAL_ERROR "${readme} has no sections")
  endif()
  string(SUBSTRING "${text}" 0 ${first} kept)
  string(APPEND kept "\n")
  foreach(title ${ARGN})
    string(FIND "${text}" "\n## ${title}\n" start)
    if(start EQUAL -1)
      message(FATAL_ERROR "${readme} has no section '${title}' for the installed documentation")
    endif()
    math(EXPR start "${start} + 1")
    string(SUBSTRING "${text}" ${start} -1 rest)
    string(FIND "${rest}" "\n## " end)
    if(end EQUAL -1)
      set(section "${rest}")
    else()
      math(EXPR end "${end} + 1")
      string(SUBSTRING "${rest}" 0 ${end} section)
    endif()
    string(APPEND kept "${section}")
  endforeach()
  # No LICENSE stands beside the installed documentation (the package's copyright file holds it).
  string(REPLACE ": see [LICENSE](LICENSE)." "." kept "${kept}")
  string(REPLACE "build/spiraldo" "spiraldo" kept "${kept}")
  string(REGEX REPLACE "\n+$" "\n" kept "${kept}")
  file(WRITE ${output} "${kept}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${readme})
endfunction()
