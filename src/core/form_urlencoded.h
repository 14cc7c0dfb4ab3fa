#pragma once
// Query texts in the application/x-www-form-urlencoded form of the WHATWG URL
// Standard: how pages write the pairs they send, and how we read them back.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zelt {

using FormPairs = std::vector<std::pair<std::string, std::string>>;

// Every pair of the query (no leading "?") in its order, repeated names kept:
// "+" reads as a space and percent escapes are decoded (malformed ones stay).
FormPairs read_form_pairs(std::string_view query);

// The value of the first or last pair with that name; none when there is none.
const std::string* first_form_value(const FormPairs& pairs, std::string_view name);
const std::string* last_form_value(const FormPairs& pairs, std::string_view name);

// "name=value" pairs joined by "&"; a space becomes "+", and every byte other
// than ASCII letters, digits and "*-._" becomes "%" and two uppercase hex digits.
std::string write_form_pairs(const FormPairs& pairs);

}  // namespace zelt
