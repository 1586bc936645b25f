// Flash widgets: the size LoadMovie gives whatever the player answers, nothing drawn while the
// player has no texture (always, with this platform's inert player), and, on a test control,
// the movie drawn stretched over the widget in its own colours and the player stepped while
// the widget is hidden.
#include "ControlTestSupport.h"
#include "support/FakeFlashControl.h"
#include "vq/gui/FlashWidget.h"

namespace {

using namespace k47test;
using vq::graphics::CFlash;
using vq::gui::CFlashWidget;
using vq::gui::CFlashWidgetPtrT;

class FlashWidgetTest : public ControlTest {
 protected:
  std::size_t DrawsOf(const CBaseWidget& _widget) {
    m_Renderer.ClearDraws();
    _widget.Draw(&m_Renderer.Renderer());
    return m_Renderer.Draws().size();
  }
};

TEST_F(FlashWidgetTest, LoadMovieSizesTheWidgetAndTheInertPlayerDrawsNothing) {
  const CFlashWidgetPtrT movie = ShowWidget<CFlashWidget>("movie", "<flash_widget id='movie' x='10' y='10'/>", "");
  ASSERT_NE(movie, nullptr);
  EXPECT_EQ(movie->GetSize(), Vector<float>(0, 0));
  const struct {
    const char16_t* path;
    vq::u32 width, height;
  } cases[] = {{u"", 320, 240}, {u"movies/missing.swf", 200, 100}, {u"movies/intro.swf", 0, 0}};
  for (const auto& c : cases) {
    movie->LoadMovie(c.path, c.width, c.height, "");
    EXPECT_EQ(movie->GetSize(), Vector<float>(static_cast<float>(c.width), static_cast<float>(c.height)));
    EXPECT_EQ(movie->GetFlash().GetState(), CFlash::StateStopped);
    EXPECT_EQ(DrawsOf(*movie), 0u);
  }
  Frame(20);
}

TEST_F(FlashWidgetTest, AMovieIsDrawnOverTheWidgetInItsOwnColoursAndSteppedWhileHidden) {
  FakeMovie movie;
  movie.paint = 0xFF3366CCu;
  CFakeFlashScope controls(movie);
  m_Window = Show("");
  const CFlashWidgetPtrT widget(new CFlashWidget(u"intro.swf", 200, 150, "", "movie", 0, 0));
  ASSERT_EQ(movie.calls.size(), 3u);
  EXPECT_EQ(movie.calls[0].substr(movie.calls[0].size() - 10), "/intro.swf");
  EXPECT_EQ(std::vector<std::string>(movie.calls.begin() + 1, movie.calls.end()),
            std::vector<std::string>({"play", "size 200x150"}));
  EXPECT_EQ(widget->GetSize(), Vector<float>(200, 150));
  EXPECT_EQ(widget->GetFlash().GetSize(), Vector<int>(200, 150));

  widget->SetOffset(30, 40);
  widget->SetSize(400, 300);
  widget->SetColor(vq::graphics::Color(0x80FF0000u));
  m_Window->AddWidget(widget);
  ASSERT_EQ(DrawsOf(*widget), 1u);
  const RecordedDraw& draw = m_Renderer.Draws()[0];
  EXPECT_EQ(DrawBounds(draw), vq::misc::Rect<float>(30, 40, 400, 300)) << "stretched over the widget";
  for (const auto& v : draw.Vertices) EXPECT_EQ(v.diffuse, 0xFFFFFFFFu);

  widget->AddFlags(CBaseWidget::FlagHidden);
  EXPECT_EQ(DrawsOf(*m_Window), 0u);
  movie.calls.clear();
  movie.playing = false;  // the movie has come to its end
  Frame(20);
  EXPECT_EQ(widget->GetFlash().GetState(), CFlash::StateStopped);
  EXPECT_EQ(movie.calls, std::vector<std::string>({"goto 0", "stop"}));
}

}  // namespace
