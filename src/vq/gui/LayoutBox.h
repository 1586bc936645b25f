// The layout box of a widget: a one-axis flexible box read from the widget's settings. Along
// the main axis fixed children keep their size and flexible ones share the free room by
// weight; across it children are stretched or aligned. Boxes nest ("hbox", "vbox", "spacer"
// and the boxes of child widgets), so a window's settings describe rows and columns.
#pragma once
#include <list>
#include <vector>

#include "vq/gui/BaseWidget.h"

namespace vq::gui {

class CBaseWidget::CLayoutBox {
 public:
  enum Pack : u32 { PackStart = 0, PackCenter = 1, PackEnd = 2 };
  enum Align : u32 { AlignStretch = 0, AlignStart = 1, AlignCenter = 2, AlignEnd = 3 };

  // A box that sizes and moves the widget, or a plain box for null.
  explicit CLayoutBox(CBaseWidget* _widget) : m_Widget(_widget) {}
  CLayoutBox(const CLayoutBox&) = delete;
  CLayoutBox& operator=(const CLayoutBox&) = delete;

  // Reads the layout keys and creates the child boxes and the child widgets (added to _parent).
  void Load(const core::CSettingsGroup& _settings, const core::CSettingsGroup& _templates, CBaseWidget* _parent);

  misc::Vector<float> GetPreferredSize() const;
  // Bottom-up: every child first, then this box takes what its children's sizes need.
  void FitToChildren();
  void Layout();
  void SetSize(float _width, float _height);
  void DistributeSize();
  void Place(float _x, float _y, bool _root);
  // The minimum only grows; the box grows to it.
  void SetMinSize(float _width, float _height);
  // Every occurrence, in this box and all nested boxes.
  void RemoveBox(const LayoutBoxPtrT& _box);

  // A widget box reads size and insets from its widget.
  misc::Vector<float> GetSize() const;
  Insets<float> GetInsets() const;
  void SetInsets(const Insets<float>& _insets);
  const misc::Vector<float>& GetMinSize() const { return m_MinSize; }
  u32 GetFlex() const { return m_Flex; }
  bool IsHorizontal() const { return m_Horizontal; }
  bool IsAbsolute() const { return m_Absolute; }
  Pack GetPack() const { return m_Pack; }
  Align GetAlign() const { return m_Align; }
  CBaseWidget* GetWidget() const { return m_Widget; }
  const std::list<LayoutBoxPtrT>& GetChildren() const { return m_Children; }
  // The widget is going away (or has another box now): this box no longer touches it.
  void ReleaseWidget() { m_Widget = nullptr; }

 private:
  // Sums over the flowing children of their sizes (preferred or current) along both axes.
  struct Sums {
    float TotalFlex = 0.0f;
    float FixedMain = 0.0f;
    float MaxCross = 0.0f;
    float FlexMain = 0.0f;
    bool AnyFlowing = false;
  };
  // _sizes holds one size per child, in order.
  Sums Measure(const std::vector<misc::Vector<float>>& _sizes) const;
  misc::Vector<float> SizeFromSums(const Sums& _sums) const;
  float Main(const misc::Vector<float>& _v) const { return m_Horizontal ? _v.x : _v.y; }
  float Cross(const misc::Vector<float>& _v) const { return m_Horizontal ? _v.y : _v.x; }
  misc::Vector<float> FromMainCross(float _main, float _cross) const;
  void LoadChildren(const core::CSettingsGroup& _settings, const core::CSettingsGroup& _templates,
                    CBaseWidget* _parent);

  CBaseWidget* m_Widget;
  std::list<LayoutBoxPtrT> m_Children;
  misc::Vector<float> m_Size;
  misc::Vector<float> m_MinSize;
  bool m_Horizontal = true;
  bool m_Absolute = false;
  Pack m_Pack = PackStart;
  Align m_Align = AlignStretch;
  u32 m_Flex = 0;
  Insets<float> m_Insets;
};

}  // namespace vq::gui
