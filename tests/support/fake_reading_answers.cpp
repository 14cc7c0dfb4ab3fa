/*
 * Holds fixed JSON results for a document-reading pipeline and picks one by how the system text
 * begins. The skim, synthesis, deep read and index describe the same two-page manual for one
 * made-up pump, so the results of successive calls fit together. Nothing is kept between calls:
 * the answers are built afresh each time, and an unknown text gets the skim.
 */
#include "support/fake_reading_answers.h"

#include <utility>
#include <vector>

namespace zelt::testing {

// The lists with nothing to report are present as empty arrays and not left out. The page range 1
// to 2 covers the pages that the nodes of deep_read cite.
Json sample_reading() {
  return Json{{"sections", Json::array({Json{{"title", "Troubleshooting"},
                                             {"page_start", 1},
                                             {"page_end", 2},
                                             {"kind", "troubleshooting"}}})},
              {"notable", Json::array()},
              {"question_candidates", Json::array()},
              {"stubs", Json::array()}};
}

namespace {

// Unknown values, such as the document version and the machine key, are present as null. The
// identity and equipment key name the same pump as the other answers, so a change here needs the
// same change in the deep read and the index.
Json synthesis() {
  return Json{{"identity", {{"vendor", "Acme"}, {"equipment", "Turbo pump station"}, {"model", "TP-400"}, {"doc_version", nullptr}}},
              {"equipment_key", "acme-tp-400"},
              {"skim_summary",
               "A two-page troubleshooting guide for the Acme TP-400 turbo pump station. Its core is the pump-down "
               "procedure and the bearing temperature limit of 60 °C. A pump that trips on temperature needs its "
               "cooling water checked before anything else."},
              {"clarify_questions",
               Json::array({Json{{"question", "Which cooling does your TP-400 use?"}, {"options", Json::array({"Water", "Air"})}}})},
              {"placement",
               {{"machine_key", nullptr}, {"ambiguous_machines", Json::array()}, {"nature", "manual"},
                {"topics", "turbo pump troubleshooting"}, {"anchor_node_ids", Json::array()}}},
              {"entity_stubs", Json::array()}};
}

// One page number fills both ends of the source range, so each sample node lies on a single page.
// The confidence is the same for all of them.
Json node(const std::string& title, const std::string& type, const std::string& content, int page) {
  return Json{{"title", title}, {"node_type", type}, {"content", content}, {"confidence", 0.9},
              {"source_page_start", page}, {"source_page_end", page}};
}

// The link names its two ends by title, and each title must match a node above it letter for
// letter. Renaming a node means renaming it in the link too.
Json deep_read() {
  return Json{{"nodes", Json::array({node("Turbo pump bearing temperature limit", "specification",
                                          "The bearing temperature must stay below 60 °C; above it the controller trips.", 1),
                                     node("Pump-down procedure", "procedure",
                                          "Close the vent valve, start the backing pump, start the turbo pump at 10 mbar.", 2)})},
              {"links", Json::array({Json{{"source_title", "Pump-down procedure"},
                                          {"target_title", "Turbo pump bearing temperature limit"},
                                          {"link_type", "related"},
                                          {"description", "The procedure watches the limit."}}})}};
}

// The index is one Markdown string with its line breaks inside, and the empty spill list means
// nothing was moved out of it.
Json index_merge() {
  return Json{{"index_md", "# Acme TP-400\n## Identity\nAcme TP-400 turbo pump station.\n## Subsystems\n- Vacuum: the turbo and backing pumps."},
              {"spill", Json::array()}};
}

}  // namespace

// Each opening has to match the start of the system text exactly, so a reworded prompt no longer
// finds its row and falls through to the skim. The last four rows answer with empty lists, which
// is a valid result with nothing to do.
Json reading_answer_for(const std::string& system_text) {
  const std::vector<std::pair<std::string, Json>> answers = {
      {"You are Zelt's document skimmer", sample_reading()},
      {"You are Zelt, finalizing what you learned from skimming", synthesis()},
      {"You are Zelt's deep extractor", deep_read()},
      {"You maintain a machine knowledge index", index_merge()},
      {"You file knowledge nodes into ONE machine", Json{{"assignments", Json::array()}}},
      {"You maintain a machine skeleton", Json{{"ops", Json::array()}, {"summaries", Json::array()}}},
      {"You connect knowledge nodes", Json{{"links", Json::array()}}},
      {"You judge whether pairs", Json{{"decisions", Json::array()}}},
  };
  // Searching backwards from position 0 can only match at the start, so this is a prefix test: an
  // opening quoted later in the text doesn't count. No opening is a prefix of another, so the
  // order of the rows doesn't matter.
  for (const auto& [opening, answer] : answers)
    if (system_text.rfind(opening, 0) == 0) return answer;
  // An empty system text ends here as well, so an "emit" request without a system message still
  // gets a well-formed answer.
  return sample_reading();
}

}  // namespace zelt::testing
