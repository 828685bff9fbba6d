/*
 * Tests the object archive in several ways. Primitive values and counts are written and read back.
 * The byte layout of class tags and back-references is checked. Owning containers go through a
 * file and are loaded with a required class. Truncated, corrupted, unknown-class, wrong-schema,
 * duplicate-ownership, oversized and deeply nested input is rejected. ArchItem's static live
 * counter is the leak check: after each load, whether it succeeds or fails, the count must drop
 * back to the objects still held.
 */
#include "base/Archive.h"
#include "base/ObArray.h"
#include "support/ObContainers.h"

#include <gtest/gtest.h>
#include <memory>

namespace {
// A serializable test object counting live instances.
class ArchItem : public CObject {
    DECLARE_SERIAL(ArchItem)
  public:
    ArchItem() { ++live; }
    ~ArchItem() override { --live; }
    // Storing and loading use the same field order; changing one side alone makes stored bytes
    // read back wrongly.
    void Serialize(CArchive& ar) override {
        if (ar.IsStoring())
            ar << value << name << ratio;
        else
            ar >> value >> name >> ratio;
    }
    int32_t value = 0;
    std::string name;
    double ratio = 0;
    // Constructions minus destructions, so a load that leaks or frees too much shows up as a
    // nonzero count.
    static int live;
};
int ArchItem::live = 0;
// Schema 3 goes out with the class's tag, and data carrying another schema for this class is
// refused.
IMPLEMENT_SERIAL(ArchItem, CObject, 3)

std::vector<uint8_t> StoreOf(const CObject* o) {
    CArchive ar;
    ar << o;
    return ar.Data();
}

// Returns a raw object; the container it is added to takes ownership.
ArchItem* Item(int32_t value, const std::string& name = "", double ratio = 0) {
    auto* it = new ArchItem;
    it->value = value, it->name = name, it->ratio = ratio;
    return it;
}

// Three items, a null, and a list holding one more item.
std::unique_ptr<CObArrayX> MakeArray() {
    // The array is owning: once the unique_ptr drops it, live is back to 0, so the X containers
    // delete what they hold, including the inner list's item.
    auto a = std::make_unique<CObArrayX>();
    for (int i = 0; i < 3; ++i)
        a->Add(Item(i * 10, "item" + std::to_string(i), i / 4.0));
    a->Add(nullptr);
    auto* inner = new CObListX;
    inner->AddTail(Item(99));
    a->Add(inner);
    return a;
}
} // namespace

TEST(Archive, ValuesRoundTripWithCountAndStringEscapes) {
    CArchive out;
    // At 70000 characters the length cannot fit a 16-bit field, so the string's long-length form
    // is exercised.
    std::string longText(70000, 'x');
    out << int8_t(-5) << uint16_t(0xBEEF) << int32_t(-123456) << uint64_t(1ull << 40) << 2.5f
        << -0.125 << true << std::string("abc") << longText;
    // 0xFFFE is the largest count that fits the short form, since 0xFFFF marks the escape; 0x12345
    // must take the escaped form.
    out.WriteCount(0xFFFE);
    out.WriteCount(0x12345);
    // Count escape: 0xFFFF then the DWORD.
    CArchive in(out.Data().data(), out.Data().size());
    std::tuple<int8_t, uint16_t, int32_t, uint64_t, float, double, bool, std::string> back;
    auto& [a, b, c, d, e, f, g, s] = back;
    std::string l;
    in >> a >> b >> c >> d >> e >> f >> g >> s >> l;
    EXPECT_EQ(back, std::tuple(int8_t(-5), uint16_t(0xBEEF), -123456, 1ull << 40, 2.5f, -0.125,
                               true, std::string("abc")));
    EXPECT_EQ(l, longText);
    EXPECT_EQ(in.ReadCount(), 0xFFFEu);
    EXPECT_EQ(in.ReadCount(), 0x12345u);
    // Every byte has been consumed, and one more read throws rather than returning garbage.
    EXPECT_EQ(in.Remaining(), 0u);
    EXPECT_THROW(in.ReadCount(), CArchiveException);
}

TEST(Archive, LayoutOfClassTagsAndBackReferences) {
    CObArray arr;
    ArchItem x;
    arr.Add(&x);
    arr.Add(&x);
    arr.Add(nullptr);
    std::vector<uint8_t> d = StoreOf(&arr);
    // New class CObArray: FFFF, schema 0, length 8, name.
    std::vector<uint8_t> head = {0xFF, 0xFF, 0, 0, 8, 0, 'C', 'O', 'b', 'A', 'r', 'r', 'a', 'y'};
    ASSERT_GE(d.size(), head.size() + 2);
    EXPECT_TRUE(std::equal(head.begin(), head.end(), d.begin()));
    // Bytes 0-13 hold the class tag, schema and name, so the element count sits at 14-15 and the
    // item's tag at 16.
    EXPECT_EQ(d[14], 3);    // count
    EXPECT_EQ(d[16], 0xFF); // new class ArchItem (index 3), schema 3
    EXPECT_EQ(d[18], 3);
    // After the item's data: back-reference to object 4, then null.
    std::vector<uint8_t> tail = {4, 0, 0, 0};
    // Tags share one numbering: 1 the CObArray class, 2 the array, 3 the ArchItem class, 4 x. So
    // the second x is tag 4, and the null is tag 0.
    EXPECT_TRUE(std::equal(tail.begin(), tail.end(), d.end() - 4));

    CObject* o = nullptr;
    ASSERT_EQ(LoadObject(d.data(), d.size(), o), 1);
    auto* back = dynamic_cast<CObArray*>(o);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->GetSize(), 3);
    EXPECT_EQ(back->GetAt(0), back->GetAt(1)); // shared object stays shared
    EXPECT_EQ(back->GetAt(2), nullptr);
    // A plain CObArray does not own its elements, so the shared item is deleted once by hand.
    delete back->GetAt(0);
    delete back;
}

