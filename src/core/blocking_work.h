#pragma once
// Running a command's database and file work on the blocking pool. An AppError
// raised by the work travels back as it is; anything else means the task itself
// ended abnormally, which the command reports as its own sentence.
#include <exception>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "core/core.h"
#include "core/error.h"

namespace zelt {

// `task_failed` heads the message: "{task_failed}: {what went wrong}".
template <class F>
auto run_blocking_work(Core& core, std::string_view task_failed, F&& work) -> decltype(work()) {
  try {
    return core.run_blocking(std::forward<F>(work));
  } catch (const AppError&) {
    throw;
  } catch (const std::exception& e) {
    throw AppError::other(fmt::format("{}: {}", task_failed, e.what()));
  } catch (...) {
    throw AppError::other(fmt::format("{}: unknown failure", task_failed));
  }
}

}  // namespace zelt
