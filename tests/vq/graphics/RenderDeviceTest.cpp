// The render device against the recording layer: batching, state caching, scene framing.
#include <gtest/gtest.h>

#include <memory>

#include "support/TestSupport.h"
#include "vq/graphics/RenderDevice.h"
#include "RecordingDevice.h"

namespace {

using namespace k47test;

// Builds _count white vertices whose x and y equal their index, so the first vertex of a recorded
// draw shows where in the pushed stream that batch began.
std::vector<ScreenVertex> Vertices(u32 _count) {
  std::vector<ScreenVertex> v(_count);
  for (u32 i = 0; i < _count; ++i) v[i] = {float(i), float(i), 0, 1, 0xFFFFFFFFu, 0, 0, 0};
  return v;
}

class RenderDeviceTest : public RecordingRenderDeviceTest {
 protected:
  // Each texture made through Texture() holds one reference that is released here after the test.
  void TearDown() override {
    for (CDeviceTexture* t : m_Textures) t->Release();
  }
  CDeviceTexture* Texture(u32 _w, u32 _h) {
    CDeviceTexture* t = nullptr;
    Layer().CreateTexture(_w, _h, FormatA8R8G8B8, false, &t);
    m_Textures.push_back(t);
    return t;
  }
  // The local vector only has to outlive the PushVertices call.
  void Push(u32 _type, u32 _count) {
    auto v = Vertices(_count);
    m_Device->PushVertices(_type, v.data(), _count);
  }

