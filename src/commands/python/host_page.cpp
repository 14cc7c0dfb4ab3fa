/*
 * Builds the page that runs the calculations and the script that asks whether it still answers. In
 * the page the runtime loads first, then numpy, and then a `ready` report goes out; each job
 * passed to `__zeltRun` after that ends in a report carrying its token. A report is a navigation
 * to the report host with the JSON in the `r` parameter, which the policy's `connect-src` does not
 * govern. The page has to outlive the `ready` report to take a job, so that navigation must be
 * caught and not followed.
 */
#include "commands/python/host_page.h"

#include "core/report_hosts.h"

namespace zelt::python {

namespace {

// Stands in the `content` attribute of the policy's meta tag. The policy quotes its keywords with
// single quotes only, so it fits into the double-quoted attribute without escaping; a double quote
// in it would cut it short.
constexpr std::string_view kPlaceholder = "__POLICY__";

// Everything up to the report host's name; the page's script follows it.
constexpr std::string_view kBeforeHost = R"HTML(<!doctype html>
<html>
<head>
<meta charset="utf-8">
<meta http-equiv="Content-Security-Policy" content="__POLICY__">
<title>Zelt calculations</title>
</head>
<body>
<script type="module">
const REPORT = "https://)HTML";

// Results keep their first 4,000 characters, but errors their last 3,000, because a Python
// traceback names the exception at its end. Figures over the size limit are dropped first, then
// those past the fourth: of six with one too large, four are sent and `figures_dropped` is 2. A
// failure while drawing them costs only the figures. `encodeURIComponent` throws on a lone
// surrogate, so `send` falls back to a short error with the same token and the waiting run still
// gets its answer. If the runtime failed to load, `__zeltRun` does nothing and sends no report for
// the job.
constexpr std::string_view kAfterHost = R"HTML(/report?r=";
const MAX_TEXT = 20000;
const MAX_FIGURES = 4;
const MAX_FIGURE = 300000;
const MAX_RESULT = 4000;
const MAX_ERROR = 3000;
const MAX_FATAL = 500;
const quiet = () => {};

// 1. Every runtime file sits beside the page.
const base = new URL(".", location.href).href;

// 2. Nothing leaves the page. A request the policy refuses would never settle
// here, so the code would only hit its time limit: refuse at once instead.
const pageFetch = window.fetch.bind(window);
window.fetch = function (input, init) {
  let address = null;
  try {
    address = new URL(input instanceof Request ? input.url : String(input), base);
  } catch (e) {
    address = null;
  }
  if (address && address.href.startsWith(base)) return pageFetch(input, init);
  const where = address ? address.origin : "that address";
  return Promise.reject(new TypeError("calculations in Zelt have no network access (" + where + ")"));
};

function textOf(error) {
  return String(error && error.message !== undefined ? error.message : error);
}

function send(message) {
  let encoded;
  try {
    encoded = encodeURIComponent(JSON.stringify(message));
  } catch (e) {
    encoded = encodeURIComponent(JSON.stringify({
      token: message.token,
      error: "the result could not be sent back: it held text that cannot be encoded",
    }));
  }
  location.replace(REPORT + encoded);
}

// Output is kept line by line while it fits; one line may pass the limit.
function collector() {
  let text = "";
  return {
    add(line) {
      if (text.length <= MAX_TEXT) text += line + "\n";
    },
    text() {
      return text.length > MAX_TEXT ? text.slice(0, MAX_TEXT) + "\n... (cut)" : text;
    },
  };
}

function decodeBase64(data) {
  const binary = atob(data);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

const FIGURES = `
import base64, io
import matplotlib.pyplot as plt
figures = []
for number in plt.get_fignums():
    buffer = io.BytesIO()
    plt.figure(number).savefig(buffer, format="png", dpi=90, bbox_inches="tight")
    figures.append(base64.b64encode(buffer.getvalue()).decode("ascii"))
plt.close("all")
figures
`;

// 3. The runtime.
let pyodide = null;
try {
  const runtime = await import(base + "pyodide.mjs");
  pyodide = await runtime.loadPyodide({ indexURL: base, stdout: quiet, stderr: quiet });
  pyodide.runPython("import os\nos.environ['MPLBACKEND'] = 'Agg'");
} catch (e) {
  pyodide = null;
  send({ fatal: textOf(e).slice(0, MAX_FATAL) });
}

function figuresOf(report) {
  try {
    const scope = pyodide.toPy({});
    try {
      if (!pyodide.runPython("import sys\n'matplotlib.pyplot' in sys.modules", { globals: scope })) return;
      const made = pyodide.runPython(FIGURES, { globals: scope });
      const all = made.toJs();
      made.destroy();
      const kept = all.filter((figure) => figure.length <= MAX_FIGURE).slice(0, MAX_FIGURES);
      report.figures = kept;
      report.figures_dropped = all.length - kept.length;
    } finally {
      scope.destroy();
    }
  } catch (e) {
    delete report.figures;
    delete report.figures_dropped;
  }
}

async function run(job) {
  const report = { token: job.token };
  const out = collector();
  const err = collector();
  pyodide.setStdout({ batched: (line) => out.add(line) });
  pyodide.setStderr({ batched: (line) => err.add(line) });
  const started = performance.now();
  const written = [];
  let globals = null;
  try {
    try {
      pyodide.FS.mkdir("/data");
    } catch (e) {
      // it is there already
    }
    for (const file of job.files || []) {
      const path = "/data/" + file.name;
      pyodide.FS.writeFile(path, decodeBase64(file.data));
      written.push(path);
    }
    await pyodide.loadPackagesFromImports(job.code, { messageCallback: quiet, errorCallback: quiet });
    globals = pyodide.toPy({});
    const value = await pyodide.runPythonAsync(job.code, { globals });
    if (value !== undefined && value !== null) {
      report.result = String(value).slice(0, MAX_RESULT);
      if (typeof value.destroy === "function") value.destroy();
    }
  } catch (e) {
    const message = textOf(e);
    report.error = message.length > MAX_ERROR ? "..." + message.slice(-MAX_ERROR) : message;
  }
  figuresOf(report);
  if (globals) {
    try {
      globals.destroy();
    } catch (e) {
      // already gone
    }
  }
  for (const path of written) {
    try {
      pyodide.FS.unlink(path);
    } catch (e) {
      // already gone
    }
  }
  report.stdout = out.text();
  report.stderr = err.text();
  report.ms = Math.round(performance.now() - started);
  send(report);
}

// 4. The entry point: it returns at once, the report comes by navigation.
window.__zeltRun = function (job) {
  if (pyodide) run(job);
};

// 5. numpy is in most calculations: it loads while the model still writes its call.
if (pyodide) {
  try {
    await pyodide.loadPackage("numpy", { messageCallback: quiet, errorCallback: quiet });
    pyodide.runPython("import numpy");
  } catch (e) {
    // a calculation that needs it will say so
  }
  send({ ready: true });
}
</script>
</body>
</html>
)HTML";

}  // namespace

// Joined once, on the first call, and kept in a static string, so the returned view stays valid
// after the call. The host goes between the two halves, inside the script's `REPORT` text.
std::string_view host_page_template() {
  static const std::string page = std::string(kBeforeHost) + std::string(kPythonReportHost) + std::string(kAfterHost);
  return page;
}

// Fills in a copy, so the shared template keeps its placeholder. The result of `find` is used
// unchecked: a template without the placeholder would make `replace` throw `std::out_of_range`.
std::string host_page() {
  std::string page(host_page_template());
  page.replace(page.find(kPlaceholder), kPlaceholder.size(), HOST_PAGE_POLICY);
  return page;
}

// Uses the same address and `r` parameter as the page's own reports, so the answer
// `{"alive":true}` arrives by the same way. It carries no token, as it belongs to no run.
std::string probe_script() {
  return "location.replace(\"https://" + std::string(kPythonReportHost) +
         "/report?r=\" + encodeURIComponent(JSON.stringify({ alive: true })));";
}

}  // namespace zelt::python
