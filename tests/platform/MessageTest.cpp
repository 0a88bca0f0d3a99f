// Tests of messages: typed fields, lookups past the end, and the readable dump.
#include "platform/Message.h"

#include <gtest/gtest.h>

#include "support/CapturedStdout.h"

namespace {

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
    EXPECT_EQ(message.AddString("refs", "not a ref"), B_BAD_TYPE);

    entry_ref ref;
    ASSERT_EQ(message.FindRef("refs", 0, &ref), B_OK);
    EXPECT_EQ(ref, a);
    ASSERT_EQ(message.FindRef("refs", 1, &ref), B_OK);
    EXPECT_EQ(ref, b);
    EXPECT_EQ(message.FindRef("refs", 2, &ref), B_BAD_INDEX);
    EXPECT_EQ(message.FindRef("refs", -1, &ref), B_BAD_INDEX);
    EXPECT_EQ(message.FindRef("other", 0, &ref), B_NAME_NOT_FOUND);
    EXPECT_EQ(message.FindRef("count", 0, &ref), B_BAD_TYPE);
    int32 count = 0;
    EXPECT_EQ(message.FindInt32("count", 0, &count), B_OK);
    EXPECT_EQ(count, 2);
}

TEST(Message, DumpShowsCodeFieldsAndValues)
{
    const entry_ref ref = Ref("a \"b\"\n.txt");
    BMessage message(B_REFS_RECEIVED);
    message.AddRef("refs", &ref);
    message.AddString("note", "hi");
    message.AddString("edges", "\x1f \x7e\x7f");  // around the printable range
    message.AddInt32("n", -3);
    CapturedStdout out;
    message.PrintToStream();
    BMessage(0x01020304).PrintToStream();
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
