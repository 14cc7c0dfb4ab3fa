#pragma once
// The model folder search's inputs as this process has them: ZELT_MODEL_DIR,
// the working folder, /proc/self/exe and $XDG_DATA_HOME/zelt/models (default
// ~/.local/share/zelt/models).
#include "ai/model_dir.h"

namespace zelt::program {

ai::ModelSearchInputs process_model_search_inputs();

}  // namespace zelt::program
