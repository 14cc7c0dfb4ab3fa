#pragma once
// What a command line prints, for the tests that read a file back with a
// tool of the system (pdfinfo, pdftotext, pdftoppm).
#include <string>

namespace zelt::testing {

// Runs `command` through the shell and answers its standard output; empty
// when it cannot start.
std::string command_output(const std::string& command);

}  // namespace zelt::testing
