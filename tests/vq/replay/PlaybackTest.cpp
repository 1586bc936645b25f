// The input player against the real widget manager and a window of probe widgets, on the
// stepped clock: which records each frame plays, what reaches the widgets, the system and
// engine cursors following replayed moves, the marks, and the user's input ignored meanwhile.
#include <SDL.h>
#include <gtest/gtest.h>

#include "ReplayTestSupport.h"
#include "support/RecordingAdapter.h"
#include "support/RecordingRenderer.h"
#include "support/SteppedClock.h"
#include "support/TestSupport.h"
#include "vq/core/TimeManager.h"
#include "vq/core/WindowMessages.h"
#include "vq/gui/Cursor.h"
#include "vq/gui/WidgetManager.h"
#include "vq/gui/WidgetTestSupport.h"
#include "vq/replay/Playback.h"
#include "vq/replay/Record.h"

namespace {

using namespace vq::replay;
using k47test::EventLog;
using vq::gui::CWidget;

// Every input event as a broadcast; the probe has no area, so no hit-test pass reaches it
// and each event makes exactly one line.
constexpr vq::u32 kAllEvents = CWidget::BroadcastOnChar | CWidget::BroadcastOnKeyDown | CWidget::BroadcastOnKeyUp |
                               CWidget::BroadcastOnMouseMove | CWidget::BroadcastOnMouseDown |
                               CWidget::BroadcastOnMouseUp | CWidget::BroadcastOnDoubleClick |
                               CWidget::BroadcastOnMouseWheel;

class PlaybackTest : public ::testing::Test {
 protected:
  explicit PlaybackTest(vq::u32 _windowWidth = 1024) : m_Renderer(_windowWidth, 768) {}

  void SetUp() override {
    SDL_SetModState(KMOD_NONE);
    m_Window->AddWidget(k47test::Probe("w", 0, 0, 0, 0, kAllEvents, &m_Log));
    m_Manager.SetScreenTransform(Renderer().GetActiveRect(), Renderer().GetScale());
    m_Manager.SetMainWindow(m_Window);
    m_Manager.Update();
    m_Adapter.ClientOrigin = {300, 200};
    m_Clock.Frame(20);
  }
  void TearDown() override {
    if (Player().IsPlaying()) Player().Stop();
  }

  static CPlayback& Player() { return g_Playback::Instance(); }
  vq::graphics::CRenderer& Renderer() { return m_Renderer.Renderer(); }

  void Load(const std::string& _list) {
    k47test::WriteEventList(m_Dir.File("events"), _list);
    ASSERT_TRUE(Player().LoadEvents(vq::misc::Utf8ToUtf16(m_Dir.File("events")).c_str()));
  }
  // One frame as the application runs it: time moves on, then the player steps.
  void Frame(double _ms) {
    m_Clock.Frame(_ms);
    Player().Update(m_Manager, Renderer(), &m_Adapter);
  }
  // The lines the widgets logged since the last call.
  EventLog Take() {
    EventLog lines;
    lines.swap(m_Log);
    return lines;
  }

