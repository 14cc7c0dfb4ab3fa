#pragma once
// The cores this process may run on, for work spread over them.
namespace zelt {

// The cores of this process's affinity mask, at least 1.
unsigned usable_cores();

}  // namespace zelt