TEST(Archive, OwningContainersRoundTripThroughFile) {
    std::string path = ::testing::TempDir() + "arch_roundtrip.bin";
    // The temporary array is destroyed at the end of this statement, which is why live is 0
    // straight after.
    ASSERT_EQ(StoreObject(path, MakeArray().get()), 1);
    EXPECT_EQ(ArchItem::live, 0);
    CObject* o = nullptr;
    ASSERT_EQ(LoadObject(path, o, RUNTIME_CLASS(CObArrayX)), 1);
    auto* a = dynamic_cast<CObArrayX*>(o);
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->GetSize(), 5);
    auto* i2 = dynamic_cast<ArchItem*>(a->GetAt(2));
    ASSERT_NE(i2, nullptr);
    EXPECT_EQ(std::tie(i2->value, i2->name, i2->ratio), std::tuple(20, "item2", 0.5));
    EXPECT_EQ(a->GetAt(3), nullptr);
    auto* inner = dynamic_cast<CObListX*>(a->GetAt(4));
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(static_cast<ArchItem*>(inner->GetHead())->value, 99);
    // Three items plus the one inside the list; the null slot adds none.
    EXPECT_EQ(ArchItem::live, 4);
    delete a;
    EXPECT_EQ(ArchItem::live, 0);
    // Wrong class required, missing file.
    EXPECT_EQ(LoadObject(path, o, RUNTIME_CLASS(CObListX)), 0);
    EXPECT_EQ(o, nullptr);
    EXPECT_EQ(LoadObject(path + ".missing", o), 0);
    EXPECT_EQ(ArchItem::live, 0);
}

TEST(Archive, TruncatedOrCorruptedBytesFailOrLoadWithoutLeaks) {
    const std::vector<uint8_t> d = StoreOf(MakeArray().get());
    // Every proper prefix must fail. The output pointer starts as a non-null dummy and must be
    // reset to null, with everything built so far freed.
    for (std::size_t n = 0; n < d.size(); ++n) {
        CObject* o = reinterpret_cast<CObject*>(1);
        EXPECT_EQ(LoadObject(d.data(), n, o), 0) << "length " << n;
        EXPECT_EQ(o, nullptr);
        EXPECT_EQ(ArchItem::live, 0) << "length " << n;
    }
    // Each byte is set to 0, 0xFF, 0x80 and a one-bit flip. Some of these may still load, and then
    // the result is deleted; either way no item may remain alive.
    for (std::size_t i = 0; i < d.size(); ++i)
        for (uint8_t v : {uint8_t(0), uint8_t(0xFF), uint8_t(0x80), uint8_t(d[i] ^ 1)}) {
            std::vector<uint8_t> c = d;
            c[i] = v;
            CObject* o = nullptr;
            if (LoadObject(c.data(), c.size(), o)) delete o;
            EXPECT_EQ(ArchItem::live, 0) << "byte " << i;
        }
}

TEST(Archive, RejectsUnknownClassBadSchemaAndDuplicateOwnership) {
    CObject* o = nullptr;
    // Unknown class name.
    std::vector<uint8_t> unknown = {0xFF, 0xFF, 0, 0, 3, 0, 'X', 'y', 'z'};
    EXPECT_EQ(LoadObject(unknown.data(), unknown.size(), o), 0);
    // ArchItem stored with schema 2 while the class has 3.
    ArchItem x;
    std::vector<uint8_t> d = StoreOf(&x);
    // Byte 2 is the low byte of the first class tag's schema word: 3 becomes 2.
    d[2] = 2;
    EXPECT_EQ(LoadObject(d.data(), d.size(), o), 0);
    // The same object twice in an owning array would be deleted twice.
    CObArray shared;
    shared.Add(&x);
    shared.Add(&x);
    d = StoreOf(&shared);
    std::string name = "CObArrayX";
    std::vector<uint8_t> x2 = {0xFF, 0xFF, 0, 0, uint8_t(name.size()), 0};
    x2.insert(x2.end(), name.begin(), name.end());
    // Skips the 14-byte CObArray header, so the same count and items follow a 9-letter CObArrayX
    // tag.
    x2.insert(x2.end(), d.begin() + 14, d.end()); // same body, owning class
    EXPECT_EQ(LoadObject(x2.data(), x2.size(), o), 0);
    // The failed load must free its partial copy, leaving only the stack object x.
    EXPECT_EQ(ArchItem::live, 1); // only x itself
    // A huge count with little data is refused before allocating.
    std::vector<uint8_t> huge = {0xFF, 0xFF, 0,   0,   8,    0,    'C',  'O',  'b',  'A',
                                 'r',  'r',  'a', 'y', 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F};
    // Bytes 14-19 are the escape 0xFFFF and then the count 0x7FFFFFFF, with no element data behind
    // them.
    EXPECT_EQ(LoadObject(huge.data(), huge.size(), o), 0);
}

TEST(Archive, DeepNestingIsRefused) {
    // Each level: a CObListX holding one CObListX (class back-reference after the first).
    std::vector<uint8_t> d = {0xFF, 0xFF, 0, 0, 8, 0, 'C', 'O', 'b', 'L', 'i', 's', 't', 'X'};
    for (int i = 0; i < 100000; ++i)
        d.insert(d.end(), {1, 0, 0x01, 0x80}); // count 1, class index 1
    CObject* o = nullptr;
    EXPECT_EQ(LoadObject(d.data(), d.size(), o), 0);
}
