/*
 * Opens a model file as an ONNX Runtime session, wraps three token buffers as tensors, runs them
 * and reads the first output as floats. Sessions, options, tensors and their descriptions sit in
 * owners that release them through the runtime's function table, so an exception on the way leaks
 * none of them. Inside, a runtime failure travels as OrtFailure; the methods that face the caller
 * turn it into an AppError worded for the step that failed. Tensors borrow the caller's buffers,
 * so these must stay alive and in place from binding until the run is over.
 */
#include "ai/ort/ort_session.h"

#include <array>
#include <string>
#include <system_error>

#include "ai/engine_messages.h"
#include "ai/ort/intra_op_threads.h"
#include "ai/ort/runtime.h"
#include "core/error.h"

namespace zelt::ai {

namespace {

using namespace ort;

// One runtime object, released through the table when it goes.
template <class T, void (Api::*Release)(T*) const>
class Owned {
 public:
  // Keeps the table's address, not a copy, so the table must outlive the owner.
  explicit Owned(const Api& api) : api_(&api) {}
  ~Owned() { reset(); }
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
  // The source is emptied so that one owner alone releases the object. Vectors of owners and the
  // hand-over of a session rely on this move.
  Owned(Owned&& o) noexcept : api_(o.api_), p_(o.p_) { o.p_ = nullptr; }
  T* get() const { return p_; }
  // For calls that write a new object through a pointer. The old object is released first, and the
  // pointer is null until the call fills it, so a call that fails without writing leaves nothing
  // to release.
  T** out() {
    reset();
    return &p_;
  }
  void reset() {
    if (p_) (api_->*Release)(p_);
    p_ = nullptr;
  }

 private:
  const Api* api_;
  T* p_ = nullptr;
};

using SessionOptions = Owned<OrtSessionOptions, &Api::ReleaseSessionOptions>;
using Session = Owned<OrtSession, &Api::ReleaseSession>;
using Value = Owned<OrtValue, &Api::ReleaseValue>;
using MemoryInfo = Owned<OrtMemoryInfo, &Api::ReleaseMemoryInfo>;
using ShapeInfo = Owned<OrtTensorTypeAndShapeInfo, &Api::ReleaseTensorTypeAndShapeInfo>;

// Names and tensors are paired by position: this order must match the buffers in bind_inputs, or
// the model gets the mask as its ids.
constexpr std::array<const char*, 3> kInputNames = {"input_ids", "attention_mask", "token_type_ids"};

class OrtInputs : public SessionInputs {
 public:
  explicit OrtInputs(const Api& api) : values{Value(api), Value(api), Value(api)} {}
  std::array<Value, 3> values;
};

class OrtOutputs : public SessionOutputs {
 public:
  OrtOutputs(const Api& api, std::size_t count) : api_(api) {
    // The owners start empty, one per model output; run fills them.
    values_.reserve(count);
    for (std::size_t i = 0; i < count; ++i) values_.emplace_back(api);
  }
  std::vector<Value>& values() { return values_; }

  // The span points into the first output's own memory, without a copy. It is valid only while
  // this object lives.
  std::span<const float> first_float_output() const override {
    try {
      if (values_.empty() || !values_.front().get()) throw OrtFailure("the model gave no output");
      OrtValue* value = values_.front().get();
      int is_tensor = 0;
      check(api_, api_.IsTensor(value, &is_tensor));
      if (!is_tensor) throw OrtFailure("the first output is not a tensor");
      ShapeInfo info(api_);
      check(api_, api_.GetTensorTypeAndShape(value, info.out()));
      int element_type = 0;
      check(api_, api_.GetTensorElementType(info.get(), &element_type));
      // Checked before the cast below, which would otherwise read other element types as floats.
      if (element_type != kElementFloat)
        throw OrtFailure(fmt::format("the first output holds elements of type {}, not 32-bit floats", element_type));
      std::size_t rank = 0;
      check(api_, api_.GetDimensionsCount(info.get(), &rank));
      std::vector<std::int64_t> dims(rank);
      check(api_, api_.GetDimensions(info.get(), dims.data(), dims.size()));
      std::size_t count = 0;
      bool unknown = false;
      // A negative dimension stands for an unknown size. The count then stays 0 and the span is
      // empty: {1, -1, 384} gives 0 elements, {1, 8, 384} gives 3072.
      for (auto d : dims) unknown = unknown || d < 0;
      if (!unknown) check(api_, api_.GetTensorShapeElementCount(info.get(), &count));
      void* data = nullptr;
      check(api_, api_.GetTensorMutableData(value, &data));
      // A null pointer is accepted for an output of no elements, where there is nothing to read.
      if (!data && count > 0) throw OrtFailure("the first output has no data");
      return {static_cast<const float*>(data), count};
    } catch (const OrtFailure& e) {
      throw AppError::ai(output_extraction_failed(e.what()));
    }
  }

