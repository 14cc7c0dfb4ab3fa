/*
 * Supplies the import's clock; the fallback is static, so the returned reference stays valid after
 * the call.
 */
#include "sync/import/import_context.h"

namespace zelt::sync {

const platform::Clock& import_clock(const ImportContext& context) {
  static const platform::SystemClock system_clock;
  return context.clock ? *context.clock : system_clock;
}

std::string import_now_iso(const ImportContext& context) { return format_iso_millis(import_clock(context).now()); }

}  // namespace zelt::sync
