// The model file's text: how values are written, what reads back, and how a text that is no
// model fails (the scripts' side of saving and loading is in tests/cli/test_models.py).
#include "graphics/Graphics_3D_Model.h"

#include <gtest/gtest.h>

namespace quarrow::test {
namespace {

TEST(ModelFile, ValuesAreWrittenWithTenDigitsAndFourDecimals) {
    // The cases show rounding at the fourth decimal, both 0.00004 and -0.00004 writing as 0.0000
    // with no sign, and values past ten integer digits switching to exponent form with ten
    // significant digits.
    const std::pair<double, const char*> cases[] = {
        {0, "0.0000"},
        {2.5, "2.5000"},
        {-1, "-1.0000"},
        {0.00004, "0.0000"},
        {-0.00004, "0.0000"},
        {0.00006, "0.0001"},
        {123456.78901, "123456.7890"},
        {1234567.891234, "1234567.8910"},
        {9999999999.0, "9999999999.0000"},
        {12345678901.5, "1.234567890e+10"},
    };
    for (auto [value, text] : cases) EXPECT_EQ(Model_FormatReal(value), text) << value;
}

TEST(ModelFile, RecordsReadBackAsWritten) {
    std::vector<RModelRecord> records;
    for (int32_t kind = kModelBegin; kind <= kModelFloor; ++kind) {
        RModelRecord r;
        r.kind = kind;
        // Each value is a multiple of 0.25, so four decimals hold it exactly and the records read
        // back can be compared for equality; kind 0 gives 0, -0.25, -0.5 and so on.
        for (size_t i = 0; i < r.values.size(); ++i) r.values[i] = kind * 0.5 - double(i) * 0.25;
        records.push_back(r);
    }
    const std::string text = Model_Write(records);
    // 100 is the version and 16 the record count, one record per kind from kModelBegin to
    // kModelFloor, followed by kind 0's first values.
    EXPECT_TRUE(text.starts_with("100\r\n16\r\n0 0.0000 -0.2500 -0.5000"));
    std::vector<RModelRecord> back;
    ASSERT_EQ(Model_Read(text, back), EModelRead::Ok);
    EXPECT_EQ(back, records);
    // A vertex at (1, 2.5, 3).
    EXPECT_EQ(Model_Write({{kModelVertex, {1, 2.5, 3}}}),
              "100\r\n1\r\n2 1.0000 2.5000 3.0000 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000 "
              "0.0000\r\n");
}

TEST(ModelFile, TextsThatAreNoModel) {
    // A kind (2) followed by ten values, the same layout as the vertex written above.
    const std::string record = " 2 1 2 3 0 0 0 0 0 0 0";
    // The count must match the records that follow, and each record needs a decimal integer kind
    // and ten finite decimal values; counts above 1000000 are TooLarge, while 1000000 itself gets
    // past that check and fails only for lacking records.
    const std::pair<std::string, EModelRead> cases[] = {
        {"100 1" + record, EModelRead::Ok},
        {"", EModelRead::Malformed},
        {"99 1" + record, EModelRead::BadVersion},
        {"100 -1", EModelRead::Malformed},
        {"100 2" + record, EModelRead::Malformed},
        {"100 1 2 1 2 3", EModelRead::Malformed},
        {"100 1 2 1 2 0x3 0 0 0 0 0 0 0", EModelRead::Malformed},
        {"100 1 2 1 2 1e999 0 0 0 0 0 0 0", EModelRead::Malformed},
        {"100 1 2.0 1 2 3 0 0 0 0 0 0 0", EModelRead::Malformed},
        {"100 1 16 1 2 3 0 0 0 0 0 0 0", EModelRead::Malformed},
        {"100 1000001", EModelRead::TooLarge},
        {"100 1000000", EModelRead::Malformed},
    };
    for (const auto& [text, want] : cases) {
        // Starting with one record shows that a failed read empties the output and a successful
        // one replaces rather than appends.
        std::vector<RModelRecord> out = {RModelRecord{}};
        EXPECT_EQ(Model_Read(text, out), want) << text;
        EXPECT_EQ(out.size(), want == EModelRead::Ok ? 1u : 0u) << text;
    }
}

TEST(ModelFile, TheTableReusesTheLowestEmptySlot) {
    C3D_ModelTable table;
    EXPECT_EQ(table.Create(), 0);
    EXPECT_EQ(table.Create(), 1);
    EXPECT_EQ(table.Create(), 2);
    table.Destroy(1);
    // Destroying a slot that was never created, like reading slot -1, does nothing.
    table.Destroy(7);
    EXPECT_EQ(table.Get(1), nullptr);
    EXPECT_EQ(table.Get(-1), nullptr);
    EXPECT_EQ(table.Create(), 1);
    EXPECT_EQ(table.Create(), 3);
}

TEST(ModelFile, AModelStopsAtItsBound) {
    C3D_Model m;
    for (size_t i = 0; i < kMaxModelRecords; ++i) ASSERT_TRUE(m.Add({kModelEnd, {}}));
    // Once kMaxModelRecords records are held, Add refuses and leaves the count unchanged.
    EXPECT_FALSE(m.Add({kModelEnd, {}}));
    EXPECT_EQ(m.Records().size(), kMaxModelRecords);
}

} // namespace
} // namespace quarrow::test
