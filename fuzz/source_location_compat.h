#pragma once
// For clang before 15 with GNU libstdc++: <source_location> is empty there,
// since the library's class needs a compiler built-in that clang gained only
// in version 15. The earlier class from the Library Fundamentals TS has the
// same members and works with the built-ins clang has; the fuzz build alone
// is given it, by -include, when the compiler lacks the standard one.
#include <source_location>
#if !defined(__cpp_lib_source_location)
#include <experimental/source_location>
namespace std {
using source_location = std::experimental::source_location;
}
#endif
