#pragma once

// The keys of a dice-less table: "numberSequence", the values the turns play by, known in
// advance (in "TAD" and "RJT_GTI"), and "sequenceIndex", the current one (also in "UTS").

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace client::messages {

struct NumberSequence {
    std::optional<std::vector<std::string>> values;  // each value's text, as the strip shows it
    std::optional<int32_t> index;
    bool operator==(const NumberSequence&) const = default;
};

}  // namespace client::messages
