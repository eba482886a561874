/*
 * Computes the bin test directly from a BinModel and turns models and results into the
 * little-endian bytes of the input files and the expected "swapn2.dat". literal_bin_test works per
 * user u in two passes: for each j whose USERSCORE is not -1 it fits, per bin 1..5, the star g
 * with least squared error over the user's ratings that BINSCORE row j puts in that bin, giving
 * BINRATING, BINERROR and CATERROR; then it predicts each of the user's ratings from the j with
 * the lowest BINERROR for that movie's bin, summing squared errors into total and counts into
 * predicted.
 */
#include "bin_test_reference.h"

#include <string>

#include "convert.h"

namespace {

// Little-endian bytes of the values, as the record files hold them.
template <class T>
void append_le(std::string& out, T value) {
  // Explicit shifts give little-endian bytes whatever the host order; widening to uint64_t keeps
  // the low bytes of negative values in two's complement.
  for (std::size_t i = 0; i < sizeof(T); ++i)
    out.push_back(static_cast<char>((static_cast<uint64_t>(value) >> (8 * i)) & 0xff));
}
template <class T>
std::string le_bytes(const std::vector<T>& values) {
  std::string s;
  for (T v : values) append_le(s, v);
  return s;
}

}  // namespace

BinResult literal_bin_test(const BinModel& d) {
  const int32_t A = d.A, U = d.U, N = d.N;
  auto BINSCORE = [&](int32_t j, int32_t m) { return d.BINSCORE[(j - 1) * A + (m - 1)]; };
  BinResult out;
  out.BINRATING.assign(static_cast<std::size_t>(U) * N * 5, 0);
  out.BINERROR.assign(static_cast<std::size_t>(U) * N * 5, 0);
  // CATERROR starts as a copy of USERSCORE, so entries skipped as -1 keep -1.
  out.CATERROR = d.USERSCORE;
  auto BINRATING = [&](int32_t u, int32_t j, int32_t b) -> uint16_t& {
    return out.BINRATING[((u - 1) * N + (j - 1)) * 5 + (b - 1)];
  };
  auto BINERROR = [&](int32_t u, int32_t j, int32_t b) -> uint16_t& {
    return out.BINERROR[((u - 1) * N + (j - 1)) * 5 + (b - 1)];
  };
  std::vector<float> ITEMBIN(A + 1);
  std::vector<uint8_t> ITEMSTARS(A + 1);
  float total = 0;
  int32_t predicted = 0;
  for (int32_t u = 1; u <= U; ++u) {
    for (int32_t j = 1; j <= N; ++j) {
      // No score for this j: every bin error becomes 65535, the mark the prediction pass skips,
      // and BINRATING stays 0.
      if (d.USERSCORE[(u - 1) * N + (j - 1)] == -1) {
        for (int b = 1; b <= 5; ++b) BINERROR(u, j, b) = 65535;
        continue;
      }
      int32_t cnt = 0;
      int32_t STARCOUNT[6] = {0, 0, 0, 0, 0, 0};
      for (int32_t r = d.UEND[u - 1] + 1; r <= d.UEND[u]; ++r) {
        uint8_t w = BINSCORE(j, d.UMOVIE[r]);
        if (w == 0) continue;
        cnt = cnt + 1;
        ITEMBIN[cnt] = w;
        ITEMSTARS[cnt] = d.USTARS[r];
        STARCOUNT[d.USTARS[r]] += 1;
      }
      float BINBEST[6];
      for (int b = 1; b <= 5; ++b) {
        float best = 500000;
        int bestg = 0;
        // Strict < keeps the lowest g on ties; a bin with no ratings gives s = 0 for every g, so
        // its BINRATING is 1.
        for (int g = 1; g <= 5; ++g) {
          float s = 0;
          for (int32_t i = 1; i <= cnt; ++i)
            if (ITEMBIN[i] == b) {
              long double dd = g - ITEMSTARS[i];
              s = static_cast<float>(s + dd * dd);
            }
          if (s < best) best = s, bestg = g;
        }
        BINBEST[b] = best;
        BINRATING(u, j, b) = static_cast<uint16_t>(bestg);
      }
      for (int b = 1; b <= 5; ++b) {
        if (STARCOUNT[b] > 0) {
          int32_t x = rl::round_to_int(static_cast<long double>(BINBEST[b]) / STARCOUNT[b] * 1000);
          // Capping at 65534 keeps 65535 free as the no-data mark.
          BINERROR(u, j, b) = static_cast<uint16_t>(x > 65534 ? 65534 : x);
        } else {
          BINERROR(u, j, b) = 65535;
        }
      }
      float s = 0;
      for (int32_t i = 1; i <= cnt; ++i) {
        long double dd = BINRATING(u, j, static_cast<int32_t>(ITEMBIN[i])) - ITEMSTARS[i];
        s = static_cast<float>(s + dd * dd);
      }
      int32_t& caterror = out.CATERROR[(u - 1) * N + (j - 1)];
      // No rated movie in any bin gives -1; otherwise the mean squared error times 1000 plus one,
      // so a perfect fit scores 1.
      if (cnt == 0)
        caterror = -1;
      else
        caterror = rl::round_to_int(static_cast<long double>(s) / cnt * 1000 + 1);
    }
    float s = 0;
    int32_t n = 0;
    for (int32_t r = d.UEND[u - 1] + 1; r <= d.UEND[u]; ++r) {
      int32_t m = d.UMOVIE[r];
      float bestq = 10000000;
      int32_t bestj = 0, valid = 0;
      for (int32_t j = 1; j <= N; ++j) {
        uint8_t w = BINSCORE(j, m);
        if (w == 0) continue;
        uint16_t q = BINERROR(u, j, w);
        if (q == 65535) continue;
        // Strict < keeps the lowest j among equal errors.
        if (q < bestq) bestq = q, bestj = j;
        valid = valid + 1;
      }
      if (valid >= 1) {
        int32_t p = BINRATING(u, bestj, BINSCORE(bestj, m));
        n = n + 1;
        long double dd = p - d.USTARS[r];
        s = static_cast<float>(s + dd * dd);
      }
    }
    total = total + s;
    predicted = predicted + n;
  }
  out.total = total;
  out.predicted = predicted;
  return out;
}

std::string userdata_bytes(const BinModel& d) {
  std::string s;
  // Layout: A, R and U as int32, UEND, then UMOVIE[1..R] as uint16 and USTARS[1..R] as uint8; R is
  // the last UEND, 0 for an empty UEND.
  int32_t R = d.UEND.empty() ? 0 : d.UEND.back();
  append_le<int32_t>(s, d.A);
  append_le<int32_t>(s, R);
  append_le<int32_t>(s, d.U);
  for (int32_t v : d.UEND) append_le<int32_t>(s, v);
  for (int32_t r = 1; r <= R; ++r) append_le<uint16_t>(s, d.UMOVIE[r]);
  for (int32_t r = 1; r <= R; ++r) append_le<uint8_t>(s, d.USTARS[r]);
  return s;
}

std::string weights_bytes(const BinModel& d) {
  std::string s;
  append_le<int32_t>(s, d.N);
  for (uint8_t b : d.BINSCORE) append_le<uint8_t>(s, b);
  for (int32_t v : d.USERSCORE) append_le<int32_t>(s, v);
  return s;
}

std::string swapn2_bytes(const BinResult& r) {
  return le_bytes(r.BINRATING) + le_bytes(r.BINERROR) + le_bytes(r.CATERROR);
}
