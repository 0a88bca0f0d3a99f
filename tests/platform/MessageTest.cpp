// Tests of messages: typed fields, lookups past the end, and the readable dump.
#include "platform/Message.h"

#include <gtest/gtest.h>

#include "support/CapturedStdout.h"

namespace {

// These refs differ in name alone, so a test that needs another device, inode or path changes that
// one part itself.
entry_ref Ref(const char* name)
{
    entry_ref ref;
    ref.device = 2049;
    ref.directory = 77;
    ref.name = name;
    ref.directory_path = "/home/me";
    return ref;
}

TEST(Message, FieldsHoldTheirItemsInOrder)
{
    const entry_ref a = Ref("a"), b = Ref("b");
    BMessage message(B_REFS_RECEIVED);
    ASSERT_EQ(message.AddRef("refs", &a), B_OK);
    ASSERT_EQ(message.AddRef("refs", &b), B_OK);
    ASSERT_EQ(message.AddInt32("count", 2), B_OK);
    // The first item added fixes a field's type. The refused string adds nothing: index 2 is still
    // past the end below.
    EXPECT_EQ(message.AddString("refs", "not a ref"), B_BAD_TYPE);

    entry_ref ref;
    ASSERT_EQ(message.FindRef("refs", 0, &ref), B_OK);
    EXPECT_EQ(ref, a);
    ASSERT_EQ(message.FindRef("refs", 1, &ref), B_OK);
    EXPECT_EQ(ref, b);
    EXPECT_EQ(message.FindRef("refs", 2, &ref), B_BAD_INDEX);
    EXPECT_EQ(message.FindRef("refs", -1, &ref), B_BAD_INDEX);
    EXPECT_EQ(message.FindRef("other", 0, &ref), B_NAME_NOT_FOUND);
    // The field exists but holds an int32, so the error is about its type, not its name.
    EXPECT_EQ(message.FindRef("count", 0, &ref), B_BAD_TYPE);
    int32 count = 0;
    EXPECT_EQ(message.FindInt32("count", 0, &count), B_OK);
    EXPECT_EQ(count, 2);
}

// Refs are kept with one record per run of refs in one directory: each must still come
// back with its own device, inode and path, whichever of them changed from the last.
TEST(Message, RefsKeepTheirOwnDirectories)
{
    const entry_ref home = Ref("a");
    // Each copy differs from home in exactly one part, so a comparison that skips that part when
    // grouping refs would give back the wrong ref.
    entry_ref other_device = home, other_inode = home, other_path = home, unnamed = home;
    other_device.device = 2050;
    other_inode.directory = 78;
    other_path.directory_path = "/home/me/sub";
    unnamed.name = "";
    entry_ref root = Ref("etc");
    root.directory_path = "";
    // By directory these ten refs form eight runs: home and b, other_device, other_inode, c,
    // other_path, unnamed, both roots, d. Going back to home's directory at c, unnamed and d
    // checks that an earlier record is not mixed up with the latest one.
    const entry_ref refs[] = {home,       Ref("b"), other_device, other_inode, Ref("c"),
                              other_path, unnamed,  root,         root,        Ref("d")};
    BMessage message(B_REFS_RECEIVED);
    std::string expected_dump = "BMessage '_REF' (0x5f524546) {\n";
    for (std::size_t i = 0; i < std::size(refs); ++i) {
        ASSERT_EQ(message.AddRef("refs", &refs[i]), B_OK);
        // Adding to a second field in turn must not break up the runs of the first, nor the order
        // of the dump, which lists all refs before all names.
        ASSERT_EQ(message.AddString("names", refs[i].name.c_str()), B_OK);  // another field between
        const entry_ref& ref = refs[i];
        expected_dump += "    refs[" + std::to_string(i) + "] entry_ref: device " +
                         std::to_string(ref.device) + ", directory " +
                         std::to_string(ref.directory) + ", name \"" + ref.name + "\", path \"" +
                         ref.directory_path + "\"\n";
    }
    for (std::size_t i = 0; i < std::size(refs); ++i)
        expected_dump += "    names[" + std::to_string(i) + "] string: \"" + refs[i].name + "\"\n";
    expected_dump += "}\n";

    for (std::size_t i = 0; i < std::size(refs); ++i) {
        entry_ref ref;
        ASSERT_EQ(message.FindRef("refs", int32(i), &ref), B_OK) << i;
        EXPECT_EQ(ref, refs[i]) << i;
        const char* name = nullptr;
        ASSERT_EQ(message.FindString("names", int32(i), &name), B_OK) << i;
        EXPECT_EQ(std::string(name), refs[i].name) << i;
    }
    // The capture has to be in place before the message prints, as it is the only way the test
    // sees the dump.
    CapturedStdout out;
    message.PrintToStream();
    EXPECT_EQ(out.Text(), expected_dump);
}

TEST(Message, DumpShowsCodeFieldsAndValues)
{
    // The quotes must come out with a backslash and the newline as \x0a, which keeps each item on
    // one line of the dump.
    const entry_ref ref = Ref("a \"b\"\n.txt");
    BMessage message(B_REFS_RECEIVED);
    message.AddRef("refs", &ref);
    message.AddString("note", "hi");
    // 0x1f and 0x7f lie just outside the printable range and are escaped; the space and 0x7e, its
    // two ends, appear as they are.
    message.AddString("edges", "\x1f \x7e\x7f");  // around the printable range
    message.AddInt32("n", -3);
    CapturedStdout out;
    message.PrintToStream();
    BMessage(0x01020304).PrintToStream();
    // The code is shown high byte first, with a dot for what cannot be printed: 7f gives a dot, 7e
    // a tilde, 20 a space and 01 a dot.
    BMessage(0x7f7e2001).PrintToStream();
    EXPECT_EQ(out.Text(),
              "BMessage '_REF' (0x5f524546) {\n"
              "    refs[0] entry_ref: device 2049, directory 77, name \"a \\\"b\\\"\\x0a.txt\", "
              "path \"/home/me\"\n"
              "    note[0] string: \"hi\"\n"
              "    edges[0] string: \"\\x1f ~\\x7f\"\n"
              "    n[0] int32: -3\n"
              "}\n"
              "BMessage '....' (0x01020304) {\n"
              "}\n"
              "BMessage '.~ .' (0x7f7e2001) {\n"
              "}\n");
}

}  // namespace
