// The instruction set a kernel runs with: the widest one the machine has (chosen at
// run time, so the build runs on any x86-64), or a narrower one that tests compare.
#pragma once

namespace cb {

enum class Kernel { best, avx512, avx2, plain };

// Whether the machine runs the kernel.
inline bool kernel_runs(Kernel kernel) {
  switch (kernel) {
    case Kernel::avx512:
      return __builtin_cpu_supports("avx512bw");
    case Kernel::avx2:
      return __builtin_cpu_supports("avx2");
    default:
      return true;
  }
}

// best as the widest the machine runs; any other as it is.
inline Kernel chosen(Kernel kernel) {
  if (kernel != Kernel::best) return kernel;
  if (kernel_runs(Kernel::avx512)) return Kernel::avx512;
  if (kernel_runs(Kernel::avx2)) return Kernel::avx2;
  return Kernel::plain;
}

// The compilation of a kernel for the instruction set chosen.
template <class Fn>
Fn kernel_for(Kernel kernel, Fn avx512, Fn avx2, Fn plain) {
  switch (chosen(kernel)) {
    case Kernel::avx512:
      return avx512;
    case Kernel::avx2:
      return avx2;
    default:
      return plain;
  }
}

}  // namespace cb
