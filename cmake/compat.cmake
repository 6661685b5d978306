# Stand-ins for what a toolchain lacks, from compat/, each behind a check of
# its own: a stand-in is used only where its check finds the gap.
include(CheckCXXSourceCompiles)
include(CheckIncludeFileCXX)
include(CheckCXXSymbolExists)

# std::source_location (the fatal report's location): the class of
# compat/source_location.h, given to every source.
check_cxx_source_compiles("#include <source_location>
int main() { return static_cast<int>(std::source_location::current().line()); }" SPIRALDO_HAS_SOURCE_LOCATION)
if(NOT SPIRALDO_HAS_SOURCE_LOCATION)
  add_compile_options(-include ${CMAKE_SOURCE_DIR}/compat/source_location.h)
endif()

# The gaps of the browser's C and C++ libraries. These stand-ins take the
# names of the system's headers they complete (most include the library's
# own with #include_next), so the browser build alone puts them on its path,
# each folder only where its check finds the gap.
if(EMSCRIPTEN)
  #   spiraldo_stand_in(FOLDER RESULT): compat/browser/FOLDER on the path unless RESULT
  function(spiraldo_stand_in folder result)
    if(NOT ${result})
      include_directories(SYSTEM ${CMAKE_SOURCE_DIR}/compat/browser/${folder})
    endif()
  endfunction()
  check_include_file_cxx(source_location SPIRALDO_HAS_SOURCE_LOCATION_HEADER)
  spiraldo_stand_in(source_location SPIRALDO_HAS_SOURCE_LOCATION_HEADER)
  # The floating-point conversions of <charconv> (the number format and reading).
  check_cxx_source_compiles("#include <charconv>
int main() { char text[32]; double value = 0; std::to_chars(text, text + 32, 1.5, std::chars_format::scientific, 3);
  return static_cast<int>(std::from_chars(text, text + 32, value).ec); }" SPIRALDO_HAS_FLOAT_CHARCONV)
  spiraldo_stand_in(charconv SPIRALDO_HAS_FLOAT_CHARCONV)
  # close_range, which a print command's child calls before its exec.
  check_cxx_symbol_exists(close_range unistd.h SPIRALDO_HAS_CLOSE_RANGE)
  spiraldo_stand_in(close_range SPIRALDO_HAS_CLOSE_RANGE)
  # syscall() and pidfd_open's number, for the wait on a print command's end.
  check_cxx_source_compiles("#include <sys/syscall.h>
#include <unistd.h>
int main() { return static_cast<int>(syscall(SYS_pidfd_open, 0, 0)); }" SPIRALDO_HAS_PIDFD_SYSCALL)
  spiraldo_stand_in(syscall SPIRALDO_HAS_PIDFD_SYSCALL)
  # The parallel port's status request.
  check_include_file_cxx(linux/lp.h SPIRALDO_HAS_LINUX_LP)
  spiraldo_stand_in(lp SPIRALDO_HAS_LINUX_LP)
endif()
