#pragma once
// Sentences of real prose for tests and benchmarks that need many texts: the
// licence texts every Debian system carries (/usr/share/common-licenses) and
// this project's own documentation, cut at sentence ends and blank lines,
// each sentence once, in a fixed order.
#include <string>
#include <vector>

namespace zelt::testing {

std::vector<std::string> real_sentences();

}  // namespace zelt::testing
