// Quit requests from the desktop and the terminal (SIGINT, SIGTERM, SIGHUP) are read, not
// handled: blocked in every thread from the start of the program and taken from a descriptor by
// the message loop, so no asynchronous handler (nor a sanitizer's deferral of one, which can drop
// a signal that lands while a thread's first blocking call starts) stands between the signal and
// the game's ordinary shutdown, whenever it lands. A message box closes on one, as its cancel,
// and none shows after one. A quit signal the program was started to ignore (nohup's SIGHUP)
// stays ignored, in the program and in what it starts.
#pragma once

namespace vq::misc::sys {

class CQuitSignals {
 public:
  // Blocks the quit signals that are not ignored in the calling thread, whose later threads
  // inherit the mask: made first in main, before any thread exists. One per program.
  CQuitSignals();
  // Closes the descriptor; the signals stay blocked, so one landing during the exit is dropped
  // with the process instead of ending it before its exit handlers.
  ~CQuitSignals();
  CQuitSignals(const CQuitSignals&) = delete;
  CQuitSignals& operator=(const CQuitSignals&) = delete;

  // The program's reader while it lives; null in a program without one (a test program, where
  // the signals keep their usual handling).
  static CQuitSignals* Active();

  // True when quit signals arrived since the last call; takes them all.
  bool Take();
  // True once a quit signal arrived, taken or not: a box shown from then on, while the game
  // shuts down, would only hold the quit up. Leaves a waiting signal for the message loop.
  bool IsRequested() const;
  // Readable while a quit signal waits: for a wait that must end on one (a message box).
  int Descriptor() const { return m_Fd; }

 private:
  int m_Fd = -1;
  bool m_Taken = false;
};

}  // namespace vq::misc::sys