  k47test::CSteppedClock m_Clock;
  k47test::CRecordingRenderer m_Renderer;
  k47test::CRecordingAdapter m_Adapter;
  k47test::TempDir m_Dir;
  EventLog m_Log;
  boost::intrusive_ptr<vq::gui::CBaseWindow> m_Window{new vq::gui::CBaseWindow("main")};
  vq::gui::CWidgetManager m_Manager;
};

TEST_F(PlaybackTest, EveryKindReachesItsEntryPointWithItsModifiers) {
  Load("0 down 10 -20 right shift\n0 up 10 20 middle ctrl+alt\n0 move -32768 32767\n0 double 3 4 alt\n"
       "0 wheel 1 2 -3\n0 wheel 1 2 2\n0 keydown 10005 77 ctrl\n0 keyup 65\n0 char 'ж' 9 shift+ctrl+alt\n");
  Player().Start();
  Frame(20);
  EXPECT_EQ(Take(), (EventLog{"w down1 10,-20 broadcast mods1", "w up2 10,20 broadcast mods6",
                              "w move -32768,32767 broadcast", "w double 3,4 broadcast mods4",
                              "w wheel-3 1,2 broadcast", "w wheel2 1,2 broadcast",
                              "w keydown 10005 broadcast mods2", "w keyup 65 broadcast",
                              "w char 1078 broadcast mods7"}));
  EXPECT_FALSE(Player().IsPlaying()) << "the last record played";
}

// Records of a time play in the first frame whose elapsed time is past it, in file order;
// a record at time 0 waits for the first millisecond.
TEST_F(PlaybackTest, DueRecordsPlayEachFrameInFileOrder) {
  Load("0 keydown 1\n20 keydown 2\n20 keydown 3\n45 keydown 4\n");
  Player().Start();
  Frame(0);
  EXPECT_TRUE(Take().empty()) << "no time has passed";
  Frame(1);
  EXPECT_EQ(Take(), (EventLog{"w keydown 1 broadcast"}));
  Frame(19);
  EXPECT_TRUE(Take().empty()) << "20 ms: not past 20";
  Frame(1);
  EXPECT_EQ(Take(), (EventLog{"w keydown 2 broadcast", "w keydown 3 broadcast"}));
  EXPECT_TRUE(Player().IsPlaying());
  Frame(100);
  EXPECT_EQ(Take(), (EventLog{"w keydown 4 broadcast"}));
  EXPECT_FALSE(Player().IsPlaying());
  Frame(20);
  EXPECT_TRUE(Take().empty());
}

TEST_F(PlaybackTest, NothingAdvancesWhileTheTimeManagerIsPaused) {
  Load("10 keydown 1\n");
  Player().Start();
  vq::core::CTimeManager::Instance()->Pause(true);
  for (int i = 0; i < 5; ++i) Frame(20);
  EXPECT_TRUE(Take().empty());
  EXPECT_TRUE(Player().IsPlaying());
  vq::core::CTimeManager::Instance()->Pause(false);
  Frame(20);
  EXPECT_EQ(Take(), (EventLog{"w keydown 1 broadcast"}));
}

TEST_F(PlaybackTest, AFileWithoutRecordsStopsAtTheNextFrame) {
  Load("");
  Player().Start();
  EXPECT_TRUE(Player().IsPlaying());
  Frame(20);
  EXPECT_FALSE(Player().IsPlaying());
}

// Kinds 8 to 15 and buttons other than left, right and middle are no input: they are
// skipped (the development build reports the unknown kinds) and playback goes on.
TEST_F(PlaybackTest, UnknownKindsAndButtonsAreSkipped) {
  EventRecords events = k47test::ParseEvents("0 keydown 1\n0 down 5 5 left\n0 up 5 5 left\n0 keydown 2\n");
  events[1].Code = 3;
  events[2].Code = 0xFFFF;
  for (int kind = 8; kind <= 15; ++kind) {
    EventRecord odd = events[0];
    odd.KindAndModifiers = static_cast<vq::u8>(kind | 0x10);
    events.insert(events.end() - 1, odd);
  }
  ASSERT_TRUE(WriteEventFile(m_Dir.File("odd"), events));
  ASSERT_TRUE(Player().LoadEvents(vq::misc::Utf8ToUtf16(m_Dir.File("odd")).c_str()));
  k47test::AssertionRecorder asserts;
  Player().Start();
  Frame(20);
  EXPECT_EQ(Take(), (EventLog{"w keydown 1 broadcast", "w keydown 2 broadcast"}));
  EXPECT_EQ(asserts.Count(), 8u);
  EXPECT_TRUE(asserts.Saw("false"));
}

TEST_F(PlaybackTest, StartWhilePlayingIsReportedAndPlaysFromTheFirstRecordAgain) {
  Load("0 keydown 1\n100 keydown 2\n");
  Player().Start();
  Frame(20);
  EXPECT_EQ(Take(), (EventLog{"w keydown 1 broadcast"}));
  {
    k47test::AssertionRecorder asserts;
    Player().Start();
    EXPECT_TRUE(asserts.Saw("!m_IsPlaying"));
  }
  Frame(20);
  EXPECT_EQ(Take(), (EventLog{"w keydown 1 broadcast"}));
}

// A handler that stops playback ends the frame's dispatch there.
TEST_F(PlaybackTest, AHandlerThatStopsPlaybackEndsTheFrame) {
  class CStopper : public k47test::CProbeWidget {
   public:
    using CProbeWidget::CProbeWidget;
    bool OnKeyDown(int _key, int _modifiers, int _keyData, bool _broadcast) override {
      if (_key == 2) g_Playback::Instance().Stop();
      return CProbeWidget::OnKeyDown(_key, _modifiers, _keyData, _broadcast);
    }
  };
  m_Window->AddWidget(new CStopper("stopper", CWidget::BroadcastOnKeyDown));
  Load("0 keydown 1\n0 keydown 2\n0 keydown 3\n");
  Player().Start();
  Frame(20);
  EXPECT_EQ(Take(), (EventLog{"w keydown 1 broadcast", "w keydown 2 broadcast"}));
  EXPECT_FALSE(Player().IsPlaying());
}

TEST_F(PlaybackTest, TheUsersOwnInputIsIgnoredWhilePlaying) {
  using namespace vq::core::win;
  Load("0 keydown 1\n1000 keydown 2\n");
  Player().Start();
  m_Manager.ProcessMessage(nullptr, WM_KEYDOWN, 'A', 0);
  m_Manager.ProcessMessage(nullptr, WM_LBUTTONDOWN, 0, MakeLParam(5, 5));
  EXPECT_TRUE(Take().empty());
  EXPECT_EQ(m_Manager.GetCaptureCount(), 0);
  Player().Stop();
  m_Manager.ProcessMessage(nullptr, WM_KEYDOWN, 'A', 0);
  EXPECT_EQ(Take(), (EventLog{"w keydown 65 broadcast"}));
}

TEST_F(PlaybackTest, MarksShowWhilePlayingAndWhileRecording) {
  Load("1000 keydown 1\n");
  Player().DrawMark(Renderer());
  g_Record::Instance().DrawMark(Renderer());
  EXPECT_TRUE(m_Renderer.Draws().empty());

  Player().Start();
  Player().DrawMark(Renderer());
  std::vector<vq::graphics::ScreenVertex> mark = m_Renderer.Vertices();
  ASSERT_EQ(mark.size(), 6u) << "one quad";
  for (const auto& v : mark) EXPECT_EQ(v.diffuse, CPlayback::MarkColor);
  EXPECT_EQ(k47test::DrawnCorners(mark), (std::set<std::pair<float, float>>{{0, 0}, {40, 25}, {0, 50}})) << "a triangle";
  Player().Stop();

  m_Renderer.ClearDraws();
  g_Record::Instance().Start();
  g_Record::Instance().DrawMark(Renderer());
  g_Record::Instance().Stop();
  mark = m_Renderer.Vertices();
  ASSERT_EQ(mark.size(), 6u);
  for (const auto& v : mark) EXPECT_EQ(v.diffuse, CRecord::MarkColor);
  EXPECT_EQ(k47test::DrawnCorners(mark), (std::set<std::pair<float, float>>{{0, 0}, {50, 0}, {50, 50}, {0, 50}}));
}

// In a window wider than the logical screen, the screen is centred at its own height: a
// replayed move puts the system cursor through that scale and letterbox offset.
class LetterboxedPlaybackTest : public PlaybackTest {
 protected:
  LetterboxedPlaybackTest() : PlaybackTest(1280) {}
};

TEST_F(LetterboxedPlaybackTest, ReplayedMovesPutTheSystemCursorThere) {
  ASSERT_EQ(Renderer().GetActiveRect().X, 128.f);
  Load("0 move 100 50\n0 down 7 8 left\n0 move -10 1000\n");
  Player().Start();
  Frame(20);
  EXPECT_EQ(m_Adapter.Calls, (std::vector<std::string>{"pos 528,250", "pos 418,1200"}))
      << "origin (300, 200) + letterbox 128 + position";
  EXPECT_EQ(Take(), (EventLog{"w move 100,50 broadcast", "w down0 7,8 broadcast", "w move -10,1000 broadcast"}));
}

// What the game draws at the pointer goes where the engine cursor is: a replayed move puts it
// where the user's own move to the same place would, and resets its type as that move does.
TEST_F(LetterboxedPlaybackTest, ReplayedMovesMoveTheEngineCursorAsTheUsersMovesDo) {
  using vq::gui::CCursor;
  using vq::misc::Vector;
  CCursor& cursor = *CCursor::Instance();
  Load("0 move 100 50\n20 move 700 600\n");
  Player().Start();
  cursor.SetCursor(CCursor::CursorHand);
  Frame(20);
  EXPECT_EQ(cursor.GetPosition(), Vector<int>(100, 50));
  EXPECT_EQ(cursor.GetCursor(), CCursor::CursorPointer);
  Frame(20);
  EXPECT_EQ(cursor.GetPosition(), Vector<int>(700, 600));
  EXPECT_FALSE(Player().IsPlaying());

  cursor.SetCursor(CCursor::CursorHand);
  m_Manager.ProcessMessage(nullptr, vq::core::win::WM_MOUSEMOVE, 0, vq::core::win::MakeLParam(128 + 100, 50));
  EXPECT_EQ(cursor.GetPosition(), Vector<int>(100, 50)) << "the user's move to the same place, past the letterbox";
  EXPECT_EQ(cursor.GetCursor(), CCursor::CursorPointer);
  EXPECT_EQ(Take(), (EventLog{"w move 100,50 broadcast", "w move 700,600 broadcast", "w move 100,50 broadcast"}));
}

}  // namespace
