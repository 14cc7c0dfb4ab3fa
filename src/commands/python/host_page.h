#pragma once
// The calculations window's page: it loads the runtime from the `pyodide`
// scheme, takes jobs through `window.__zeltRun` and reports by navigating to
// the calculations' report host.
#include <string>
#include <string_view>

namespace zelt::python {

// The page's address; the runtime's files are addressed beside it.
inline constexpr std::string_view kHostPageAddress = "pyodide://localhost/host.html";
inline constexpr std::string_view kHostPageName = "host.html";

// Sent as a header and stated in the page. "http://pyodide.localhost" is how
// some web views name the scheme's origin; it stays so the policy reads the
// same everywhere.
inline constexpr std::string_view HOST_PAGE_POLICY =
    "default-src 'none'; script-src pyodide: http://pyodide.localhost 'wasm-unsafe-eval' 'unsafe-eval' "
    "'unsafe-inline'; connect-src pyodide: http://pyodide.localhost; img-src data: blob:; style-src "
    "'unsafe-inline'; worker-src 'none'; frame-src 'none'; object-src 'none'; base-uri 'none'; form-action 'none'";

// The template, holding "__POLICY__" once.
std::string_view host_page_template();
// The template with the policy in place.
std::string host_page();

// What the native side evaluates to ask a ready page whether it still answers.
std::string probe_script();

}  // namespace zelt::python
