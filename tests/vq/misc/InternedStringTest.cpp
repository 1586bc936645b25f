/*
 * Checks the interning pool: equal names from narrow strings of any capacity resolve to one pooled
 * BasicString, and that copy holds exactly the name plus its terminator and carries over any hash
 * already computed.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "vq/misc/InternedString.h"

using vq::misc::InternedString;

namespace {

TEST(InternedString, SameNameSharesOnePooledCopy) {
  const InternedString a(vq::StringA88("texture_id")), b(vq::StringA88("texture_id"));
  const InternedString other(vq::StringA88("texture_ie"));
  EXPECT_EQ(a.Get(), b.Get());
  EXPECT_TRUE(a == b);
  EXPECT_NE(a.Get(), other.Get());
  EXPECT_TRUE(a < other);
  EXPECT_STREQ(a.c_str(), "texture_id");
  // Other narrow capacities reach the same pool.
  EXPECT_EQ(InternedString(vq::StringA24("texture_id")).Get(), a.Get());
}

TEST(InternedString, PooledCopyIsSizedToTheNameAndKeepsItsHash) {
  vq::StringA88 hashed("hashed_name");
  hashed.UpdateHash();
  const vq::BasicString* copy = InternedString::Intern(hashed);
  // "hashed_name" has 11 characters, so the pooled copy has a capacity of 12.
  EXPECT_EQ(copy->max_size, std::strlen("hashed_name") + 1);
  EXPECT_EQ(copy->hash, hashed.hash);

  const vq::BasicString* lazy = InternedString::Intern(vq::StringA88("lazy_name"));
  // A source interned without a hash leaves 0; the Equals call below is then expected to store a
  // nonzero hash.
  EXPECT_EQ(lazy->hash, 0u);
  EXPECT_TRUE(lazy->Equals(1, vq::StringA88("lazy_name")));
  EXPECT_NE(lazy->hash, 0u);
}

TEST(InternedString, EmptyNameGetsCapacityTwo) {
  const InternedString empty;
  EXPECT_TRUE(empty.empty());
  // The test expects capacity 2, not 1, for the empty name.
  EXPECT_EQ(empty.Get()->max_size, 2u);
  EXPECT_EQ(empty.Get(), InternedString(vq::StringA88("")).Get());
  EXPECT_STREQ(empty.c_str(), "");
}

TEST(InternedString, ManyNamesSpanSeveralChunksAndStayIntact) {
  std::vector<const vq::BasicString*> copies;
  // 3000 names padded by up to 49 characters fill more than one chunk; interning them again must
  // return the same pointers, so earlier copies do not move as the pool grows.
  for (int i = 0; i < 3000; ++i) {
    const std::string name = "pooled_name_number_" + std::to_string(i) + std::string(i % 50, 'x');
    copies.push_back(InternedString::Intern(vq::StringA88(name.c_str())));
  }
  for (int i = 0; i < 3000; ++i) {
    const std::string name = "pooled_name_number_" + std::to_string(i) + std::string(i % 50, 'x');
    ASSERT_EQ(InternedString::Intern(vq::StringA88(name.c_str())), copies[i]);
    ASSERT_EQ(copies[i]->Compare(1, name.c_str()), 0);
  }
}

}  // namespace
