// The published names the script fuzzer never calls, each with the reason: what would end
// the run itself (the message loop, the process), run a nested message loop, or start an
// outside program; and, with the deliberate lifetime actions off, what removes or frees
// objects that scripts may still hold. Known faults whose mend is under way are listed too.
#pragma once
#include <string>

namespace k47fuzz {

// Why the target of that name is not called, or null when it is.
const char* SkipReason(const std::string& _name, bool _lifetime);
// For a development assertion that a known fault reaches, whose mend is under way elsewhere:
// the fault (a run notes it and goes on); null for any other assertion, which fails the run.
const char* KnownAssertion(const std::string& _expression);

}  // namespace k47fuzz
