#pragma once
// Our own declarations of the few PDFium types and functions the program uses.
// The library ships without headers and is bound by name at run time, so the
// program starts (and reads PDF text another way) when it is missing.
#include <cstdint>

namespace zelt::documents::pdfium {

using FPDF_DOCUMENT = struct fpdf_document_t__*;
using FPDF_PAGE = struct fpdf_page_t__*;
using FPDF_TEXTPAGE = struct fpdf_textpage_t__*;
using FPDF_PAGEOBJECT = struct fpdf_pageobject_t__*;
using FPDF_BITMAP = struct fpdf_bitmap_t__*;
using FPDF_BOOL = int;

// A rectangle as FPDFText_GetLooseCharBox gives it, and a character's matrix.
struct FS_RECTF {
  float left;
  float top;
  float right;
  float bottom;
};
struct FS_MATRIX {
  float a, b, c, d, e, f;
};

// The file as PDFium reads it: blocks asked for by position; `m_GetBlock`
// answers non-zero when it filled the whole block.
struct FPDF_FILEACCESS {
  unsigned long m_FileLen;
  int (*m_GetBlock)(void* param, unsigned long position, unsigned char* buffer, unsigned long size);
  void* m_Param;
};

// FPDF_GetLastError codes.
inline constexpr unsigned long FPDF_ERR_SUCCESS = 0;
inline constexpr unsigned long FPDF_ERR_UNKNOWN = 1;
inline constexpr unsigned long FPDF_ERR_FILE = 2;
inline constexpr unsigned long FPDF_ERR_FORMAT = 3;
inline constexpr unsigned long FPDF_ERR_PASSWORD = 4;
inline constexpr unsigned long FPDF_ERR_SECURITY = 5;
inline constexpr unsigned long FPDF_ERR_PAGE = 6;

// FPDFPageObj_GetType answers.
inline constexpr int FPDF_PAGEOBJ_TEXT = 1;
inline constexpr int FPDF_PAGEOBJ_PATH = 2;
inline constexpr int FPDF_PAGEOBJ_IMAGE = 3;
inline constexpr int FPDF_PAGEOBJ_SHADING = 4;
inline constexpr int FPDF_PAGEOBJ_FORM = 5;

// Bitmap pixel layouts and render flags.
inline constexpr int FPDFBitmap_BGRA = 4;
inline constexpr int FPDF_ANNOT = 0x01;
inline constexpr int FPDF_REVERSE_BYTE_ORDER = 0x10;

// The bound functions, one member per exported name.
struct Api {
  void (*FPDF_InitLibrary)();
  void (*FPDF_DestroyLibrary)();
  unsigned long (*FPDF_GetLastError)();
  FPDF_DOCUMENT (*FPDF_LoadCustomDocument)(FPDF_FILEACCESS* file, const char* password);
  void (*FPDF_CloseDocument)(FPDF_DOCUMENT document);
  int (*FPDF_GetPageCount)(FPDF_DOCUMENT document);
  FPDF_PAGE (*FPDF_LoadPage)(FPDF_DOCUMENT document, int page_index);
  void (*FPDF_ClosePage)(FPDF_PAGE page);
  float (*FPDF_GetPageWidthF)(FPDF_PAGE page);
  float (*FPDF_GetPageHeightF)(FPDF_PAGE page);
  FPDF_TEXTPAGE (*FPDFText_LoadPage)(FPDF_PAGE page);
  void (*FPDFText_ClosePage)(FPDF_TEXTPAGE text_page);
  int (*FPDFText_GetBoundedText)(FPDF_TEXTPAGE text_page, double left, double top, double right, double bottom,
                                 unsigned short* buffer, int buffer_length);
  int (*FPDFText_CountChars)(FPDF_TEXTPAGE text_page);
  unsigned int (*FPDFText_GetUnicode)(FPDF_TEXTPAGE text_page, int index);
  int (*FPDFText_IsGenerated)(FPDF_TEXTPAGE text_page, int index);
  double (*FPDFText_GetFontSize)(FPDF_TEXTPAGE text_page, int index);
  FPDF_BOOL (*FPDFText_GetLooseCharBox)(FPDF_TEXTPAGE text_page, int index, FS_RECTF* rect);
  FPDF_BOOL (*FPDFText_GetCharBox)(FPDF_TEXTPAGE text_page, int index, double* left, double* right, double* bottom,
                                   double* top);
  FPDF_BOOL (*FPDFText_GetCharOrigin)(FPDF_TEXTPAGE text_page, int index, double* x, double* y);
  FPDF_BOOL (*FPDFText_GetMatrix)(FPDF_TEXTPAGE text_page, int index, FS_MATRIX* matrix);
  int (*FPDFPage_CountObjects)(FPDF_PAGE page);
  FPDF_PAGEOBJECT (*FPDFPage_GetObject)(FPDF_PAGE page, int index);
  int (*FPDFPageObj_GetType)(FPDF_PAGEOBJECT object);
  int (*FPDFFormObj_CountObjects)(FPDF_PAGEOBJECT form);
  FPDF_PAGEOBJECT (*FPDFFormObj_GetObject)(FPDF_PAGEOBJECT form, unsigned long index);
  FPDF_BITMAP (*FPDFBitmap_Create)(int width, int height, int alpha);
  FPDF_BITMAP (*FPDFBitmap_CreateEx)(int width, int height, int format, void* first_scan, int stride);
  FPDF_BOOL (*FPDFBitmap_FillRect)(FPDF_BITMAP bitmap, int left, int top, int width, int height,
                                   unsigned long color);
  void* (*FPDFBitmap_GetBuffer)(FPDF_BITMAP bitmap);
  int (*FPDFBitmap_GetStride)(FPDF_BITMAP bitmap);
  int (*FPDFBitmap_GetWidth)(FPDF_BITMAP bitmap);
  int (*FPDFBitmap_GetHeight)(FPDF_BITMAP bitmap);
  void (*FPDFBitmap_Destroy)(FPDF_BITMAP bitmap);
  void (*FPDF_RenderPageBitmap)(FPDF_BITMAP bitmap, FPDF_PAGE page, int start_x, int start_y, int size_x,
                                int size_y, int rotate, int flags);
};

}  // namespace zelt::documents::pdfium
