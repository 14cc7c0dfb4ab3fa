#pragma once
// The navigation filter of a calculations window. The page reports by
// navigating to the sentinel report host: the filter reads the message from
// the address, completes whoever waits for it and refuses the navigation, so
// the page and its runtime stay loaded. Runs on the main thread; it never waits.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "commands/python/calculation_state.h"

namespace zelt::python {

// The decoded "r" value a report may carry.
inline constexpr std::size_t kMaxRuntimeReportBytes = 1'500'000;

struct WaiterCompletion {
  std::string key;
  RunOutcome outcome;
};

struct RuntimeNavigation {
  bool allowed = false;
  std::optional<WaiterCompletion> completion;
};

// The page's own address, with the query and fragment ignored, and "about:"
// and "blob:" addresses may be shown; nothing else.
bool allow_runtime_navigation(std::string_view address, std::string_view page_address);

// What a navigation of the window `label` to `address` means, given the token
// of the run whose job is in the page.
RuntimeNavigation judge_runtime_navigation(std::string_view address, const std::string& label,
                                           std::string_view page_address,
                                           const std::optional<std::string>& current_token);

// The filter: judges the navigation and completes the waiter it names.
bool on_runtime_navigation(CalculationState& state, const std::string& label, std::string_view page_address,
                           std::string_view address);

}  // namespace zelt::python