  std::vector<CDeviceTexture*> m_Textures;
};

// Of 7002 triangle-list vertices, the first 6000 (2000 triangles) go out during the push itself;
// the other 1002 wait for Flush and make 334 triangles, the leftover vertex dropped, starting at
// the vertex whose x is 6000.
TEST_F(RenderDeviceTest, SplitsAnOverfullTriangleBatchAtSixThousandVertices) {
  Push(PrimitiveTriangleList, 7002);
  ASSERT_EQ(Layer().Draws.size(), 1u);
  EXPECT_EQ(Layer().Draws[0].Primitives, 2000u);
  m_Device->Flush();
  ASSERT_EQ(Layer().Draws.size(), 2u);
  EXPECT_EQ(Layer().Draws[1].Primitives, 334u);
  EXPECT_EQ(Layer().Draws[1].Vertices.front().x, 6000.0f);
}

// Setting an unchanged texture and blend mode before every push neither splits the batch nor
// reaches the layer again: 100 pushes of 6 vertices give one draw of 200 triangles and a single
// SetTexture.
TEST_F(RenderDeviceTest, ConsecutiveDrawsWithEqualStateGoOutInOneCall) {
  CDeviceTexture* a = Texture(32, 32);
  for (int i = 0; i < 100; ++i) {
    m_Device->SetTexture(0, a);
    m_Device->SetBlendMode(BlendNormal);
    Push(PrimitiveTriangleList, 6);
  }
  m_Device->Flush();
  ASSERT_EQ(Layer().Draws.size(), 1u);
  EXPECT_EQ(Layer().Draws[0].Primitives, 200u);
  EXPECT_EQ(Layer().Draws[0].Texture, a);
  EXPECT_EQ(Layer().CountCalls("SetTexture"), 1u);
  EXPECT_EQ(m_Device->GetDrawCallCount(), 1u);
}

// Only the state in force at the next push counts: switching to b and back to a, or to additive
// and back, leaves the batch open, so 3 + 3 vertices go out as 2 triangles in one call.
TEST_F(RenderDeviceTest, StateSetBackToItsAppliedValueDoesNotFlush) {
  CDeviceTexture* a = Texture(32, 32);
  CDeviceTexture* b = Texture(64, 64);
  m_Device->SetTexture(0, a);
  Push(PrimitiveTriangleList, 3);
  m_Device->SetTexture(0, b);
  m_Device->SetTexture(0, a);
  m_Device->SetBlendMode(BlendAdditive);
  m_Device->SetBlendMode(BlendNormal);
  Push(PrimitiveTriangleList, 3);
  m_Device->Flush();
  ASSERT_EQ(Layer().Draws.size(), 1u);
  EXPECT_EQ(Layer().Draws[0].Primitives, 2u);
}

// Each case makes one change between a 3-vertex batch and a 6-vertex push, and that change must
// send the pending batch out before the new vertices are taken; the primitive case changes nothing
// but the pushed type.
TEST_F(RenderDeviceTest, ChangesThatMatterStartANewBatch) {
  CDeviceTexture* a = Texture(32, 32);
  CDeviceTexture* b = Texture(64, 64);
  struct Case {
    const char* name;
    void (*change)(CRenderDevice&, CDeviceTexture*);
    u32 type;
  };
  const Case cases[] = {
      {"texture", [](CRenderDevice& d, CDeviceTexture* t) { d.SetTexture(0, t); }, PrimitiveTriangleList},
      {"blend", [](CRenderDevice& d, CDeviceTexture*) { d.SetBlendMode(BlendAdditive); }, PrimitiveTriangleList},
      {"stage", [](CRenderDevice& d, CDeviceTexture*) { d.SetStageState(0, 16, FilterPoint); }, PrimitiveTriangleList},
      {"primitive", [](CRenderDevice&, CDeviceTexture*) {}, PrimitiveLineList},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Resetting first keeps one case's changed state from carrying into the next.
    ASSERT_TRUE(m_Device->ResetStates());
    m_Device->SetTexture(0, a);
    Push(PrimitiveTriangleList, 3);
    // From here Draws holds only what the change and the second push send out.
    Layer().ClearLog();
    c.change(*m_Device, b);
    Push(c.type, 6);
    ASSERT_EQ(Layer().Draws.size(), 1u) << "the first batch goes out when the state changes";
    EXPECT_EQ(Layer().Draws[0].Type, PrimitiveTriangleList);
    m_Device->Flush();
    ASSERT_EQ(Layer().Draws.size(), 2u);
    EXPECT_EQ(Layer().Draws[1].Type, c.type);
  }
}

// Two line-list vertices make one line; the third has no partner and adds no primitive.
TEST_F(RenderDeviceTest, LineListOfThreeVerticesDrawsOneLine) {
  Push(PrimitiveLineList, 3);
  m_Device->Flush();
  ASSERT_EQ(Layer().Draws.size(), 1u);
  EXPECT_EQ(Layer().Draws[0].Primitives, 1u);
}

// Mode 7 sets no render state, so batch 1 keeps the normal source-alpha and inverse-source-alpha
// factors, yet the switch to it still ends batch 0; the later switch to additive sets two render
// states and gives batch 2 a destination factor of one.
TEST_F(RenderDeviceTest, UnknownBlendModeLeavesFactorsButIsRememberedAsApplied) {
  Push(PrimitiveTriangleList, 3);
  m_Device->SetBlendMode(7);
  Push(PrimitiveTriangleList, 3);
  EXPECT_EQ(Layer().CountCalls("SetRenderState"), 0u);
  m_Device->SetBlendMode(BlendAdditive);
  Push(PrimitiveTriangleList, 3);
  m_Device->Flush();
  EXPECT_EQ(Layer().CountCalls("SetRenderState"), 2u);
  ASSERT_EQ(Layer().Draws.size(), 3u);
  EXPECT_EQ(Layer().Draws[1].SrcBlend, BlendFactorSrcAlpha);
  EXPECT_EQ(Layer().Draws[1].DestBlend, BlendFactorInvSrcAlpha);
  EXPECT_EQ(Layer().Draws[2].DestBlend, BlendFactorOne);
}

TEST_F(RenderDeviceTest, ResetStatesSetsTheFixedStatesAndTheModulatingStage) {
  Layer().ClearLog();
  ASSERT_TRUE(m_Device->ResetStates());
  const std::vector<std::string> expectedStart = {
      "SetRenderState 27 1", "SetRenderState 19 5", "SetRenderState 20 6",
      "SetRenderState 137 0", "SetRenderState 29 0", "SetRenderState 14 0",
      "SetRenderState 7 0",  "SetRenderState 22 1", "SetRenderState 136 0",
      "SetRenderState 26 0", "SetFVF 1c4",
      "SetTextureStageState 0 1 4", "SetTextureStageState 0 2 2", "SetTextureStageState 0 3 1",
      "SetTextureStageState 0 4 4", "SetTextureStageState 0 5 2", "SetTextureStageState 0 6 1",
      "SetTextureStageState 0 11 0", "SetSamplerState 0 1 3", "SetSamplerState 0 2 3",
      "SetSamplerState 0 5 2", "SetSamplerState 0 6 2", "SetSamplerState 0 7 0",
      "SetTexture 0 null", "SetTextureStageState 1 1 1"};
  // Only the leading calls are compared, so calls that ResetStates makes after them are not
  // checked.
  ASSERT_GE(Layer().Calls.size(), expectedStart.size());
  EXPECT_EQ(std::vector<std::string>(Layer().Calls.begin(), Layer().Calls.begin() + expectedStart.size()),
            expectedStart);
}

// While bound, the texture holds a second reference taken by the layer; Present draws the pending
// batch, and the next BeginScene issues the clear shown and unbinds the texture, taking the count
// back to 1.
TEST_F(RenderDeviceTest, PresentDrawsThePendingBatchAndTheNextSceneUnbindsItsTexture) {
  CDeviceTexture* t = Texture(8, 8);
  m_Device->SetTexture(0, t);
  Push(PrimitiveTriangleList, 3);
  EXPECT_EQ(t->GetRefCount(), 2u) << "the layer holds a bound texture";
  ASSERT_TRUE(m_Device->Present());
  EXPECT_EQ(Layer().Draws.size(), 1u);
  ASSERT_TRUE(m_Device->BeginScene());
  EXPECT_EQ(Layer().CountCalls("Clear ff000000"), 1u);
  EXPECT_EQ(t->GetRefCount(), 1u);
}

// The fixture's scene is begun and blank. Each step ends that scene and begins the next; a
// frame that only cleared is presented again only when the window does not show such a frame.
TEST_F(RenderDeviceTest, ABlankFrameIsPresentedOnlyOverAWindowThatDoesNotShowOne) {
  CDeviceTexture* t = Texture(8, 8);
  // Nothing leaves the frame blank; the other actions each change what the next Present must
  // decide.
  enum Action { Nothing, Draw, ClearAgain, Invalidate, ResetDevice, Snapshot };
  struct Step {
    Action action;
    bool presented;
  } steps[] = {
      {Nothing, true},      // the first blank frame: the window's content is unknown
      {Nothing, false},     // the window shows it already
      {Nothing, false},
      {Draw, true},         // a drawn frame
      {Nothing, true},      // blank again, over the drawn one
      {Nothing, false},
      {ClearAgain, true},   // a clear of the frame's own (any colour) counts as drawing
      {Nothing, true},
      {Invalidate, true},   // exposed or resized: the window asks for its content
      {Nothing, false},
      {ResetDevice, true},  // a new device
      {Snapshot, true},     // while a snapshot is asked for (it runs in the next whole frame)
      {Nothing, true},      // the snapshot's frame
      {Nothing, false},
  };
  int index = 0;
  for (const Step& step : steps) {
    if (step.action == Draw) {
      m_Device->SetTexture(0, t);
      Push(PrimitiveTriangleList, 3);
    }
    if (step.action == ClearAgain) m_Device->Clear(Color(0xFF000000u));
    if (step.action == Invalidate) m_Device->InvalidateShownFrame();
    if (step.action == ResetDevice) {
      ASSERT_TRUE(m_Device->ResetStates());
    }
    if (step.action == Snapshot) m_Device->RequestSnapshot();
    // Emptied after the action so the counts below see only this step's EndScene and Present.
    Layer().ClearLog();
    ASSERT_TRUE(m_Device->Present());
    EXPECT_EQ(Layer().CountCalls("Present"), step.presented ? 1u : 0u) << "step " << index;
    EXPECT_EQ(Layer().CountCalls("EndScene"), 1u) << "step " << index;
    ASSERT_TRUE(m_Device->BeginScene());
    ++index;
  }
}

// A failing BeginScene makes the device return false and write the call and its result code to the
// graphics log.
TEST_F(RenderDeviceTest, FailedDeviceCallsAreLoggedWithTheirResult) {
  LogCapture log;
  m_Scope.Behaviour.BeginScene = ResultDeviceLost;
  EXPECT_FALSE(m_Device->BeginScene());
  EXPECT_TRUE(log.Contains("[graphics][0]: Begin scene failed, result: 88760868"));
}

// After the first failed event-query creation the device stops asking: two presents lead to one
// CreateEventQuery and one logged failure.
TEST_F(RenderDeviceTest, StopsAskingForEventQueriesOnceTheDeviceHasNone) {
  LogCapture log;
  m_Scope.Behaviour.Queries = false;
  ASSERT_TRUE(m_Device->Present());
  ASSERT_TRUE(m_Device->BeginScene());
  ASSERT_TRUE(m_Device->Present());
  EXPECT_EQ(Layer().CountCalls("CreateEventQuery"), 1u);
  EXPECT_TRUE(log.Contains("Create query failed, result: 80004005"));
}

// The entry already in the list does not survive, so enumeration replaces the contents; every mode
// comes back with the flag set, and a repeated mode stays repeated.
TEST_F(RenderDeviceTest, EnumeratesEveryModeAs32Bit) {
  misc::CTrackedList<Resolution> modes = {{1, 1, false}};
  ASSERT_TRUE(m_Device->EnumerateResolutions(modes));
  const std::vector<Resolution> expected = {{800, 600, true}, {1024, 768, true}, {1024, 768, true}};
  EXPECT_EQ(std::vector<Resolution>(modes.begin(), modes.end()), expected);
}

}  // namespace
