// Every kind of mark that a script's value keeps on a tracked list's node (the plain mark, the
// cursor of an iterator, a bound position, an element's cell) names its own node however many
// changes the list counted. A list with an 8-bit count shows in a few hundred changes what the
// engine's lists would show only after a count of their width came round.
#include <gtest/gtest.h>

#include <boost/intrusive_ptr.hpp>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "vq/lua/vexbind/impl/ElementView.h"
#include "vq/lua/vexbind/impl/Guard.h"
#include "vq/lua/vexbind/impl/STLIteratorHolder.h"
#include "vq/misc/GenericIterator.h"
#include "vq/misc/TrackedList.h"

namespace k47test {
namespace {

using List = vq::misc::CTrackedList<std::string, vq::u8>;
// The changes after which a count of the list's width that came round reads as before.
constexpr int COUNT_ROUND = 256;

// Whether what a kind keeps still finds the node it was taken on.
using Probe = std::function<bool()>;

struct MarkKind {
  const char* name;
  // Takes hold of the list's second node.
  std::function<Probe(List&)> take;
};

List::iterator Second(List& _list) { return std::next(_list.begin()); }

const MarkKind KINDS[] = {
    {"a node mark",
     [](List& _list) -> Probe {
       const List::iterator at = Second(_list);
       auto mark = std::make_shared<vq::misc::CNodeMark>();
       mark->Take(_list, at);
       return [&_list, at, mark] { return !mark->Lost(_list, at); };
     }},
    {"an iterator's cursor",
     [](List& _list) -> Probe {
       vq::misc::CGenericIterator<List> cursor(&_list);
       cursor.Next();
       return [cursor] { return !cursor.IsStale(); };
     }},
    {"a bound position",
     [](List& _list) -> Probe {
       using Position = vexbind::i::STLIteratorHolder<List, false, false>;
       const Position position = Position::At(_list, Second(_list));
       // Checks the position without reading its element.
       return [&_list, position] {
         try {
           position.CheckBelongsTo(_list);
           return true;
         } catch (const vexbind::ScriptError&) {
           return false;
         }
       };
     }},
    {"an element's cell",
     [](List& _list) -> Probe {
       const boost::intrusive_ptr<vq::misc::CLifeCell> cell(
           new vexbind::i::CElementCell<List>(_list, Second(_list), nullptr));
       return [cell] { return !cell->IsGone(); };
     }},
};

// Changes that leave the marked node where it is: nodes made and erased at the front.
void Changes(List& _list, int _count) {
  for (int i = 0; i < _count; ++i) {
    _list.push_front("x");
    _list.pop_front();
  }
}
// The marked node erased; a new node takes its memory in the plain build.
void EraseIt(List& _list) {
  _list.erase(Second(_list));
  _list.push_back("intruder");
}

struct Step {
  std::function<void(List&)> change;
  bool found;
};

struct MarkCase {
  const char* what;
  int changesBeforeTaking;
  std::vector<Step> steps;
};

TEST(NodeMarks, AMarkNamesItsOwnNodeWhateverTheNumberOfChanges) {
  const MarkCase cases[] = {
      {"its node erased, then the count came round to what the mark saw",
       0,
       {{[](List& _l) {
           EraseIt(_l);
           Changes(_l, COUNT_ROUND - 1);
         },
         false}}},
      {"its node kept while the count passed its end, then erased",
       0,
       {{[](List& _l) { Changes(_l, COUNT_ROUND + 40); }, true}, {&EraseIt, false}}},
      {"taken after the count reached its end, then its node erased",
       COUNT_ROUND + 40,
       {{[](List&) {}, true}, {&EraseIt, false}}},
  };
  for (const MarkKind& kind : KINDS) {
    for (const MarkCase& c : cases) {
      List list{"a", "b", "c"};
      Changes(list, c.changesBeforeTaking);
      const Probe found = kind.take(list);
      for (std::size_t step = 0; step < c.steps.size(); ++step) {
        c.steps[step].change(list);
        EXPECT_EQ(found(), c.steps[step].found) << kind.name << ": " << c.what << ", step " << step + 1;
      }
    }
  }
}

}  // namespace
}  // namespace k47test
