# The Italian manual page must say what the English one says: the same
# sections in the same order, each under its Italian title; within each the
# same shape (paragraphs, tagged and indented paragraphs, examples, breaks);
# the same tags for the options, the environment, the files and the exit
# statuses; the same examples, character for character; the same
# options, environment variables and paths named anywhere in the text; and
# the same date and hyphenation.
#   cmake -DENGLISH=man/spiraldo.1 -DITALIAN=man/it/spiraldo.1 -P manual_pages_check.cmake

# The Italian title of each English section; a section added to the English
# page needs its title here and its translation in the Italian page.
set(italian_NAME "NOME")
set(italian_SYNOPSIS "SINTASSI")
set(italian_DESCRIPTION "DESCRIZIONE")
set(italian_OPTIONS "OPZIONI")
set(italian_THE_DIALOGUE "IL DIALOGO")
set(italian_SCRIPTED_USE "USO NEGLI SCRIPT")
set(italian_THE_TERMINAL "IL TERMINALE")
set(italian_KEYS_AND_SIGNALS "TASTI E SEGNALI")
set(italian_ENVIRONMENT "AMBIENTE")
set(italian_FILES "FILE")
set(italian_EXIT_STATUS "STATO DI USCITA")
set(italian_EXAMPLES "ESEMPI")
set(italian_SEE_ALSO "VEDERE ANCHE")
# The sections whose tags (the line after .TP) name things and are not translated.
set(named_sections OPTIONS ENVIRONMENT FILES EXIT_STATUS)

# Reads a page into variables prefixed by its name:
#   <p>_sections  the section titles, in order, blanks as _ (THE_DIALOGUE)
#   <p>_shape_<i> the structural requests of section i, such as "PP TP IP RS nf fi RE"
#   <p>_tags_<i>  the tags of section i's tagged paragraphs, separated by |
#   <p>_examples  the lines between .nf and .fi, all examples in order
#   <p>_named     the options, environment variables and paths the text names
#   <p>_setting   the title line's name, section and date, and the requests of
#                 hyphenation and adjustment (nh, hy, ad, na), in order
function(read_page page prefix)
  file(READ ${page} text)
  # Semicolons and brackets would cut or join the lines of a CMake list.
  string(REPLACE ";" "<semicolon>" text "${text}")
  string(REPLACE "[" "<open>" text "${text}")
  string(REPLACE "]" "<close>" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")

  set(sections "")
  set(index -1)
  set(examples "")
  set(named "")
  set(setting "")
  set(in_example FALSE)
  set(next_is_tag FALSE)
  foreach(line IN LISTS lines)
    if(line MATCHES "^\\.TH +([^ ]+) +([^ ]+) +(\"[^\"]*\"|[^ ]+)")
      list(APPEND setting "TH ${CMAKE_MATCH_1} ${CMAKE_MATCH_2} ${CMAKE_MATCH_3}")
    elseif(line MATCHES "^\\.(nh|hy|ad|na)( |$)")
      list(APPEND setting "${line}")
    endif()
    if(next_is_tag)
      string(APPEND tags_${index} "${line}|")
      set(next_is_tag FALSE)
    endif()
    if(line MATCHES "^\\.(SH|SS) +\"?([^\"]*)\"?$")
      math(EXPR index "${index} + 1")
      string(REPLACE " " "_" title "${CMAKE_MATCH_2}")
      list(APPEND sections "${CMAKE_MATCH_1}:${title}")
      set(shape_${index} "")
      set(tags_${index} "")
      continue()
    endif()
    if(line MATCHES "^\\.(TP|IP|PP|RS|RE|nf|fi|br)( |$)")
      string(APPEND shape_${index} "${CMAKE_MATCH_1} ")
      if(CMAKE_MATCH_1 STREQUAL "TP")
        set(next_is_tag TRUE)
      elseif(CMAKE_MATCH_1 STREQUAL "nf")
        set(in_example TRUE)
      elseif(CMAKE_MATCH_1 STREQUAL "fi")
        set(in_example FALSE)
      endif()
      continue()
    endif()
    if(in_example)
      string(APPEND examples "${line}\n")
    endif()
    if(line MATCHES "^\\.\\\\\"")
      continue()  # a comment
    endif()
    # Long options (\-\-help), environment variables, paths.
    string(REGEX MATCHALL "\\\\-\\\\-[a-z]+" found "${line}")
    list(APPEND named ${found})
    string(REGEX MATCHALL "(^|[^A-Za-z0-9_])(SPIRALDO_[A-Z_]+|TERMINFO[A-Z_]*|TERM|PATH|LINES|COLUMNS)([^A-Za-z0-9_]|$)"
           found "${line}")
    foreach(variable IN LISTS found)
      string(REGEX REPLACE "^[^A-Z]|[^A-Z_]$" "" variable "${variable}")
      list(APPEND named "${variable}")
    endforeach()
    # A path stands at the start of a word: not the S/N of a prompt, nor $HOME/reports.txt.
    string(REGEX MATCHALL "(^|[ (\"])(~|@CMAKE_INSTALL_FULL_DATADIR@)?/[a-z][A-Za-z0-9_./-]*[A-Za-z0-9_/]" found
           "${line}")
    foreach(path IN LISTS found)
      string(REGEX REPLACE "^[ (\"]" "" path "${path}")
      list(APPEND named "${path}")
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES named)
  list(SORT named)

  set(${prefix}_sections "${sections}" PARENT_SCOPE)
  set(${prefix}_examples "${examples}" PARENT_SCOPE)
  set(${prefix}_named "${named}" PARENT_SCOPE)
  set(${prefix}_setting "${setting}" PARENT_SCOPE)
  foreach(i RANGE ${index})
    set(${prefix}_shape_${i} "${shape_${i}}" PARENT_SCOPE)
    set(${prefix}_tags_${i} "${tags_${i}}" PARENT_SCOPE)
  endforeach()
