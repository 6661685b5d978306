# The date of the latest entry of debian/changelog, as YYYY-MM-DD: the date
# in the header of the manual pages, which moves with each release and is
# the same in every build of one source. CMake configures again when the
# changelog changes.
#   spiraldo_changelog_date(CHANGELOG OUT_VARIABLE)
function(spiraldo_changelog_date changelog out)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${changelog})
  # The trailer line of an entry: " -- Name <address>  Wed, 23 Dec 2026 15:47:51 +0000".
  set(date_pattern ">  [A-Z][a-z][a-z], ([0-9][0-9]?) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
  file(STRINGS ${changelog} trailer REGEX "^ -- .*${date_pattern}" LIMIT_COUNT 1)
  if(NOT trailer MATCHES "${date_pattern}")
    message(FATAL_ERROR "${changelog}: no entry with a date")
  endif()
  set(day ${CMAKE_MATCH_1})
  set(year ${CMAKE_MATCH_3})
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  list(FIND months ${CMAKE_MATCH_2} month)
  if(month EQUAL -1)
    message(FATAL_ERROR "${changelog}: no month ${CMAKE_MATCH_2} in the latest date")
  endif()
  math(EXPR month "${month} + 1")
  foreach(part day month)
    string(LENGTH "${${part}}" digits)
    if(digits EQUAL 1)
      set(${part} "0${${part}}")
    endif()
  endforeach()
  set(${out} "${year}-${month}-${day}" PARENT_SCOPE)
endfunction()
