#pragma once
// The error manager both JPEG directions share. libjpeg reports errors through
// it and it long-jumps back to the caller's setjmp, so nothing between may
// need a destructor.
#include <cstdio>
// libjpeg's header needs size_t and FILE declared first.
#include <jpeglib.h>

#include <csetjmp>

namespace zelt::imaging {

struct JpegErrors {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX] = "";
};

// Points `err` at `errors`: failures long-jump with their message kept, and
// warnings are not printed.
inline jpeg_error_mgr* install_jpeg_errors(JpegErrors& errors) {
  jpeg_error_mgr* manager = jpeg_std_error(&errors.manager);
  manager->error_exit = [](j_common_ptr info) {
    auto* e = reinterpret_cast<JpegErrors*>(info->err);
    (*info->err->format_message)(info, e->message);
    std::longjmp(e->jump, 1);
  };
  manager->output_message = [](j_common_ptr) {};
  return manager;
}

}  // namespace zelt::imaging
