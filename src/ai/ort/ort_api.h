/*
 * Calls the ONNX Runtime library through its function table, without needing its header. Each
 * method of Api pairs a slot number with a function signature, and at() reads the pointer from
 * that slot for the call. The compiler cannot tell whether the two belong together, so they must
 * be checked against the library's own table when either changes. A returned OrtStatus is null on
 * success; otherwise the caller reads its code and message and then gives it to ReleaseStatus.
 * Objects made through an out parameter go back through their own Release method.
 */
#pragma once
// Our own declarations of the ONNX Runtime C API, as far as the engine uses it:
// opaque types, the enum values passed, and typed access to the slots of the
// function table that `OrtGetApiBase()->GetApi(version)` returns. The table only
// ever grows, so a slot's index never changes between versions.
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace zelt::ai::ort {

// These types are declared but never defined here, so they can be handled only by pointer. Being
// distinct, they let the compiler refuse a session where a tensor value is expected.
struct OrtEnv;
struct OrtStatus;
struct OrtSession;
struct OrtSessionOptions;
struct OrtRunOptions;
struct OrtValue;
struct OrtMemoryInfo;
struct OrtAllocator;
struct OrtTensorTypeAndShapeInfo;

// The version asked for: the lowest whose table has SessionOptionsSetEpSelectionPolicy.
inline constexpr std::uint32_t kApiVersion = 22;

// The signatures below pass the library's enums as int, so the compiler cannot catch a constant
// handed to the wrong parameter.
inline constexpr int kLoggingWarning = 2;
inline constexpr int kElementFloat = 1;
inline constexpr int kElementInt64 = 7;
inline constexpr int kDeviceAllocator = 0;
inline constexpr int kMemTypeDefault = 0;
inline constexpr int kEnableLayout = 3;     // graph optimisation level ORT_ENABLE_LAYOUT
inline constexpr int kMaxEfficiency = 5;    // execution-provider device policy

// The library owns this struct and its layout, so the two members must stay in this order. GetApi
// returns null when the loaded library does not support the version asked for.
struct OrtApiBase {
  const void* (*GetApi)(std::uint32_t version);
  const char* (*GetVersionString)();
};
using GetApiBaseFunction = const OrtApiBase* (*)();

// The function table, one typed member per slot used.
class Api {
 public:
  // Only the pointer is kept: the table belongs to the library, which must stay loaded as long as
  // this object is used. The table must not be null, because the methods read from it without
  // checking.
  explicit Api(const void* table) : table_(static_cast<const void* const*>(table)) {}

  OrtStatus* CreateStatus(int code, const char* message) const {
    return at<0, OrtStatus* (*)(int, const char*)>()(code, message);
  }
  int GetErrorCode(const OrtStatus* status) const { return at<1, int (*)(const OrtStatus*)>()(status); }
  // The text belongs to the status, so it has to be copied or used before ReleaseStatus.
  const char* GetErrorMessage(const OrtStatus* status) const {
    return at<2, const char* (*)(const OrtStatus*)>()(status);
  }
  OrtStatus* CreateEnv(int level, const char* log_id, OrtEnv** out) const {
    return at<3, OrtStatus* (*)(int, const char*, OrtEnv**)>()(level, log_id, out);
  }
  // The path is made of plain chars, which is the library's path type on platforms other than
  // Windows.
  OrtStatus* CreateSession(const OrtEnv* env, const char* path, const OrtSessionOptions* options,
                           OrtSession** out) const {
    return at<7, OrtStatus* (*)(const OrtEnv*, const char*, const OrtSessionOptions*, OrtSession**)>()(
        env, path, options, out);
  }
  // Names and values are matched by position, so input_names and inputs both hold input_count
  // entries, and output_names and outputs both hold output_count. A null entry in outputs makes
  // the library allocate that result, which the caller then releases with ReleaseValue.
  OrtStatus* Run(OrtSession* session, const OrtRunOptions* run_options, const char* const* input_names,
                 const OrtValue* const* inputs, std::size_t input_count, const char* const* output_names,
                 std::size_t output_count, OrtValue** outputs) const {
    return at<9, OrtStatus* (*)(OrtSession*, const OrtRunOptions*, const char* const*, const OrtValue* const*,
                                std::size_t, const char* const*, std::size_t, OrtValue**)>()(
        session, run_options, input_names, inputs, input_count, output_names, output_count, outputs);
  }
  OrtStatus* CreateSessionOptions(OrtSessionOptions** out) const {
    return at<10, OrtStatus* (*)(OrtSessionOptions**)>()(out);
  }
  OrtStatus* SetSessionGraphOptimizationLevel(OrtSessionOptions* options, int level) const {
    return at<23, OrtStatus* (*)(OrtSessionOptions*, int)>()(options, level);
  }
  OrtStatus* SetIntraOpNumThreads(OrtSessionOptions* options, int threads) const {
    return at<24, OrtStatus* (*)(OrtSessionOptions*, int)>()(options, threads);
  }
  // Key and value are both text, even for numeric settings. The slot number alone picks the
  // function; the place of a method in this class has no meaning.
  OrtStatus* AddSessionConfigEntry(OrtSessionOptions* options, const char* key, const char* value) const {
    return at<130, OrtStatus* (*)(OrtSessionOptions*, const char*, const char*)>()(options, key, value);
  }
  OrtStatus* SessionGetInputCount(const OrtSession* session, std::size_t* out) const {
    return at<30, OrtStatus* (*)(const OrtSession*, std::size_t*)>()(session, out);
  }
  OrtStatus* SessionGetOutputCount(const OrtSession* session, std::size_t* out) const {
    return at<31, OrtStatus* (*)(const OrtSession*, std::size_t*)>()(session, out);
  }
  // The index starts at 0 and stays below SessionGetOutputCount. The name is allocated with the
  // given allocator and must go back to that same one through AllocatorFree.
  OrtStatus* SessionGetOutputName(const OrtSession* session, std::size_t index, OrtAllocator* allocator,
                                  char** out) const {
    return at<37, OrtStatus* (*)(const OrtSession*, std::size_t, OrtAllocator*, char**)>()(session, index,
                                                                                          allocator, out);
  }
  // The tensor uses the caller's buffer without copying it, so the buffer must outlive the value.
  // The size is in bytes, not elements: a shape of 1 by 128 with kElementInt64 needs 1024.
  OrtStatus* CreateTensorWithDataAsOrtValue(const OrtMemoryInfo* info, void* data, std::size_t data_bytes,
                                            const std::int64_t* shape, std::size_t shape_length, int element_type,
                                            OrtValue** out) const {
    return at<49, OrtStatus* (*)(const OrtMemoryInfo*, void*, std::size_t, const std::int64_t*, std::size_t, int,
                                 OrtValue**)>()(info, data, data_bytes, shape, shape_length, element_type, out);
  }
  OrtStatus* IsTensor(const OrtValue* value, int* out) const {
    return at<50, OrtStatus* (*)(const OrtValue*, int*)>()(value, out);
  }
  // The pointer leads into the value's own storage and is dead once the value is released. It
  // carries no type, so the element type should be known before it is cast.
  OrtStatus* GetTensorMutableData(OrtValue* value, void** out) const {
    return at<51, OrtStatus* (*)(OrtValue*, void**)>()(value, out);
  }
  OrtStatus* GetTensorElementType(const OrtTensorTypeAndShapeInfo* info, int* out) const {
    return at<60, OrtStatus* (*)(const OrtTensorTypeAndShapeInfo*, int*)>()(info, out);
  }
  OrtStatus* GetDimensionsCount(const OrtTensorTypeAndShapeInfo* info, std::size_t* out) const {
    return at<61, OrtStatus* (*)(const OrtTensorTypeAndShapeInfo*, std::size_t*)>()(info, out);
  }
  // The caller supplies the array, sized by GetDimensionsCount: a shape of 1 by 128 by 384 has a
  // count of 3 and needs room for three numbers.
  OrtStatus* GetDimensions(const OrtTensorTypeAndShapeInfo* info, std::int64_t* values, std::size_t count) const {
    return at<62, OrtStatus* (*)(const OrtTensorTypeAndShapeInfo*, std::int64_t*, std::size_t)>()(info, values,
                                                                                                 count);
  }
  // This is the product of the dimensions, not their number: 1 by 128 by 384 gives 49152.
  OrtStatus* GetTensorShapeElementCount(const OrtTensorTypeAndShapeInfo* info, std::size_t* out) const {
    return at<64, OrtStatus* (*)(const OrtTensorTypeAndShapeInfo*, std::size_t*)>()(info, out);
  }
  // Each call makes a new info object, separate from the value, to be given to
  // ReleaseTensorTypeAndShapeInfo.
  OrtStatus* GetTensorTypeAndShape(const OrtValue* value, OrtTensorTypeAndShapeInfo** out) const {
    return at<65, OrtStatus* (*)(const OrtValue*, OrtTensorTypeAndShapeInfo**)>()(value, out);
  }
  OrtStatus* CreateMemoryInfo(const char* name, int allocator_type, int device, int mem_type,
                              OrtMemoryInfo** out) const {
    return at<68, OrtStatus* (*)(const char*, int, int, int, OrtMemoryInfo**)>()(name, allocator_type, device,
                                                                                 mem_type, out);
  }
  OrtStatus* AllocatorFree(OrtAllocator* allocator, void* p) const {
    return at<76, OrtStatus* (*)(OrtAllocator*, void*)>()(allocator, p);
  }
  // The default allocator is shared and stays the library's own, so it is not released by the
  // caller.
  OrtStatus* GetAllocatorWithDefaultOptions(OrtAllocator** out) const {
    return at<78, OrtStatus* (*)(OrtAllocator**)>()(out);
  }
  // The Release functions report no status. The environment goes last, after the sessions created
  // from it.
  void ReleaseEnv(OrtEnv* p) const { at<92, void (*)(OrtEnv*)>()(p); }
  void ReleaseStatus(OrtStatus* p) const { at<93, void (*)(OrtStatus*)>()(p); }
  void ReleaseMemoryInfo(OrtMemoryInfo* p) const { at<94, void (*)(OrtMemoryInfo*)>()(p); }
  void ReleaseSession(OrtSession* p) const { at<95, void (*)(OrtSession*)>()(p); }
  void ReleaseValue(OrtValue* p) const { at<96, void (*)(OrtValue*)>()(p); }
  void ReleaseTensorTypeAndShapeInfo(OrtTensorTypeAndShapeInfo* p) const {
    at<99, void (*)(OrtTensorTypeAndShapeInfo*)>()(p);
  }
  void ReleaseSessionOptions(OrtSessionOptions* p) const { at<100, void (*)(OrtSessionOptions*)>()(p); }
  // This is the highest slot used, so it sets the lowest usable table: one that ends earlier would
  // be read past its end.
  OrtStatus* SessionOptionsSetEpSelectionPolicy(OrtSessionOptions* options, int policy) const {
    return at<305, OrtStatus* (*)(OrtSessionOptions*, int)>()(options, policy);
  }

 private:
  // The slot is a template argument and the signature has to be spelled out by the caller, since
  // nothing in the table tells what a slot holds.
  template <std::size_t Slot, class Function>
  Function at() const {
    Function f;
    // The copy below fills a function pointer from exactly one slot, which works only where both
    // kinds of pointer have the same size.
    static_assert(sizeof f == sizeof(void*));
    // Copying the bytes avoids a cast from an object pointer to a function pointer, which C++
    // supports only conditionally. With 8-byte pointers, slot 9 is read from byte 72 of the table.
    std::memcpy(&f, &table_[Slot], sizeof f);
    return f;
  }

  const void* const* table_;
};

}  // namespace zelt::ai::ort
