// The published names the script fuzzer never calls, each with the reason: what would end
// the run itself (the message loop, the process), run a nested message loop, or start an
// outside program; the development-build reports a script may rightly cause; and the names of
// what removes or frees objects that scripts may still hold.
#pragma once
#include <string>

namespace k47fuzz {

// Why the target of that name is not called, or null when it is.
const char* SkipReason(const std::string& _name);
// Whether a call of that name may remove or free objects that scripts still hold: without the
// lifetime actions the fuzzer forgets its pool after such a call, so nothing it kept is used
// after its owner let it go.
bool MayRemove(const std::string& _name);
// For a development assertion a script may rightly cause (the engine reports it and goes
// on): why (a run notes it and goes on); null for any other assertion, which fails the run.
const char* KnownAssertion(const std::string& _expression);

}  // namespace k47fuzz
