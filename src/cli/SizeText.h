#pragma once
// Size conditions as people write them on a command line: a relation (>, <, =, !=, >=, <=) and
// a number of bytes, whole or with decimals, optionally followed by B, K, M, G or T (powers of
// 1024, any letter case): ">100K", ">=1.5G", "<=4096".

#include "core/search/SearchCondition.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace dexorin::cli {

// A size condition in whole bytes with one of the four relations every list offers: ">= N" is
// kept as "> N-1" and "<= N" as "< N+1", which is the same for whole bytes.
struct TSizeCondition {
    TRelation Relation = rlMore;
    std::int64_t Bytes = 0;
};

// The condition text gives, or nullopt when it is not one (no relation, no number, a negative
// or non-finite number, an unknown unit, more than 8 EiB). A fraction of a byte is rounded to
// the nearest byte.
[[nodiscard]] std::optional<TSizeCondition> ParseSizeCondition(std::string_view text);

} // namespace dexorin::cli
