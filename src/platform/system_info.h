#pragma once
// What the program reports about the system it runs on.
#include <string>

namespace zelt::platform {

// "linux".
std::string os_name();
// The processor architecture the program was built for: "x86_64", "aarch64",
// "arm", "x86", "riscv64", … (the machine's name from uname otherwise).
std::string architecture();

}  // namespace zelt::platform