 private:
  const Api& api_;
  std::vector<Value> values_;
};

class OrtInferenceSession : public InferenceSession {
 public:
  OrtInferenceSession(std::shared_ptr<const Runtime> runtime, Session session, std::size_t input_count,
                      std::vector<std::string> output_names)
      : runtime_(std::move(runtime)),
        session_(std::move(session)),
        input_count_(input_count),
        output_names_(std::move(output_names)) {
    // The pointers are taken from the member, after the move into it. They stay good only while
    // output_names_ is left unchanged.
    for (const auto& name : output_names_) output_name_pointers_.push_back(name.c_str());
  }

  std::unique_ptr<SessionInputs> bind_inputs(std::span<std::int64_t> ids, std::span<std::int64_t> mask,
                                             std::span<std::int64_t> type_ids) override {
    const Api& api = runtime_->api;
    try {
      MemoryInfo memory(api);
      // Describes the buffers as ordinary CPU memory, which lets the runtime use them where they
      // are.
      check(api, api.CreateMemoryInfo("Cpu", kDeviceAllocator, 0, kMemTypeDefault, memory.out()));
      auto inputs = std::make_unique<OrtInputs>(api);
      const std::array<std::span<std::int64_t>, 3> buffers = {ids, mask, type_ids};
      for (std::size_t i = 0; i < buffers.size(); ++i) {
        // One text per run, so the batch dimension is 1: seven tokens give the shape {1, 7} and 56
        // bytes.
        const std::array<std::int64_t, 2> shape = {1, static_cast<std::int64_t>(buffers[i].size())};
        // The runtime wants a pointer even for no tokens.
        void* data = buffers[i].empty() ? static_cast<void*>(&empty_) : buffers[i].data();
        check(api, api.CreateTensorWithDataAsOrtValue(memory.get(), data, buffers[i].size_bytes(), shape.data(),
                                                      shape.size(), kElementInt64, inputs->values[i].out()));
      }
      return inputs;
    } catch (const OrtFailure& e) {
      throw AppError::ai(tensor_failed(e.what()));
    }
  }

  std::unique_ptr<SessionOutputs> run(SessionInputs& given) override {
    const Api& api = runtime_->api;
    // The cast is unchecked: the inputs must come from bind_inputs.
    auto& inputs = static_cast<OrtInputs&>(given);
    // A model with two inputs is refused here with a clear sentence. One with more than three
    // passes, and the runtime judges whether the missing ones matter.
    if (input_count_ < kInputNames.size())
      throw AppError::ai(inference_failed(fmt::format("{} inputs were provided, but the model only accepts {}.",
                                                      kInputNames.size(), input_count_)));
    if (output_names_.empty())
      throw AppError::ai(output_extraction_failed("the model has no outputs"));
    std::array<const OrtValue*, 3> values{};
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = inputs.values[i].get();
    auto outputs = std::make_unique<OrtOutputs>(api, output_names_.size());
    // Null entries ask the runtime to allocate the outputs itself. The status is checked only once
    // they are owned, because check throws and these plain pointers would be lost.
    std::vector<OrtValue*> raw(output_names_.size(), nullptr);
    OrtStatus* status = api.Run(session_.get(), nullptr, kInputNames.data(), values.data(), values.size(),
                                output_name_pointers_.data(), raw.size(), raw.data());
    // Whatever the run made is owned from here on, also when it failed.
    for (std::size_t i = 0; i < raw.size(); ++i) *outputs->values()[i].out() = raw[i];
    try {
      check(api, status);
    } catch (const OrtFailure& e) {
      throw AppError::ai(inference_failed(e.what()));
    }
    return outputs;
  }

