#pragma once
// The model folder search's inputs as this process has them: ZELT_MODEL_DIR,
// the working folder and /proc/self/exe.
#include "ai/model_dir.h"

namespace zelt::program {

ai::ModelSearchInputs process_model_search_inputs();

}  // namespace zelt::program
