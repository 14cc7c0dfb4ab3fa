#pragma once
// Runs a database step with the connection while holding the database guard,
// for steps that run between parts that must not hold it (the file copying of
// an export, the git work of a sync).
#include "core/db/slot.h"

namespace zelt::sync {

class DatabaseRunner {
 public:
  explicit DatabaseRunner(db::DatabaseSlot& slot) : slot_(slot) {}
  // The step's result, or its error (AppError) thrown on.
  template <class F>
  auto operator()(F&& step) -> decltype(step(std::declval<db::Connection&>())) {
    return db::with_database(slot_, std::forward<F>(step));
  }

 private:
  db::DatabaseSlot& slot_;
};

}  // namespace zelt::sync
