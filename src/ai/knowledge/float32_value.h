#pragma once
// A number of the page's taken as a 32-bit float. A double beyond the float's
// range becomes ±infinity by an explicit check: converting it with a cast
// would be undefined.
namespace zelt::ai {

// The float nearest to `value` under round-to-nearest-even, ±infinity past the
// largest float (as IEEE 754 converts), NaN for NaN.
float float32_from_double(double value);

}  // namespace zelt::ai
