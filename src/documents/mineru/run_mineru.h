#pragma once
// One document through the outside extraction program MinerU: the tool found
// in the configured places, run on the file under the time limit, and its
// output folder read into Markdown, linked pictures and a page count.
#include <filesystem>
#include <string>
#include <string_view>

#include "documents/extracted_text.h"

namespace zelt {
class Core;
}

namespace zelt::documents {

inline constexpr std::string_view kMineruNotInstalled =
    "MinerU not installed. Install with: conda create -n mineru python=3.12 && conda run -n mineru pip install "
    "'mineru[pipeline]'";
inline constexpr std::size_t kMineruErrorChars = 500;

// A successful run: the text, and the output folder its image paths point into.
struct MineruExtraction {
  ExtractedText extracted;
  std::filesystem::path output_folder;
};

// `ext` only forms `format` ("mineru-{ext}"). Every failure is AppError Other
// with the user's sentence, and removes the output folder once it was made;
// a success leaves the folder to the caller. Blocks until the tool is done.
MineruExtraction run_mineru(Core& core, const std::filesystem::path& input, std::string_view ext);

}  // namespace zelt::documents
