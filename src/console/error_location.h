#pragma once

#include <source_location>
#include <string>

namespace spiraldo {

// The place of an error as the fatal report names it: the module in 8
// characters, padded with blanks, and a code address SSSS:OOOO.
std::string location_module(const std::source_location& where);
std::string location_address(const std::source_location& where);

}  // namespace spiraldo
