/*
 * Joins two halves of a page around the report host's name and writes the result to disk when the
 * file differs. In the page, the script takes the token and the check page's address from its own
 * query, frames that page and waits for a message carrying the token. It then navigates to an
 * address with the fields "t" and "r", which the window's navigation filter reads.
 */
#include "commands/render_check/check_host_page.h"

#include <string>

#include "core/error.h"
#include "core/files.h"
#include "core/report_hosts.h"

namespace zelt::render_check {

namespace {

// The frame gets an opaque origin: it cannot reach the host page's document,
// navigate the window, open windows or submit forms. Only its posted message
// with the right token counts, once.
constexpr std::string_view kBeforeHost = R"HTML(<!doctype html>
<html>
<head>
<meta charset="utf-8">
<title>Zelt render check</title>
<style>
html, body { margin: 0; padding: 0; overflow: hidden; }
iframe { display: block; border: 0; width: 100vw; height: 100vh; }
</style>
</head>
<body>
<script>
(function () {
  "use strict";
  var query = new URLSearchParams(location.search);
  var token = query.get("t") || "";
  var page = query.get("p") || "";
  var sameOrigin = location.protocol + "//" + location.host + "/";
  if (!token || page.indexOf(sameOrigin) !== 0) return;

  var frame = document.createElement("iframe");
  frame.setAttribute("sandbox", "allow-scripts");
  document.body.appendChild(frame);

  var reported = false;
  window.addEventListener("message", function (event) {
    if (reported || event.source !== frame.contentWindow) return;
    var data = event.data;
    if (!data || typeof data !== "object" || data.t !== token || typeof data.r !== "string") return;
    reported = true;
    location.replace("https://)HTML";

constexpr std::string_view kAfterHost = R"HTML(/report?t=" + encodeURIComponent(token) +
                     "&r=" + encodeURIComponent(data.r));
  });

  function loadDirectly() { frame.src = page; }
  fetch(page).then(function (response) {
    return response.arrayBuffer();
  }).then(function (buffer) {
    if (buffer.byteLength > 1400000) { loadDirectly(); return; }
    var bytes = new Uint8Array(buffer);
    var text = "";
    for (var i = 0; i < bytes.length; i += 32768) {
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 32768));
    }
    frame.src = "data:text/html;charset=utf-8;base64," + btoa(text);
  }, loadDirectly);
})();
</script>
</body>
</html>
)HTML";

}  // namespace

std::string_view check_host_template() {
  // Built once, on the first call; being static, it outlives the views handed out.
  static const std::string text = std::string(kBeforeHost) + std::string(kRenderCheckReportHost) + std::string(kAfterHost);
  return text;
}

void ensure_check_host(const std::filesystem::path& file) {
  auto current = read_file(file);
  // No content to compare counts as a difference and leads to a write.
  if (current && *current == check_host_template()) return;
  try {
    write_file_atomic(file, check_host_template());
  } catch (const AppError& e) {
    throw AppError::other("could not write the check host: " + e.message());
  }
}

}  // namespace zelt::render_check
