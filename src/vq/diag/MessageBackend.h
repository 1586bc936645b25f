// The platform's modal dialogs, used only by the message and assertion functions.
#pragma once
#include <string>

namespace vq::diag {

// Shows a modal box with one OK button; with no display the text goes to stderr.
void ShowPlatformMessageBox(const std::string& _caption, const std::string& _text);

enum class AssertionChoice { Abort, Retry, Ignore };

// The runtime's abort / retry / ignore report of a failed assertion.
AssertionChoice ShowPlatformAssertionDialog(const std::string& _text);

}  // namespace vq::diag
