#pragma once
// zeltctl --web-view: the shell inside zeltctl, without a "main" window, so
// commands that open hidden web views (render checks, calculations) run
// headless, for instance under xvfb-run.
#include <filesystem>
#include <functional>
#include <optional>

#include "core/config.h"
#include "zeltctl/session.h"

namespace zelt::ctl {

// Runs `work` on a worker thread while this thread runs the GTK loop; answers
// its status. Without a display it prints a sentence and answers 1.
int run_with_web_view(std::optional<std::filesystem::path> data_dir, AppConfig config,
                      const std::function<int(Session&)>& work);

}  // namespace zelt::ctl
