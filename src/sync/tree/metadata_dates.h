#pragma once
// How far ahead of this computer's clock the stamps of a team space's name file
// and member files may lie. A teammate's clock may drift a little; a stamp far
// ahead would win every later merge, so such a file is not taken on import and
// counts as absent when this computer writes its own over it.
#include <chrono>
#include <string_view>

#include "core/time.h"
#include "sync/tree/metadata_files.h"

namespace zelt::sync {

// The drift of a teammate's clock, never a stamp chosen to win every later merge.
inline constexpr std::chrono::minutes kMetadataClockLeeway{5};

// The stamp reads and lies more than the leeway after `now`; an unreadable one does not.
bool dated_ahead(std::string_view stamp, SystemTime now);
// Its updated_at, joined_at or left_at is dated ahead.
bool dated_ahead(const MemberFile& file, SystemTime now);
// Its changed_at is dated ahead.
bool dated_ahead(const NameFile& file, SystemTime now);

}  // namespace zelt::sync
