#include <gtest/gtest.h>

#include <string>

#include "core/files.h"
#include "command_table/calls.h"
#include "support/test_core.h"

namespace zelt {
namespace {

// The argument records of the document commands, decoded in the dispatcher
// before any body runs: a malformed call already fails as it will once every
// body is built, and a well-formed one reaches the body.
TEST(DocumentRecordsTest, DecodeStrictlyThroughTheDispatcher) {
  testing::TestCore t;
  create_dirs(t.data_dir);
  struct Case {
    const char* command;
    const char* args;    // the payload's `args`, as the page writes it
    std::string answer;  // "ok …" or the rejection
  };
  const auto invalid = [](const char* command, const std::string& message) {
    return std::string("invalid args `args` for command `") + command + "`: " + message;
  };
  const Case cases[] = {
      // file_save: data is an array of byte values and nothing else
      {"file_save", R"({"filename":"a.bin","data":[1,256]})", invalid("file_save", "invalid value: integer `256`, expected u8")},
      {"file_save", R"({"filename":"a.bin","data":[1,1.5]})",
       invalid("file_save", "invalid type: floating point `1.5`, expected u8")},
      {"file_save", R"({"filename":"a.bin","data":"AQL/"})",
       invalid("file_save", "invalid type: string \"AQL/\", expected a sequence")},
      {"file_save", R"({"filename":"a.bin","data":[-1]})", invalid("file_save", "invalid value: integer `-1`, expected u8")},
      {"file_save", R"({"filename":"a.bin"})", invalid("file_save", "missing field `data`")},
      {"file_save", R"({"filename":"a.bin","filename":"b.bin","data":[]})",
       invalid("file_save", "duplicate field `filename`")},
      {"file_save", R"({"filename":"a.bin","data":[1],"subdir":5})",
       invalid("file_save", "invalid type: integer `5`, expected a string")},
      {"file_save", R"({"filename":"u.bin","data":[0,10,255],"unknown":{"x":1}})", "ok {\"path\":\"D/documents/u.bin\"}"},
      {"file_save", R"(["v.bin",[1, 2],""])", "ok {\"path\":\"D/v.bin\"}"},
      {"file_save", R"(["w.bin"])", invalid("file_save", "invalid length 1, expected struct FileSaveArgs with 3 elements")},
      // export_write_file
      {"export_write_file", R"({"path":"x.md"})", invalid("export_write_file", "missing field `contents`")},
      {"export_write_file", R"({"path":"x.md","contents":[104]})",
       invalid("export_write_file", "invalid type: sequence, expected a string")},
      // photo_stage_one
      {"photo_stage_one", R"({"src":"/p.heic","staging_dir":"s"})", invalid("photo_stage_one", "missing field `stem`")},
      // (a well-formed call reaches the body, whose guard refuses the relative folder that names nothing)
      {"photo_stage_one", R"({"src":"/p.heic","staging_dir":"s","stem":"p1","other":1})", "Invalid path"},
      // photo_assemble: pages by key or by position, rotations as signed 32-bit numbers
      {"photo_assemble", R"({"pages":[{"path":"a.jpg","rotation":90},["b.jpg",0]],"output_path":"o.pdf"})",
       "Invalid path"},
      {"photo_assemble", R"({"pages":[{"path":"a.jpg","rotation":-90}],"output_path":"o.pdf"})", "Invalid path"},
      {"photo_assemble", R"({"pages":[{"path":"a.jpg","rotation":45}],"output_path":"o.pdf"})", "Invalid path"},
      {"photo_assemble", R"({"pages":[{"path":"a.jpg","rotation":2147483648}],"output_path":"o.pdf"})",
       invalid("photo_assemble", "invalid value: integer `2147483648`, expected i32")},
      {"photo_assemble", R"({"pages":[{"path":"a.jpg","rotation":90.0}],"output_path":"o.pdf"})",
       invalid("photo_assemble", "invalid type: floating point `90.0`, expected i32")},
      {"photo_assemble", R"({"pages":["a.jpg"],"output_path":"o.pdf"})",
       invalid("photo_assemble", "invalid type: string \"a.jpg\", expected struct PhotoAssemblePage")},
      {"photo_assemble", R"({"pages":[["a.jpg"]],"output_path":"o.pdf"})",
       invalid("photo_assemble", "invalid length 1, expected struct PhotoAssemblePage with 2 elements")},
      {"photo_assemble", R"({"pages":[{"path":"a.jpg"}],"output_path":"o.pdf"})",
       invalid("photo_assemble", "missing field `rotation`")},
      {"photo_assemble", R"({"pages":[{"path":"a.jpg","rotation":0,"rotation":90}],"output_path":"o.pdf"})",
       invalid("photo_assemble", "duplicate field `rotation`")},
      {"photo_assemble", R"({"pages":{"path":"a.jpg","rotation":0},"output_path":"o.pdf"})",
       invalid("photo_assemble", "invalid type: map, expected a sequence")},
      // export_pdf_native
      {"export_pdf_native", R"({"html":"<p>x</p>","path":"/tmp/x.pdf"})", "window: there is no window in this process"},
      {"export_pdf_native", R"({"html":1,"path":"/tmp/x.pdf"})",
       invalid("export_pdf_native", "invalid type: integer `1`, expected a string")},
  };
  const std::string data = t.data_dir.string();
  for (const auto& c : cases) {
    Answer a = t.call(c.command, std::string(R"({"args":)") + c.args + "}");
    std::string text = a.ok ? "ok " + dump_compact(a.value) : a.value.get<std::string>();
    for (auto at = text.find(data); at != std::string::npos; at = text.find(data)) text.replace(at, data.size(), "D");
    EXPECT_EQ(text, c.answer) << c.command << " " << c.args;
  }
  EXPECT_EQ(read_file_or_throw(t.data_dir / "documents/u.bin"), std::string("\x00\x0a\xff", 3));
  Answer back = t.call("file_read", dump_compact(Json{{"args", {{"path", data + "/documents/u.bin"}}}}));
  ASSERT_TRUE(back.ok) << back.value;
  EXPECT_EQ(dump_compact(back.value), R"({"data":[0,10,255],"size":3})");
}

}  // namespace
}  // namespace zelt
