// "swapn2.dat": the per-user bin-to-rating maps that bin_test writes and the
// predictor reads. No header: BINRATING uint16 [1..U, 1..N, 1..5], BINERROR uint16
// [1..U, 1..N, 1..5], CATERROR int32 [1..U, 1..N], back to back; 24 x U x N bytes.
// The reader knows N (from "weights.dat") and takes U as the count the length fits.
#pragma once

#include <cstdint>
#include <string>

#include "array.h"
#include "file_spec.h"
#include "paths.h"

namespace rl {

namespace files {
inline const FileSpec swapn2{"swapn2.dat", dataset_folder, "bin_test"};
}

int64_t bin_maps_bytes(int64_t users, int64_t ncat);

void write_bin_maps(const std::string& path, const Array<uint16_t>& BINRATING,
                    const Array<uint16_t>& BINERROR, const Array<int32_t>& CATERROR);

// The user count of a file of this length for ncat categories: `preferred` when the
// length fits it, otherwise the one count it fits; stops (exit 2) when it fits none.
// With no categories only an empty file fits, and the preferred count is taken.
int32_t bin_maps_users(const std::string& path, int32_t ncat, int32_t preferred);

// Sizes the three tables for users x ncat and reads them whole.
void read_bin_maps(const std::string& path, int32_t users, int32_t ncat,
                   Array<uint16_t>& BINRATING, Array<uint16_t>& BINERROR,
                   Array<uint32_t>& CATERROR);

}  // namespace rl
