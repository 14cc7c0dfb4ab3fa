/*
 * Loads PDFium, fills the function table and starts the library; destruction undoes this in
 * reverse. A file from a given folder has its owner and write permissions checked before dlopen,
 * and the whole table is bound before FPDF_InitLibrary runs.
 */
#include "documents/pdf/pdfium_library.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <fmt/format.h>

#include "core/error.h"
#include "core/files.h"
#include "documents/pdf/pdfium_location.h"

namespace zelt::documents {

namespace {

// Why a library file must not be loaded, or empty. Loading runs its code in
// this process, so the file follows the rule of the `.env` reader: nobody but
// its owner may write it, and its owner is root or the user running us.
std::string untrusted_reason(const std::filesystem::path& file) {
  struct stat st {};
  // stat follows symbolic links, so the owner and mode are those of the file a link points to.
  if (::stat(file.c_str(), &st) != 0) return std::strerror(errno);
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) return "the library file may be written by others than its owner";
  if (st.st_uid != 0 && st.st_uid != ::geteuid()) return "the library file belongs to another user";
  return {};
}

// dlerror forgets its message once read, so call this once, straight after the loader call that
// failed.
std::string loader_error() {
  const char* e = ::dlerror();
  return e ? e : "unknown loader error";
}

// T is deduced from the slot, so the address takes the exact pointer type declared in Api.
template <class T>
bool bind_symbol(void* handle, const char* name, T& slot) {
  slot = reinterpret_cast<T>(::dlsym(handle, name));
  return slot != nullptr;
}

// Binds every member of the table; the name of the first missing one on failure.
std::optional<std::string> bind_all(void* handle, pdfium::Api& api) {
// The one name serves as the string looked up and as the member filled, so an Api member must be
// spelled exactly like the exported function. A function added to Api needs a line here too, or
// its pointer stays null.
#define ZELT_BIND(name) \
  if (!bind_symbol(handle, #name, api.name)) return std::string(#name);
  ZELT_BIND(FPDF_InitLibrary)
  ZELT_BIND(FPDF_DestroyLibrary)
  ZELT_BIND(FPDF_GetLastError)
  ZELT_BIND(FPDF_LoadCustomDocument)
  ZELT_BIND(FPDF_CloseDocument)
  ZELT_BIND(FPDF_GetPageCount)
  ZELT_BIND(FPDF_LoadPage)
  ZELT_BIND(FPDF_ClosePage)
  ZELT_BIND(FPDF_GetPageWidthF)
  ZELT_BIND(FPDF_GetPageHeightF)
  ZELT_BIND(FPDFText_LoadPage)
  ZELT_BIND(FPDFText_ClosePage)
  ZELT_BIND(FPDFText_GetBoundedText)
  ZELT_BIND(FPDFText_CountChars)
  ZELT_BIND(FPDFText_GetUnicode)
  ZELT_BIND(FPDFText_IsGenerated)
  ZELT_BIND(FPDFText_GetFontSize)
  ZELT_BIND(FPDFText_GetLooseCharBox)
  ZELT_BIND(FPDFText_GetCharBox)
  ZELT_BIND(FPDFText_GetCharOrigin)
  ZELT_BIND(FPDFText_GetMatrix)
  ZELT_BIND(FPDFPage_CountObjects)
  ZELT_BIND(FPDFPage_GetObject)
  ZELT_BIND(FPDFPageObj_GetType)
  ZELT_BIND(FPDFFormObj_CountObjects)
  ZELT_BIND(FPDFFormObj_GetObject)
  ZELT_BIND(FPDFBitmap_Create)
  ZELT_BIND(FPDFBitmap_CreateEx)
  ZELT_BIND(FPDFBitmap_FillRect)
  ZELT_BIND(FPDFBitmap_GetBuffer)
  ZELT_BIND(FPDFBitmap_GetStride)
  ZELT_BIND(FPDFBitmap_GetWidth)
  ZELT_BIND(FPDFBitmap_GetHeight)
  ZELT_BIND(FPDFBitmap_Destroy)
  ZELT_BIND(FPDF_RenderPageBitmap)
#undef ZELT_BIND
  return std::nullopt;
}

}  // namespace

std::unique_ptr<PdfiumLibrary> PdfiumLibrary::bind(const std::optional<std::filesystem::path>& folder,
                                                   const std::string& system_library) {
  std::string file = system_library;
  // Holds file by reference, so the message shows the path assigned below; the system search names
  // no path.
  auto failure = [&](const std::string& error) {
    if (folder) return AppError::other(fmt::format("pdfium unavailable: {} ({})", error, file));
    return AppError::other(fmt::format("pdfium unavailable: {}", error));
  };
  if (folder) {
    file = path_text(*folder / kPdfiumLibraryFile);
    if (auto reason = untrusted_reason(*folder / kPdfiumLibraryFile); !reason.empty()) throw failure(reason);
  }
  const std::string to_load = folder ? (*folder / kPdfiumLibraryFile).string() : system_library;
  // RTLD_LOCAL keeps the symbols out of the lookup of libraries loaded later; RTLD_LAZY puts off
  // resolving function references until they are first called.
  void* handle = ::dlopen(to_load.c_str(), RTLD_LOCAL | RTLD_LAZY);
  if (!handle) throw failure(loader_error());
  pdfium::Api api{};
  // No PdfiumLibrary owns the handle yet, so this path must close it before throwing.
  if (auto missing = bind_all(handle, api)) {
    ::dlclose(handle);
    throw failure(fmt::format("missing function {}", *missing));
  }
  api.FPDF_InitLibrary();
  return std::unique_ptr<PdfiumLibrary>(new PdfiumLibrary(handle, api));
}

// The shutdown function lies inside the library, so it must run before dlclose. Documents and
// pages must be closed earlier still.
PdfiumLibrary::~PdfiumLibrary() {
  api_.FPDF_DestroyLibrary();
  ::dlclose(handle_);
}

}  // namespace zelt::documents
