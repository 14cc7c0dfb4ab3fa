/*
 * Starts a script, a load watch or a print on a web view and answers through an AnswerSender that
 * travels with the work as callback data. Printing is a chain: a script measures the page's
 * height, a paper of that height is set up, WebKit prints to a temporary PDF, and the finished
 * handler crops it and sends the bytes. Ownership moves along with each stage, so a path that
 * returns early drops its data, and the sender goes with it without having sent a value.
 */
#include "shell/web_view_steps.h"

#include <gtk/gtk.h>
#include <glib/gstdio.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/files.h"
#include "documents/pdf_export/tall_page_crop.h"

namespace zelt::shell {

namespace {

// WebKit lays a printed page out 1.25 CSS pixels to the point (its least
// shrink), so a paper of 656 points keeps the 820-pixel window's line breaks.
constexpr double kPixelsPerPoint = 1.25;
constexpr double kPaperWidth = 820 / kPixelsPerPoint;
// A paper exactly as tall as the document moves its last block to a second
// page; the slack is cropped away afterwards.
constexpr double kPaperSlack = 64;
// String() turns the number into a string, the only kind of value that on_height parses.
constexpr const char* kHeightScript = "String(document.documentElement.scrollHeight)";

struct Evaluation {
  platform::AnswerSender sender;
};

// Takes back the Evaluation that evaluate released, so each return frees it. A script that threw
// leaves value null, and a value that is no string is passed over; in both cases the sender goes
// unused.
void on_evaluated(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Evaluation> own(static_cast<Evaluation*>(data));
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
  if (error) g_error_free(error);
  if (!value) return;
  if (jsc_value_is_string(value)) {
    gchar* text = jsc_value_to_string(value);
    own->sender.send(std::string(text));
    g_free(text);
  }
  g_object_unref(value);
}

// Ownership passes to on_evaluated through the raw pointer; WebKit calls it on failure too, so the
// Evaluation is freed either way.
void evaluate(WebKitWebView* view, const std::string& script, std::unique_ptr<Evaluation> own) {
  webkit_web_view_evaluate_javascript(view, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                      nullptr, &on_evaluated, own.release());
}

// The name GTK gives its file printer in the desktop's language.
const char* file_printer_name() { return g_dgettext("gtk30", "Print to File"); }

// Owns the temporary file and folder of one print. The file is removed first, because g_rmdir
// takes only an empty folder. Both names stay empty until they are set, so a job dropped before
// that removes nothing.
struct PrintJob {
  explicit PrintJob(std::shared_ptr<platform::OneAnswer> answer) : sender(std::move(answer)) {}
  ~PrintJob() {
    if (!file.empty()) g_remove(file.c_str());
    if (!folder.empty()) g_rmdir(folder.c_str());
  }
  platform::AnswerSender sender;
  std::string folder;
  std::string file;
  double height = 0;  // the document's, in points
};

// Leaves the job alive, since on_print_finished still uses it and is the one that deletes it.
void on_print_failed(WebKitPrintOperation*, GError*, gpointer data) {
  // "finished" follows; the first of the two answers.
  static_cast<PrintJob*>(data)->sender.send(std::nullopt);
}

// Ends the job on success and after a failure. The file has to be read before the delete, because
// the job's destructor removes it; when it cannot be read, nothing is sent here.
void on_print_finished(WebKitPrintOperation* operation, gpointer data) {
  auto* job = static_cast<PrintJob*>(data);
  if (auto bytes = read_file(job->file)) {
    try {
      job->sender.send(pdf_export::crop_first_page_from_top(*bytes, job->height));
    } catch (const std::exception&) {
      // The exception is stopped here because GLib's C code called this handler and cannot be
      // unwound through.
      job->sender.send(std::nullopt);
    }
  }
  // Both handlers hold the raw job pointer, so they are disconnected before it is deleted.
  g_signal_handlers_disconnect_by_data(operation, data);
  delete job;
  // Gives up the reference from webkit_print_operation_new, held until now to keep the operation
  // alive while it prints.
  g_object_unref(operation);
}

// Until the job is released to the signal handlers, a return destroys it, which removes what was
// made so far and ends without an answer.
void print_document(WebKitWebView* view, std::unique_ptr<PrintJob> job, double document_pixels) {
  // GLib keeps the first temporary folder it saw; the process's own is read now.
  std::error_code ec;
  const std::string tmp = std::filesystem::temp_directory_path(ec).string();
  if (ec) return;
  gchar* folder = g_build_filename(tmp.c_str(), "zelt-print-XXXXXX", nullptr);
  // Replaces the X's in the buffer itself, so the real folder name is known only after this call.
  if (!g_mkdtemp_full(folder, 0700)) {
    g_free(folder);
    return;
  }
  job->folder = folder;
  g_free(folder);
  gchar* file = g_build_filename(job->folder.c_str(), "page.pdf", nullptr);
  job->file = file;
  g_free(file);
  gchar* uri = g_filename_to_uri(job->file.c_str(), nullptr, nullptr);
  if (!uri) return;
  // A document 1000 pixels tall gives 1000 / 1.25 = 800 points. The paper below is then 864 points
  // tall, and the crop gets 800 as the height to keep.
  job->height = document_pixels / kPixelsPerPoint;

  GtkPrintSettings* settings = gtk_print_settings_new();
  // Always a named printer: a print never falls through to a real one.
  gtk_print_settings_set_printer(settings, file_printer_name());
  gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
  gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
  g_free(uri);
  GtkPaperSize* paper =
      gtk_paper_size_new_custom("zelt-tall", "zelt-tall", kPaperWidth, job->height + kPaperSlack, GTK_UNIT_POINTS);
  gtk_print_settings_set_paper_size(settings, paper);
  GtkPageSetup* setup = gtk_page_setup_new();
  gtk_page_setup_set_paper_size(setup, paper);
  // With no margins the text gets the full 656 points of width, and the document's top lies at the
  // paper's top, from where the crop measures.
  for (auto set : {gtk_page_setup_set_top_margin, gtk_page_setup_set_bottom_margin, gtk_page_setup_set_left_margin,
                   gtk_page_setup_set_right_margin})
    set(setup, 0, GTK_UNIT_POINTS);
  // The settings and the page setup keep their own copies of the paper size.
  gtk_paper_size_free(paper);

  WebKitPrintOperation* operation = webkit_print_operation_new(view);
  webkit_print_operation_set_print_settings(operation, settings);
  webkit_print_operation_set_page_setup(operation, setup);
  g_object_unref(settings);
  g_object_unref(setup);
  // From here on_print_finished owns the job; both signals share the one pointer.
  PrintJob* own = job.release();
  g_signal_connect(operation, "failed", G_CALLBACK(on_print_failed), own);
  g_signal_connect(operation, "finished", G_CALLBACK(on_print_finished), own);
  webkit_print_operation_print(operation);
}

// Carries the job across the height script. GLib tracks a GWeakRef by its address, so this stays
// in one place on the heap from g_weak_ref_init until g_weak_ref_clear.
struct Measured {
  GWeakRef view;
  std::unique_ptr<PrintJob> job;
};

// Reads the height from text, so "1000" gives 1000. A failed script, another kind of value or text
// without a number leaves 0; then no print starts and the job is dropped with its sender.
void on_height(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Measured> own(static_cast<Measured*>(data));
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
  if (error) g_error_free(error);
  double pixels = 0;
  if (value) {
    if (jsc_value_is_string(value)) {
      gchar* text = jsc_value_to_string(value);
      pixels = std::strtod(text, nullptr);
      g_free(text);
    }
    g_object_unref(value);
  }
  // Gives a strong reference, or null when the view is gone; it is released at the end. The weak
  // reference must be cleared before Measured is freed.
  auto* view = static_cast<WebKitWebView*>(g_weak_ref_get(&own->view));
  g_weak_ref_clear(&own->view);
  if (!view) return;
  if (pixels > 0) print_document(view, std::move(own->job), pixels);
  g_object_unref(view);
}

// Answers for one load only. WebKit reports the finished event after a failed load as well, so a
// failure also answers "loaded".
void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  if (event != WEBKIT_LOAD_FINISHED) return;
  static_cast<platform::AnswerSender*>(data)->send("loaded");
  // Disconnecting frees the sender through the closure's destroy function, so this comes after the
  // send and data is not touched again.
  g_signal_handlers_disconnect_by_func(view, reinterpret_cast<gpointer>(&on_load_changed), data);
}

}  // namespace

