#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "PngUnfilterPaths.h"
#include "XOBPngUnfilter.h"

namespace {

using Bytes = std::vector<unsigned char>;

// The filters as the format defines them, one byte at a time.
Bytes ReferenceUnfilter(unsigned type, const Bytes& filtered, const Bytes& previous, int stride) {
    Bytes row(filtered.size());
    for (std::size_t i = 0; i < row.size(); ++i) {
        const bool hasLeft = i >= static_cast<std::size_t>(stride);
        const int a = hasLeft ? row[i - stride] : 0;
        const int b = previous[i];
        const int c = hasLeft ? previous[i - stride] : 0;
        int predictor = 0;
        switch (type) {
            case 1:
                predictor = a;
                break;
            case 2:
                predictor = b;
                break;
            case 3:
                predictor = (a + b) / 2;
                break;
            case 4: {
                const int p = a + b - c;
                const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
                predictor = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
                break;
            }
            default:
                break;
        }
        row[i] = static_cast<unsigned char>(filtered[i] + predictor);
    }
    return row;
}

// Random bytes, or bytes drawn from the values where sums wrap and Paeth ties.
Bytes Noise(std::mt19937& random, std::size_t size, bool extremes) {
    static const unsigned char kExtremes[] = {0, 1, 2, 127, 128, 129, 254, 255};
    Bytes bytes(size);
    for (unsigned char& byte : bytes) {
        byte = extremes ? kExtremes[random() % sizeof kExtremes]
                        : static_cast<unsigned char>(random());
    }
    return bytes;
}

// Each test runs on every instruction-set path of the filters that this
// build and processor can run (AvailablePaths), and leaves the best one in use.
class PngUnfilter : public testing::TestWithParam<XOBPngUnfilterPath> {
protected:
    void SetUp() override { ASSERT_TRUE(XOBUsePngUnfilterPath(GetParam())); }
    void TearDown() override { XOBUsePngUnfilterPath(XOBBestPngUnfilterPath()); }
};

// Every filter, every stride a PNG pixel can have, rows from one pixel to
// several 16-byte blocks with every kind of tail; the output buffer is guarded
// so a write past the row shows.
TEST_P(PngUnfilter, MatchesTheDefinitionForEveryFilterStrideAndRowLength) {
    std::mt19937 random(20240611);
    constexpr unsigned char kGuard = 0x5a;
    for (unsigned type = 0; type <= 4; ++type) {
        for (int stride : {1, 2, 3, 4, 6, 8}) {
            for (std::size_t pixels : {1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 33, 64, 100, 257}) {
                for (bool extremes : {false, true}) {
                    SCOPED_TRACE(testing::Message() << "filter " << type << ", stride " << stride
                                                    << ", " << pixels << " pixels");
                    const std::size_t size = pixels * stride;
                    const Bytes filtered = Noise(random, size, extremes);
                    const Bytes previous = Noise(random, size, extremes);
                    Bytes row(size + 16, kGuard);
                    ASSERT_TRUE(XOBUnfilterPngRow(type, filtered.data(), previous.data(),
                                                  row.data(), size, stride));
                    const Bytes tail(row.begin() + static_cast<long>(size), row.end());
                    row.resize(size);
                    EXPECT_EQ(row, ReferenceUnfilter(type, filtered, previous, stride));
                    EXPECT_EQ(tail, Bytes(16, kGuard));
                }
            }
        }
    }
}

// Two rows at once give what two single rows give, for every pair of filters
// (two Paeth rows of 3- and 4-byte pixels take their own path), every stride
// and short rows too; both outputs are guarded.
TEST_P(PngUnfilter, RowPairsMatchTwoSingleRows) {
    std::mt19937 random(777);
    constexpr unsigned char kGuard = 0xc3;
    for (unsigned type0 = 0; type0 <= 4; ++type0) {
        for (unsigned type1 = 0; type1 <= 4; ++type1) {
            for (int stride : {1, 2, 3, 4, 6, 8}) {
                for (std::size_t pixels : {1, 2, 3, 4, 5, 16, 17, 33}) {
                    for (bool extremes : {false, true}) {
                        SCOPED_TRACE(testing::Message()
                                     << "filters " << type0 << " and " << type1 << ", stride "
                                     << stride << ", " << pixels << " pixels");
                        const std::size_t size = pixels * stride;
                        const Bytes filtered0 = Noise(random, size, extremes);
                        const Bytes filtered1 = Noise(random, size, extremes);
                        const Bytes previous = Noise(random, size, extremes);
                        Bytes row0(size + 16, kGuard), row1(size + 16, kGuard);
                        ASSERT_TRUE(XOBUnfilterPngRowPair(type0, filtered0.data(), type1,
                                                          filtered1.data(), previous.data(),
                                                          row0.data(), row1.data(), size, stride));
                        const Bytes expected0 =
                            ReferenceUnfilter(type0, filtered0, previous, stride);
                        const Bytes expected1 =
                            ReferenceUnfilter(type1, filtered1, expected0, stride);
                        for (Bytes* row : {&row0, &row1}) {
                            EXPECT_EQ(Bytes(row->begin() + static_cast<long>(size), row->end()),
                                      Bytes(16, kGuard));
                            row->resize(size);
                        }
                        EXPECT_EQ(row0, expected0);
                        EXPECT_EQ(row1, expected1);
                    }
                }
            }
        }
    }
}

// Four rows at once give what four single rows give, for mixes of filters in
// every position (all Paeth, the serial filters among the others, each filter
// alone), from one pixel to rows whose tails take the edge steps; both SIMD
// paths take 3- and 4-byte pixels, and every path leaves the rest to the
// pairs. The inputs are exactly as long as the rows and the outputs are
// guarded.
TEST_P(PngUnfilter, RowQuadsMatchFourSingleRows) {
    static const unsigned kMixes[][4] = {
        {4, 4, 4, 4}, {4, 2, 4, 2}, {2, 4, 4, 1}, {3, 4, 0, 4}, {4, 3, 3, 4}, {3, 3, 3, 3},
        {1, 4, 2, 3}, {0, 0, 4, 4}, {0, 1, 2, 3}, {2, 2, 2, 2}, {1, 1, 1, 1}, {0, 0, 0, 0},
    };
    std::mt19937 random(4444);
    constexpr unsigned char kGuard = 0x5a;
    for (const unsigned* types : kMixes) {
        for (int stride : {1, 2, 3, 4, 6, 8}) {
            for (std::size_t pixels : {1, 2, 3, 4, 5, 6, 7, 16, 17, 33}) {
                for (bool extremes : {false, true}) {
                    SCOPED_TRACE(testing::Message()
                                 << "filters " << types[0] << types[1] << types[2] << types[3]
                                 << ", stride " << stride << ", " << pixels << " pixels");
                    const std::size_t size = pixels * stride;
                    const Bytes previous = Noise(random, size, extremes);
                    Bytes filtered[4], rows[4];
                    const unsigned char* in[4];
                    unsigned char* out[4];
                    for (int k = 0; k < 4; ++k) {
                        filtered[k] = Noise(random, size, extremes);
                        rows[k].assign(size + 16, kGuard);
                        in[k] = filtered[k].data();
                        out[k] = rows[k].data();
                    }
                    const bool quads =
                        XOBUnfilterPngRowQuad(types, in, previous.data(), out, size, stride);
                    const bool expected =
                        GetParam() != XOBPngUnfilterPath::kPortable && (stride == 3 || stride == 4);
                    ASSERT_EQ(quads, expected);
                    const Bytes* above = &previous;
                    Bytes expectedRows[4];
                    for (int k = 0; k < 4; ++k) {
                        expectedRows[k] = ReferenceUnfilter(types[k], filtered[k], *above, stride);
                        above = &expectedRows[k];
                        EXPECT_EQ(Bytes(rows[k].begin() + static_cast<long>(size), rows[k].end()),
                                  Bytes(16, kGuard));
                        rows[k].resize(size);
                        if (quads) {
                            EXPECT_EQ(rows[k], expectedRows[k]) << "row " << k;
                        }
                    }
                }
            }
        }
    }
}

// Many rows in one call give what single rows give: every stride, rows of
// one pixel (which keep the row above in registers) up to several pixels,
// each row's filter drawn at random so that every type follows every other,
// written to rows further apart than their bytes, with the gaps guarded. An
// unknown filter type stops the run at its row, the rows before it written.
TEST_P(PngUnfilter, RowRunsMatchSingleRows) {
    std::mt19937 random(9119);
    constexpr unsigned char kGuard = 0xa7;
    constexpr std::size_t kGap = 3;
    constexpr std::uint32_t kRows = 60;
    for (int stride : {1, 2, 3, 4, 6, 8}) {
        for (std::size_t pixels : {1, 2, 3, 5}) {
            for (bool extremes : {false, true}) {
                SCOPED_TRACE(testing::Message() << "stride " << stride << ", " << pixels
                                                << " pixels" << (extremes ? ", extremes" : ""));
                const std::size_t size = pixels * stride;
                const Bytes previous = Noise(random, size, extremes);
                Bytes filtered;
                std::vector<Bytes> expected;
                for (std::uint32_t y = 0; y < kRows; ++y) {
                    const unsigned type = random() % 5;
                    const Bytes bytes = Noise(random, size, extremes);
                    filtered.push_back(static_cast<unsigned char>(type));
                    filtered.insert(filtered.end(), bytes.begin(), bytes.end());
                    expected.push_back(
                        ReferenceUnfilter(type, bytes, y ? expected.back() : previous, stride));
                }
                Bytes rows(kRows * (size + kGap), kGuard);
                ASSERT_EQ(XOBUnfilterPngRows(filtered.data(), kRows, previous.data(), rows.data(),
                                             size + kGap, size, stride),
                          kRows);
                for (std::uint32_t y = 0; y < kRows; ++y) {
                    const auto at = rows.begin() + static_cast<long>(y * (size + kGap));
                    EXPECT_EQ(Bytes(at, at + static_cast<long>(size)), expected[y]) << "row " << y;
                    EXPECT_EQ(
                        Bytes(at + static_cast<long>(size), at + static_cast<long>(size + kGap)),
                        Bytes(kGap, kGuard));
                }
                const std::uint32_t bad = 37;
                filtered[bad * (size + 1)] = static_cast<unsigned char>(5 + random() % 251);
                rows.assign(rows.size(), kGuard);
                ASSERT_EQ(XOBUnfilterPngRows(filtered.data(), kRows, previous.data(), rows.data(),
                                             size + kGap, size, stride),
                          bad);
                const auto last = rows.begin() + static_cast<long>((bad - 1) * (size + kGap));
                EXPECT_EQ(Bytes(last, last + static_cast<long>(size)), expected[bad - 1]);
            }
        }
    }
}

TEST_P(PngUnfilter, RefusesFilterTypesBeyondPaeth) {
    const Bytes filtered(8, 1), previous(8, 2);
    Bytes row(8), rowBelow(8), quadRows[4] = {Bytes(8, 9), Bytes(8, 9), Bytes(8, 9), Bytes(8, 9)};
    const unsigned char* quadIn[4] = {filtered.data(), filtered.data(), filtered.data(),
                                      filtered.data()};
    unsigned char* quadOut[4] = {quadRows[0].data(), quadRows[1].data(), quadRows[2].data(),
                                 quadRows[3].data()};
    for (unsigned type : {5u, 6u, 128u, 255u}) {
        for (int k = 0; k < 4; ++k) {
            unsigned types[4] = {4, 4, 4, 4};
            types[k] = type;
            EXPECT_FALSE(XOBUnfilterPngRowQuad(types, quadIn, previous.data(), quadOut, 8, 4));
        }
        EXPECT_FALSE(XOBUnfilterPngRow(type, filtered.data(), previous.data(), row.data(), 8, 4));
        for (unsigned other : {0u, 4u}) {
            EXPECT_FALSE(XOBUnfilterPngRowPair(type, filtered.data(), other, filtered.data(),
                                               previous.data(), row.data(), rowBelow.data(), 8, 4));
            EXPECT_FALSE(XOBUnfilterPngRowPair(other, filtered.data(), type, filtered.data(),
                                               previous.data(), row.data(), rowBelow.data(), 8, 4));
        }
    }
    for (const Bytes& untouched : quadRows) EXPECT_EQ(untouched, Bytes(8, 9));
}

std::string PathName(const testing::TestParamInfo<XOBPngUnfilterPath>& info) {
    static const char* const kNames[] = {"Portable", "Sse2", "Avx2"};
    return kNames[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Paths, PngUnfilter, testing::ValuesIn(AvailablePngUnfilterPaths()),
                         PathName);

}  // namespace
