// Trees and tables drawn through Mesa's software OpenGL and compared with
// expected images: a tree with an expanded group, a selected node and a drop
// target under a drag, and a table scrolled under its title row with a selected
// row and its grid.
#include <gtest/gtest.h>

#include <memory>

#include "TableTestSupport.h"
#include "TreeTestSupport.h"
#include "support/TestSupport.h"
#include "vq/graphics/HiddenWindow.h"
#include "vq/gui/BaseWindow.h"

namespace {

using namespace k47test;

class ViewImageTest : public HiddenWindowSuite<256, 192> {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(OpenRenderer(*m_Renderer));
    vq::gui::RegisterStandardWidgetTypes();
  }
  // The window of one widget element over the templates, loaded.
  void LoadWindow(const std::string &_element, const std::string &_templates) {
    const CXmlSettings settings("<window width='256' height='192'>" + _element + "</window>");
    const CXmlSettings templates("<GUITemplates>" + _templates + "</GUITemplates>");
    m_Window.Load(settings.Node(), templates.Node());
  }
  void ExpectDrawn(const char *_expected) {
    m_Window.Update();
    m_Renderer->Clear(vq::graphics::Color(0xFF101018u));
    m_Window.Draw(m_Renderer.get());
    const std::string difference = CompareWithExpected(Capture(*m_Renderer), DataPath(_expected), 8);
    EXPECT_TRUE(difference.empty()) << difference;
    m_Renderer->EndScene();
  }

  std::unique_ptr<vq::graphics::CRenderer> m_Renderer = std::make_unique<vq::graphics::CRenderer>();
  CTestTexturesUse m_Textures;
  vq::gui::CBaseWindow m_Window;
};

TEST_F(ViewImageTest, ATreeWithAGroupASelectionAndADropTargetMatchesTheExpectedImage) {
  ASSERT_NE(MonoFont(), nullptr);
  LoadWindow(
      "<tree_widget id='tree' tree_template='files' x='20' y='20' "
      "width='200' height='150'/>",
      TreeTemplates);
  const auto tree = boost::dynamic_pointer_cast<CTreeWidget>(m_Window.GetWidget("tree"));
  ASSERT_NE(tree, nullptr);
  const TreeNodesT nodes = BuildTree(*tree, "Docs(Notes Plans(Q1 Q2)) Tools(Saw) Pics", {"Tools"}, true);
  // A press on the text of "Pics" (row 6) selects it and starts a drag; the
  // pointer then rests in the middle of "Plans" (row 2), a drop into that
  // group.
  const Vector<int> pics(4 + 16 + 12 + 4, 4 + 6 * 20 + 10);
  ASSERT_TRUE(tree->OnMouseDown(pics, CBaseWidget::LeftButton, 0, false));
  tree->OnMouseMove(Vector<int>(4 + 32 + 12 + 4, 4 + 2 * 20 + 10), 0, false);
  ASSERT_EQ(tree->GetDropTarget(), nodes.at("Plans"));
  ExpectDrawn("gui/tree.png");
}

TEST_F(ViewImageTest, AScrolledTableWithATitleRowAndItsGridMatchesTheExpectedImage) {
  const std::string icon =
      "<cell width='60' height='24' pack='center' align='center'><image_widget "
      "image='tree_icon'/></cell>";
  std::string rows = TableRow("60x24 90x24/1");
  for (int i = 0; i < 6; ++i) rows += "<row>" + icon + "<cell width='90' height='24'/></row>";
  LoadWindow(
      "<table_widget id='table' table_template='scrolled' x='20' y='20' "
      "table_height='4' has_title='true' "
      "enable_selection='true'><named_object name='rows'><rows>" +
          rows + "</rows></named_object></table_widget>",
      TableTemplates);
  const auto table = boost::dynamic_pointer_cast<CTableWidget>(m_Window.GetWidget("table"));
  ASSERT_NE(table, nullptr);
  ASSERT_NE(table->GetScrollBar(), nullptr);
  table->SelectRow(3);
  table->GetScrollBar()->SetValue(10);
  ExpectDrawn("gui/table.png");
}

}  // namespace