void watch_load_step(WebKitWebView* view, std::shared_ptr<platform::OneAnswer> answer) {
  // Freed with the handler: a view that goes first closes the channel.
  auto* sender = new platform::AnswerSender(std::move(answer));
  g_signal_connect_data(view, "load-changed", G_CALLBACK(on_load_changed), sender,
                        [](gpointer data, GClosure*) { delete static_cast<platform::AnswerSender*>(data); },
                        static_cast<GConnectFlags>(0));
}

void evaluate_text_step(WebKitWebView* view, const std::string& script, std::shared_ptr<platform::OneAnswer> answer) {
  // Made before the null check, so that a missing view still destroys the sender and ends the
  // wait.
  std::unique_ptr<Evaluation> own(new Evaluation{platform::AnswerSender(std::move(answer))});
  if (!view) return;
  evaluate(view, script, std::move(own));
}

// Starts the print chain with the height script; on_height goes on to print_document. The job
// exists before the null check so that a missing view drops its sender.
void print_pdf_step(WebKitWebView* view, std::shared_ptr<platform::OneAnswer> answer) {
  auto job = std::make_unique<PrintJob>(std::move(answer));
  if (!view) return;
  auto measured = std::make_unique<Measured>();
  g_weak_ref_init(&measured->view, view);
  measured->job = std::move(job);
  webkit_web_view_evaluate_javascript(view, kHeightScript, -1, nullptr, nullptr, nullptr, &on_height,
                                      measured.release());
}

}  // namespace zelt::shell
