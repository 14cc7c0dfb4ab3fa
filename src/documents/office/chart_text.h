#pragma once
// The words of a chart part (a slide's chart): its title, its series' names,
// its categories and its axis titles, which a reader sees on the slide. The
// numbers behind the bars are left out.
#include <string>
#include <string_view>
#include <vector>

#include "documents/office/part_relationships.h"
#include "documents/zip/document_zip.h"

namespace zelt::documents {

// Lines: the chart's title (a line per paragraph), the series' names parted
// by tabs, the categories parted by tabs (each once), then each axis title.
// Empty when the part has none or cannot be read; an XML error keeps what
// came before it.
std::string read_chart_text(DocumentZip& zip, std::string_view chart_part);

// The texts of the charts a slide shows (`chart_ids` through the slide's
// relationships), one after the other, each line ending in "\n".
std::string slide_charts_text(DocumentZip& zip, const PartRelationships& slide_relationships,
                              const std::vector<std::string>& chart_ids);

// Puts a slide's charts text on the lines after its own text.
void append_charts_text(std::string& slide_text, const std::string& charts_text);

}  // namespace zelt::documents
