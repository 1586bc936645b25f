// A stand-in for zenity first on PATH, for the game's boxes on a Wayland-only session: it notes
// each start and its arguments in its folder, then does what a test asks of it.
#pragma once
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "support/ChildProcess.h"
#include "support/TestSupport.h"

namespace k47test {

class CStandInZenity {
 public:
  enum class Behaviour {
    StaysUp,         // waits, as a box does, until it is ended
    IgnoresSigterm,  // stays up whatever SIGTERM says: only SIGKILL ends it
    NoDisplay,       // cannot open its display: GTK's warning on its error output, then exit 1
  };

  explicit CStandInZenity(Behaviour _behaviour = Behaviour::StaysUp) {
    std::string script = "#!/bin/sh\nprintf '%s\\n' \"$@\" >> \"" + m_Dir.File("arguments") + "\"\necho started >> \"" +
                         m_Dir.File("starts") + "\"\n";
    if (_behaviour == Behaviour::NoDisplay) {
      script +=
          "echo \"(zenity:$$): Gtk-WARNING **: 10:00:00.000: cannot open display: $WAYLAND_DISPLAY\" >&2\nexit 1\n";
    } else {
      if (_behaviour == Behaviour::IgnoresSigterm) script += "trap '' TERM\n";
      // Up while the game that started it lives: a box a game left up goes with it.
      script += "while kill -0 $PPID 2>/dev/null; do sleep 0.1; done\n";
    }
    WriteFile(m_Dir.File("zenity"), script);
    ::chmod(m_Dir.File("zenity").c_str(), 0700);
    m_Path = m_Dir.Path() + ":" + std::getenv("PATH");
  }

  // Without an X display, on a Wayland session: the game shows its boxes through zenity.
  CChildProcess::Environment Session() const {
    return {{"PATH", m_Path.c_str()}, {"DISPLAY", nullptr}, {"WAYLAND_DISPLAY", "wayland-k47-test"}};
  }
  std::string Starts() const { return ReadFile(m_Dir.File("starts")); }
  std::string Arguments() const { return ReadFile(m_Dir.File("arguments")); }

 private:
  TempDir m_Dir;
  std::string m_Path;
};

}  // namespace k47test
