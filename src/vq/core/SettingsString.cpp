/*
 * Interns settings text values in seventeen std::map pools keyed by text, where each mapped count
 * is the number of live values that refer to that entry. Constructors reach an entry through
 * Acquire, copies raise its count directly, and the destructor and assignment give it up through
 * Release. Both byte totals move with these calls. Release sweeps out unreferenced entries once
 * the pools hold more than 4096 bytes and over 10% of them are unreferenced.
 */
#include "vq/core/SettingsString.h"

#include "vq/diag/Assert.h"
#include "vq/diag/Log.h"

namespace vq::core {

u32 g_CharsAllocatedTotal = 0;
u32 g_CharsUsedNow = 0;

namespace {

// One pool per text length 0..15 and one for every longer text, so short texts, by far the
// most common, are looked up among their own length only.
constexpr std::size_t kPoolCount = 17;
// Example of the sweep test in Release: 5000 bytes pooled and 4400 referenced gives 600 * 100 /
// 5000 = 12, which is above 10, so Collect runs.
constexpr u32 kCollectAbove = 4096;
constexpr u32 kCollectUnusedPercent = 10;

std::map<std::string, u32>* Pools() {
  static auto* pools = new std::map<std::string, u32>[kPoolCount];  // lives as long as any value
  return pools;
}

// Length 3 selects pool 3; every length from 16 up shares pool 16.
std::map<std::string, u32>& PoolFor(std::size_t _length) {
  return Pools()[_length < kPoolCount - 1 ? _length : kPoolCount - 1];
}

u32 Cost(const std::string& _text) { return static_cast<u32>(_text.size() + 1); }

// Erases only entries with count 0, which no value holds, so every iterator kept in a value stays
// valid. The referenced total needs no change, because such entries already left it.
void Collect() {
  VQ_LOG("core", diag::LogTrace, "CSettingsRefCountedConstString strings gc start. bytes: %u", g_CharsAllocatedTotal);
  for (std::size_t i = 0; i < kPoolCount; ++i) {
    auto& pool = Pools()[i];
    for (auto it = pool.begin(); it != pool.end();) {
      if (it->second == 0) {
        g_CharsAllocatedTotal -= Cost(it->first);
        it = pool.erase(it);
      } else {
        ++it;
      }
    }
  }
  VQ_LOG("core", diag::LogTrace, "CSettingsRefCountedConstString strings gc end. bytes: %u", g_CharsAllocatedTotal);
}

}  // namespace

CSettingsRefCountedConstString::Pool::iterator CSettingsRefCountedConstString::Acquire(std::string _text) {
  auto& pool = PoolFor(_text.size());
  auto where = pool.find(_text);
  if (where == pool.end()) {
    g_CharsAllocatedTotal += Cost(_text);
    where = pool.emplace(std::move(_text), 0).first;
  }
  // An entry that dropped to 0 but was not swept yet rejoins the referenced total without being
  // added to the pool total again.
  if (where->second == 0) g_CharsUsedNow += Cost(where->first);
  ++where->second;
  return where;
}

void CSettingsRefCountedConstString::Release(Pool::iterator _where) {
  VQ_ASSERT(g_CharsAllocatedTotal != 0);
  VQ_ASSERT(g_CharsUsedNow != 0);
  VQ_ASSERT(_where->second > 0);
  if (_where->second == 0) return;
  if (--_where->second == 0) g_CharsUsedNow -= Cost(_where->first);
  if (g_CharsAllocatedTotal > kCollectAbove &&
      static_cast<u64>(g_CharsAllocatedTotal - g_CharsUsedNow) * 100 / g_CharsAllocatedTotal > kCollectUnusedPercent) {
    Collect();
  }
}

CSettingsRefCountedConstString::CSettingsRefCountedConstString() : m_Where(Acquire(std::string())) {}

CSettingsRefCountedConstString::CSettingsRefCountedConstString(const std::string& _text) : m_Where(Acquire(_text)) {}

CSettingsRefCountedConstString::CSettingsRefCountedConstString(const char* _text, std::size_t _length)
    : m_Where(Acquire(std::string(_text, _length))) {}

CSettingsRefCountedConstString::CSettingsRefCountedConstString(const CSettingsRefCountedConstString& _other)
    : m_Where(_other.m_Where) {
  ++m_Where->second;
}

CSettingsRefCountedConstString& CSettingsRefCountedConstString::operator=(const CSettingsRefCountedConstString& _other) {
  const Pool::iterator old = m_Where;
  ++_other.m_Where->second;  // the new reference first: assigning a value to itself keeps it
  m_Where = _other.m_Where;
  Release(old);
  return *this;
}

CSettingsRefCountedConstString::~CSettingsRefCountedConstString() { Release(m_Where); }

}  // namespace vq::core
