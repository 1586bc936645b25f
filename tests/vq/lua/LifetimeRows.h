// Tables of what scripts do to values they kept after the engine let the object go: each row
// loses the object one way (removed, cleared, trimmed, its container collected, finalised by
// hand) and then uses what the script kept every way it can, expecting a Lua error that names
// the class (or the position's error) or a sound value. Under the sanitizers a row that
// reads freed memory ends the program.
#pragma once
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace k47test {

// A use of what the script kept: a chunk and the one report it makes, or, when the chunk
// starts with '=', an expression and the text of its value.
struct LifetimeUse {
  const char* use;
  std::string outcome;
};

struct LifetimeRow {
  const char* road;  // how the object is lost, for the failure's trace
  const char* lose;  // a chunk that runs without a report; Lua collects after it
  std::vector<LifetimeUse> uses;
};

inline std::string Gone(const std::string& _class) { return _class + ": the object is gone"; }

// Fixture: a LuaTest whose host has the bindings the rows use.
template <class Fixture>
class LifetimeRowsTest : public Fixture {
 protected:
  void ExpectRows(std::initializer_list<LifetimeRow> _rows) {
    for (const LifetimeRow& row : _rows) {
      SCOPED_TRACE(row.road);
      this->Errors().clear();
      this->m_Host->Run(row.lose);
      ASSERT_TRUE(this->Errors().empty()) << this->Errors().front();
      this->Collect();
      for (const LifetimeUse& use : row.uses) {
        if (use.use[0] == '=') {
          EXPECT_EQ(this->Eval(use.use + 1), use.outcome) << use.use;
          EXPECT_TRUE(this->Errors().empty()) << use.use << ": " << this->Errors().front();
        } else {
          this->Errors().clear();
          this->m_Host->Run(use.use);
          EXPECT_EQ(this->Errors().size(), 1u) << use.use;
          if (!this->Errors().empty()) {
            EXPECT_EQ(this->Errors()[0], use.outcome) << use.use;
          }
        }
        this->Errors().clear();
      }
    }
  }
};

}  // namespace k47test