endfunction()

read_page(${ENGLISH} english)
read_page(${ITALIAN} italian)

set(faults "")
list(LENGTH english_sections count)
list(LENGTH italian_sections italian_count)
if(NOT count EQUAL italian_count)
  string(APPEND faults "\n  ${count} sections in English, ${italian_count} in Italian:"
                       "\n    ${english_sections}\n    ${italian_sections}")
endif()
if(italian_count LESS count)
  set(count ${italian_count})
endif()
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
  list(GET english_sections ${i} english_section)
  list(GET italian_sections ${i} italian_section)
  string(REGEX REPLACE "^[A-Z]+:" "" english_title "${english_section}")
  string(REGEX REPLACE "^[A-Z]+:" "" italian_title "${italian_section}")
  string(REPLACE "_" " " italian_title "${italian_title}")
  if(NOT DEFINED italian_${english_title})
    string(APPEND faults "\n  no Italian title is known for the section ${english_title}")
  elseif(NOT italian_title STREQUAL italian_${english_title})
    string(APPEND faults "\n  section ${i}: ${english_title} should be ${italian_${english_title}} in Italian, "
                         "not ${italian_title}")
  endif()
  if(NOT english_shape_${i} STREQUAL italian_shape_${i})
    string(APPEND faults "\n  ${english_title}: the paragraphs differ:"
                         "\n    English: ${english_shape_${i}}\n    Italian: ${italian_shape_${i}}")
  endif()
  list(FIND named_sections "${english_title}" named_at)
  if(NOT named_at EQUAL -1 AND NOT english_tags_${i} STREQUAL italian_tags_${i})
    string(APPEND faults "\n  ${english_title}: the tags differ:"
                         "\n    English: ${english_tags_${i}}\n    Italian: ${italian_tags_${i}}")
  endif()
endforeach()
foreach(section IN LISTS named_sections)
  string(REPLACE "_" " " spaced "${section}")
  if(NOT english_sections MATCHES "(^|;)SH:${section}(;|$)")
    string(APPEND faults "\n  the English page has no section ${spaced}")
  endif()
endforeach()
# One date, and words broken at the line's end alike (or in neither).
if(NOT english_setting STREQUAL italian_setting)
  string(APPEND faults "\n  the title or the hyphenation differ:\n    English: ${english_setting}"
                       "\n    Italian: ${italian_setting}")
endif()
if(NOT english_examples STREQUAL italian_examples)
  string(APPEND faults "\n  the examples differ:\n${english_examples}\n  and\n${italian_examples}")
endif()
if(NOT english_named STREQUAL italian_named)
  set(only_english ${english_named})
  list(REMOVE_ITEM only_english ${italian_named})
  set(only_italian ${italian_named})
  list(REMOVE_ITEM only_italian ${english_named})
  string(APPEND faults "\n  named only in English: ${only_english}\n  named only in Italian: ${only_italian}")
endif()
if(NOT faults STREQUAL "")
  string(REPLACE "<semicolon>" ";" faults "${faults}")
  string(REPLACE "<open>" "[" faults "${faults}")
  string(REPLACE "<close>" "]" faults "${faults}")
  message(FATAL_ERROR "${ITALIAN} does not say what ${ENGLISH} says:${faults}")
endif()