 private:
  // Declared before session_ and so destroyed after it: releasing the session still needs the
  // function table in here.
  std::shared_ptr<const Runtime> runtime_;
  Session session_;
  std::size_t input_count_;
  std::vector<std::string> output_names_;
  std::vector<const char*> output_name_pointers_;
  // Gives an empty buffer a non-null address. It is a member because the tensor keeps the pointer
  // after bind_inputs has returned; with a size of 0 bytes it is not read.
  std::int64_t empty_ = 0;
};

// Reads the names in the model's output order, which is the order run gets its results in. The
// default allocator belongs to the runtime and is not released here.
std::vector<std::string> output_names(const Api& api, const OrtSession* session) {
  std::size_t count = 0;
  check(api, api.SessionGetOutputCount(session, &count));
  OrtAllocator* allocator = nullptr;
  check(api, api.GetAllocatorWithDefaultOptions(&allocator));
  std::vector<std::string> names;
  for (std::size_t i = 0; i < count; ++i) {
    char* name = nullptr;
    check(api, api.SessionGetOutputName(session, i, allocator, &name));
    // The text is copied before the runtime's own string goes back to the allocator that made it.
    // A null name still takes a place, so positions stay aligned.
    names.emplace_back(name ? name : "");
    if (name) check(api, api.AllocatorFree(allocator, name));
  }
  return names;
}

}  // namespace

std::shared_ptr<OrtSessionFactory> OrtSessionFactory::with_threads(int intra_op_threads) {
  auto factory = std::make_shared<OrtSessionFactory>();
  factory->intra_op_threads_ = intra_op_threads;
  return factory;
}

// A fixed number wins; otherwise the cores are asked anew on each call, so sessions opened at
// different times may differ.
int OrtSessionFactory::intra_op_threads() const {
  return intra_op_threads_ ? *intra_op_threads_ : intra_op_threads_for(usable_cores());
}

// The runtime and its options come before the look at the model file, so when both library and
// model are missing, the library is what gets reported.
std::unique_ptr<InferenceSession> OrtSessionFactory::open(const std::filesystem::path& model_path, Logger& log) {
  std::shared_ptr<const Runtime> runtime;
  try {
    // Given candidates open a runtime anew on each call; without them all sessions share the
    // process's one.
    runtime = library_candidates_ ? open_runtime(*library_candidates_) : process_runtime(log);
  } catch (const OrtFailure& e) {
    throw AppError::ai(session_builder_failed(e.what()));
  }
  const Api& api = runtime->api;
  SessionOptions options(api);
  try {
    check(api, api.CreateSessionOptions(options.out()));
  } catch (const OrtFailure& e) {
    throw AppError::ai(session_builder_failed(e.what()));
  }
  // An older policy table only costs efficiency: its refusal is ignored.
  try {
    check(api, api.SessionOptionsSetEpSelectionPolicy(options.get(), kMaxEfficiency));
  } catch (const OrtFailure&) {
  }
  try {
    check(api, api.SetSessionGraphOptimizationLevel(options.get(), kEnableLayout));
  } catch (const OrtFailure& e) {
    throw AppError::ai(optimization_level_failed(e.what()));
  }
  // The runtime's own default is one thread per session on this platform.
  // Its other thread settings stay as they are: its threads spin briefly
  // between the model's steps, without which a short text's many small steps
  // each wait for sleeping threads to wake (a sentence took 1.5 times as long).
  try {
    check(api, api.SetIntraOpNumThreads(options.get(), intra_op_threads()));
  } catch (const OrtFailure& e) {
    throw AppError::ai(session_builder_failed(e.what()));
  }

  const std::string path = model_path.string();
  std::error_code ec;
  // Tested here to give a missing file its own sentence. With the error code the test does not
  // throw, and a path that cannot be examined counts as missing.
  if (!std::filesystem::exists(model_path, ec))
    throw AppError::ai(model_load_failed(path, model_file_missing(path)));
  try {
    Session session(api);
    check(api, api.CreateSession(runtime->env, path.c_str(), options.get(), session.out()));
    std::size_t inputs = 0;
    check(api, api.SessionGetInputCount(session.get(), &inputs));
    auto names = output_names(api, session.get());
    // The session gets its own share of the runtime, which keeps the function table alive after
    // this method returns.
    return std::make_unique<OrtInferenceSession>(runtime, std::move(session), inputs, std::move(names));
  } catch (const OrtFailure& e) {
    throw AppError::ai(model_load_failed(path, e.what()));
  }
}

}  // namespace zelt::ai
