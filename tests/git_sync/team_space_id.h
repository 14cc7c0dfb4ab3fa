#pragma once
// The team space the tests of this folder keep folders, states and sign-ins
// for: one id, in the form a space's id has.
namespace zelt::testing {

inline constexpr const char* kTeam = "0f8e7a6b-1c2d-4e3f-8a9b-0c1d2e3f4a5b";

}  // namespace zelt::testing
