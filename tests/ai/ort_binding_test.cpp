// Every slot of the runtime's function table that the engine uses, called on
// the real library with the tiny model: a wrong slot fails here, not in a
// user's session.
#include "ai/ort/runtime.h"

#include <gtest/gtest.h>

#include "ai/ort/ort_session.h"
#include "ai_fixtures.h"
#include "core/error.h"

namespace zelt::ai {
namespace {

using namespace ort;

TEST(OrtBinding, EverySlotUsedAnswersOnTheTinyModel) {
  Logger log;
  auto runtime = process_runtime(log);
  const Api& api = runtime->api;
  // The slots are checked against this one release; moving to another library version means
  // changing this line and running the test again.
  EXPECT_EQ(runtime->version, "1.30.0");

  // The status functions come first, because every check() below relies on them to report a
  // failure.
  OrtStatus* status = api.CreateStatus(2, "made here");
  ASSERT_NE(status, nullptr);
  EXPECT_EQ(api.GetErrorCode(status), 2);
  EXPECT_STREQ(api.GetErrorMessage(status), "made here");
  api.ReleaseStatus(status);
  try {
    check(api, api.CreateStatus(1, "a failure"));
    // Reached only if check() lets a status that isn't null pass; a null status means success.
    ADD_FAILURE() << "no failure";
  } catch (const OrtFailure& e) {
    EXPECT_STREQ(e.what(), "a failure");
  }

  // A second environment is the process's one again; releasing it keeps the first.
  OrtEnv* env = nullptr;
  check(api, api.CreateEnv(kLoggingWarning, "binding-test", &env));
  api.ReleaseEnv(env);

  // Options take effect when the session is created, so all of them are set before CreateSession.
  // The session doesn't need the object afterwards, and it can be released at once.
  OrtSessionOptions* options = nullptr;
  check(api, api.CreateSessionOptions(&options));
  check(api, api.SessionOptionsSetEpSelectionPolicy(options, kMaxEfficiency));
  check(api, api.SetSessionGraphOptimizationLevel(options, kEnableLayout));
  check(api, api.SetIntraOpNumThreads(options, 2));
  check(api, api.AddSessionConfigEntry(options, "session.intra_op.allow_spinning", "0"));
  const auto model = (testing::ai_model_folder("tiny384") / "model.onnx").string();
  OrtSession* session = nullptr;
  check(api, api.CreateSession(runtime->env, model.c_str(), options, &session));
  api.ReleaseSessionOptions(options);

  std::size_t inputs = 0, outputs = 0;
  check(api, api.SessionGetInputCount(session, &inputs));
  check(api, api.SessionGetOutputCount(session, &outputs));
  // The input and output counts handed to Run below must match these.
  EXPECT_EQ(inputs, 3u);
  EXPECT_EQ(outputs, 1u);
  OrtAllocator* allocator = nullptr;
  check(api, api.GetAllocatorWithDefaultOptions(&allocator));
  // The runtime allocates the name with this allocator, so it must go back to the same one, and
  // only after the comparison.
  char* name = nullptr;
  check(api, api.SessionGetOutputName(session, 0, allocator, &name));
  EXPECT_STREQ(name, "last_hidden_state");
  check(api, api.AllocatorFree(allocator, name));

  OrtMemoryInfo* memory = nullptr;
  check(api, api.CreateMemoryInfo("Cpu", kDeviceAllocator, 0, kMemTypeDefault, &memory));
  // One entry per token. Only the third token has type 1, so the last check can tell the type's
  // part from the id's.
  std::vector<std::int64_t> ids = {2, 5, 7, 3}, mask = {1, 1, 1, 1}, types = {0, 0, 1, 0};
  const std::int64_t shape[] = {1, 4};
  std::vector<OrtValue*> values;
  for (auto* buffer : {&ids, &mask, &types}) {
    OrtValue* v = nullptr;
    // The tensor wraps the vector's memory without copying it, so the three vectors must stay
    // alive and unresized until Run is done. The size is in bytes: 4 values · 8 = 32.
    check(api, api.CreateTensorWithDataAsOrtValue(memory, buffer->data(), buffer->size() * 8, shape, 2,
                                                  kElementInt64, &v));
    values.push_back(v);
  }
  // Names and values are matched by position, so this order must be that of the loop above.
  const char* input_names[] = {"input_ids", "attention_mask", "token_type_ids"};
  const char* output_names[] = {"last_hidden_state"};
  // Left null, so Run allocates the output itself, and the test has to release it.
  OrtValue* output = nullptr;
  check(api, api.Run(session, nullptr, input_names, values.data(), 3, output_names, 1, &output));

  int is_tensor = 0;
  check(api, api.IsTensor(output, &is_tensor));
  EXPECT_EQ(is_tensor, 1);
  OrtTensorTypeAndShapeInfo* info = nullptr;
  check(api, api.GetTensorTypeAndShape(output, &info));
  int type = 0;
  check(api, api.GetTensorElementType(info, &type));
  EXPECT_EQ(type, kElementFloat);
  std::size_t rank = 0, count = 0;
  check(api, api.GetDimensionsCount(info, &rank));
  // An ASSERT, because GetDimensions next writes into an array of three.
  ASSERT_EQ(rank, 3u);
  std::int64_t dims[3];
  check(api, api.GetDimensions(info, dims, 3));
  EXPECT_EQ(std::vector<std::int64_t>(dims, dims + 3), (std::vector<std::int64_t>{1, 4, 384}));
  check(api, api.GetTensorShapeElementCount(info, &count));
  // 1 · 4 · 384 = 1536 floats.
  EXPECT_EQ(count, 4u * 384);
  void* data = nullptr;
  // The pointer leads into the output's own memory and is valid only until ReleaseValue(output).
  check(api, api.GetTensorMutableData(output, &data));
  // Both files hold rows of 384 floats, one per token id in E and one per type in T. For d = 0 the
  // check reads out[768] = e[2688] + t[384].
  const auto e = testing::read_floats(testing::ai_model_folder("tiny384") / "E.bin");
  const auto t = testing::read_floats(testing::ai_model_folder("tiny384") / "T.bin");
  const float* out = static_cast<const float*>(data);
  // Token 2 ("seal", id 7) has type 1.
  for (std::size_t d = 0; d < 384; ++d) EXPECT_EQ(out[2 * 384 + d], e[7 * 384 + d] + t[384 + d]);

  api.ReleaseTensorTypeAndShapeInfo(info);
  api.ReleaseValue(output);
  for (auto* v : values) api.ReleaseValue(v);
  api.ReleaseMemoryInfo(memory);
  api.ReleaseSession(session);
}

TEST(OrtBinding, ALibraryThatCannotBeLoadedFailsTheSessionBuilder) {
  Logger log;
  // Built outside the try: constructing the factory must not throw, and the failure has to come
  // from open().
  OrtSessionFactory factory({"/nonexistent-zelt-folder/libonnxruntime.so.1"});
  try {
    (void)factory.open(testing::ai_model_folder("tiny384") / "model.onnx", log);
    ADD_FAILURE() << "opened";
  } catch (const AppError& e) {
    EXPECT_EQ(e.kind(), AppError::Kind::Ai);
    // The system loader words the rest of the message, so only the prefix and the library's name
    // are checked.
    EXPECT_EQ(e.message().rfind("ONNX session builder failed: ", 0), 0u) << e.message();
    EXPECT_NE(e.message().find("libonnxruntime.so.1"), std::string::npos) << e.message();
  }
}

}  // namespace
}  // namespace zelt::ai
