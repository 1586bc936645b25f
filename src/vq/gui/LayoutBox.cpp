/*
 * Reads, measures, sizes and places a tree of layout boxes. Load reads a box's keys and builds its
 * child boxes and widgets. Layout then sizes bottom-up with FitToChildren, where SetSize on a
 * plain box hands room down through DistributeSize, and finally Place positions the flowing
 * children along the main axis. A box with a widget takes its size and insets from that widget and
 * moves it. A plain box (null widget) keeps its own m_Size and places its children in the
 * coordinates of the nearest widget box above it. Absolute children are left out of measuring,
 * distributing and placing.
 */
#include "vq/gui/LayoutBox.h"

#include <algorithm>

#include "vq/core/Settings.h"
#include "vq/gui/WidgetFactory.h"
#include "vq/gui/WidgetSettings.h"

namespace vq::gui {

namespace {

using CLayoutBox = CBaseWidget::CLayoutBox;

// Component-wise maximum, so each axis is floored separately.
misc::Vector<float> Raised(const misc::Vector<float>& _v, const misc::Vector<float>& _floor) {
  return misc::Vector<float>(std::max(_v.x, _floor.x), std::max(_v.y, _floor.y));
}

// The index of the matching name becomes the value; text matching no name, including an absent
// key, leaves _value as it was.
template <class Value, std::size_t N>
void ReadChoice(const core::CSettingsGroup& _settings, const char* _key, const char* const (&_names)[N],
                Value& _value) {
  const std::string& text = _settings.GetValue(_key);
  for (std::size_t i = 0; i < N; ++i)
    if (text == _names[i]) _value = static_cast<Value>(i);
}

const char* const kAlignNames[] = {"stretch", "start", "center", "end"};
const char* const kPackNames[] = {"start", "center", "end"};

}  // namespace

void CLayoutBox::Load(const core::CSettingsGroup& _settings, const core::CSettingsGroup& _templates,
                      CBaseWidget* _parent) {
  // Absent or non-finite sizes read as 0, which SetMinSize ignores because the minimum only grows.
  float width = 0.0f;
  float height = 0.0f;
  ReadFiniteFloat(_settings, "width", width);
  ReadFiniteFloat(_settings, "height", height);
  SetMinSize(width, height);
  _settings.ReadBool("abs_pos", m_Absolute);
  // Any other value keeps the orientation, which LoadChildren has already set from the
  // "hbox"/"vbox" id before calling Load.
  const std::string& orient = _settings.GetValue("orient");
  if (orient == "horizontal") m_Horizontal = true;
  if (orient == "vertical") m_Horizontal = false;
  _settings.ReadUInt("flex", m_Flex);
  ReadChoice(_settings, "align", kAlignNames, m_Align);
  ReadChoice(_settings, "pack", kPackNames, m_Pack);
  if (const core::CSettingsGroup* insets = _settings.GetNamedChildRef("insets"))
    SetInsets(ReadInsets(*insets, Insets<float>()));
  // Children are read last, so they see this box's orientation but play no part in the keys above.
  LoadChildren(_settings, _templates, _parent);
}

void CLayoutBox::LoadChildren(const core::CSettingsGroup& _settings, const core::CSettingsGroup& _templates,
                              CBaseWidget* _parent) {
  CWidgetFactory& factory = g_WidgetFactory::Instance();
  for (const core::CSettingsGroup* child = _settings.GetFirstChildRef(); child; child = child->GetNextSiblingRef()) {
    const char* id = child->GetId().c_str();
    const std::string kind(id);
    // Plain boxes have no widget of their own. A "spacer" is a vertical box that usually gets its
    // room only from "width", "height" or "flex".
    if (kind == "vbox" || kind == "hbox" || kind == "spacer") {
      const LayoutBoxPtrT box(new CLayoutBox(nullptr));
      box->m_Horizontal = kind == "hbox";
      // The same _parent is passed down, so widgets inside nested plain boxes still become
      // children of the enclosing widget.
      box->Load(*child, _templates, _parent);
      m_Children.push_back(box);
      continue;
    }
    const String<char, 88> type(id);
    // Names of no registered type are other settings of the widget (templates, named values).
    if (!factory.IsRegistered(type)) continue;
    const WidgetPtrT widget(factory.CreateObject(type));
    if (!widget) continue;
    widget->Load(*child, _templates);
    // The widget is loaded before it is added; a widget without a layout box is still added but
    // takes no part in the layout.
    if (_parent) _parent->AddWidget(widget);
    if (const LayoutBoxPtrT box = widget->GetLayoutBox()) m_Children.push_back(box);
  }
}

misc::Vector<float> CLayoutBox::GetSize() const {
  if (m_Widget) return m_Widget->GetSize();
  return m_Size;
}

Insets<float> CLayoutBox::GetInsets() const {
  if (m_Widget) return m_Widget->GetInsets();
  return m_Insets;
}

void CLayoutBox::SetInsets(const Insets<float>& _insets) {
  m_Insets = _insets;
  if (m_Widget) m_Widget->SetInsets(_insets);
}

misc::Vector<float> CLayoutBox::FromMainCross(float _main, float _cross) const {
  return m_Horizontal ? misc::Vector<float>(_main, _cross) : misc::Vector<float>(_cross, _main);
}

// Sizes are consumed by position, so the iterator advances before the absolute check to stay in
// step with m_Children.
CLayoutBox::Sums CLayoutBox::Measure(const std::vector<misc::Vector<float>>& _sizes) const {
  Sums sums;
  auto size = _sizes.begin();
  for (const LayoutBoxPtrT& child : m_Children) {
    const misc::Vector<float>& s = *size++;
    if (child->m_Absolute) continue;
    sums.AnyFlowing = true;
    sums.TotalFlex += static_cast<float>(child->m_Flex);
    if (child->m_Flex == 0) sums.FixedMain += Main(s);
    sums.MaxCross = std::max(sums.MaxCross, Cross(s));
  }
  // The main size at which every flexible child gets at least its own size.
  size = _sizes.begin();
  for (const LayoutBoxPtrT& child : m_Children) {
    const misc::Vector<float>& s = *size++;
    if (child->m_Absolute || child->m_Flex == 0) continue;
    // Example: flex 1 with main 30 and flex 2 with main 40 give a total flex of 3. The candidates
    // are 30*3/1=90 and 40*3/2=60, so FlexMain is 90, which shares out as 30 and 60, each at least
    // its own size.
    sums.FlexMain = std::max(sums.FlexMain, Main(s) * sums.TotalFlex / static_cast<float>(child->m_Flex));
  }
  return sums;
}

misc::Vector<float> CLayoutBox::SizeFromSums(const Sums& _sums) const {
  const Insets<float> insets = GetInsets();
  const float main = _sums.FlexMain + _sums.FixedMain;
  misc::Vector<float> size = misc::Vector<float>(insets.Left + insets.Right, insets.Top + insets.Bottom) +
                             FromMainCross(main, _sums.MaxCross);
  // A widget box is never smaller than its widget's own preferred size.
  if (m_Widget) size = Raised(size, m_Widget->GetPreferredSize());
  return size;
}

misc::Vector<float> CLayoutBox::GetPreferredSize() const {
  std::vector<misc::Vector<float>> preferred;
  preferred.reserve(m_Children.size());
  for (const LayoutBoxPtrT& child : m_Children) preferred.push_back(child->GetPreferredSize());
  const Sums sums = Measure(preferred);
  if (!sums.AnyFlowing) {
    // A plain box with nothing flowing prefers zero, whatever its minimum.
    if (!m_Widget) return misc::Vector<float>();
    // A widget box without flowing children keeps whatever is largest of its widget's preference,
    // its current size and its minimum.
    return Raised(Raised(m_Widget->GetPreferredSize(), GetSize()), m_MinSize);
  }
  return Raised(SizeFromSums(sums), m_MinSize);
}

void CLayoutBox::FitToChildren() {
  std::vector<misc::Vector<float>> current;
  current.reserve(m_Children.size());
  for (const LayoutBoxPtrT& child : m_Children) {
    child->FitToChildren();
    current.push_back(child->GetSize());
  }
  const Sums sums = Measure(current);
  if (!sums.AnyFlowing) {
    if (!m_Widget) return;
    // Only grows here, so a size set from outside survives a fit.
    const misc::Vector<float> size = Raised(GetSize(), m_Widget->GetPreferredSize());
    if (size != GetSize()) SetSize(size.x, size.y);
    return;
  }
  // Unlike the branch above, this may shrink the box, down to its minimum in SetSize.
  const misc::Vector<float> size = SizeFromSums(sums);
  SetSize(size.x, size.y);
}

void CLayoutBox::Layout() {
  FitToChildren();
  // The root box leaves its own widget where it is and places only the content inside.
  Place(0.0f, 0.0f, true);
}

void CLayoutBox::SetSize(float _width, float _height) {
  // Every size passes through the minimum, including the negative shares DistributeSize can
  // compute when fixed children overflow.
  m_Size = misc::Vector<float>(std::max(_width, m_MinSize.x), std::max(_height, m_MinSize.y));
  if (m_Widget) {
    m_Widget->SetSize(m_Size.x, m_Size.y);
    // The widget may adjust the requested size, so the box takes back what the widget actually
    // kept.
    m_Size = m_Widget->GetSize();
  } else {
    DistributeSize();
  }
}

void CLayoutBox::DistributeSize() {
  const misc::Vector<float> size = GetSize();
  const Insets<float> insets = GetInsets();
  // Children share only the room inside the insets.
  const misc::Vector<float> inner(size.x - insets.Left - insets.Right, size.y - insets.Top - insets.Bottom);
  float fixedMain = 0.0f;
  float totalFlex = 0.0f;
  for (const LayoutBoxPtrT& child : m_Children) {
    if (child->m_Absolute) continue;
    if (child->m_Flex == 0) fixedMain += Main(child->GetSize());
    totalFlex += static_cast<float>(child->m_Flex);
  }
  const bool stretch = m_Align == AlignStretch;
  for (const LayoutBoxPtrT& child : m_Children) {
    if (child->m_Absolute) continue;
    const misc::Vector<float> current = child->GetSize();
    // Fixed children keep their main size; only their cross size is stretched to the inner size.
    if (child->m_Flex == 0) {
      if (!stretch) continue;
      const misc::Vector<float> size = FromMainCross(Main(current), Cross(inner));
      child->SetSize(size.x, size.y);
      continue;
    }
    const float share = static_cast<float>(child->m_Flex) / totalFlex;
    // Example: inner main 200 with fixed children totalling 50 gives flex 1 and 3 the shares 37.5
    // and 112.5. totalFlex is non-zero whenever this is reached, because a flexible child exists.
    const float main = (Main(inner) - fixedMain) * share;
    const misc::Vector<float> size = FromMainCross(main, stretch ? Cross(inner) : Cross(current));
    child->SetSize(size.x, size.y);
  }
}

void CLayoutBox::Place(float _x, float _y, bool _root) {
  if (m_Widget && !_root) {
    m_Widget->SetOffset(_x, _y);
    // Children of a widget box are placed relative to that widget; a plain box instead passes the
    // offset on.
    _x = 0.0f;
    _y = 0.0f;
  }
  const misc::Vector<float> size = GetSize();
  const Insets<float> insets = GetInsets();
  const misc::Vector<float> inner(size.x - insets.Left - insets.Right, size.y - insets.Top - insets.Bottom);
  float sumMain = 0.0f;
  for (const LayoutBoxPtrT& child : m_Children)
    if (!child->m_Absolute) sumMain += Main(child->GetSize());
  misc::Vector<float> pen(_x + insets.Left, _y + insets.Top);
  float offsetMain = 0.0f;
  // With more content than room the free space is negative, so centred or end-packed children
  // start before the inset.
  if (m_Pack == PackCenter) offsetMain = (Main(inner) - sumMain) * 0.5f;
  if (m_Pack == PackEnd) offsetMain = Main(inner) - sumMain;
  pen = pen + FromMainCross(offsetMain, 0.0f);
  for (const LayoutBoxPtrT& child : m_Children) {
    if (child->m_Absolute) continue;
    const misc::Vector<float> childSize = child->GetSize();
    float across = 0.0f;
    // Stretch and start both leave the child at the start of the cross axis.
    if (m_Align == AlignCenter) across = (Cross(inner) - Cross(childSize)) * 0.5f;
    if (m_Align == AlignEnd) across = Cross(inner) - Cross(childSize);
    const misc::Vector<float> position = pen + FromMainCross(0.0f, across);
    child->Place(position.x, position.y, false);
    pen = pen + FromMainCross(Main(childSize), 0.0f);
  }
}

void CLayoutBox::SetMinSize(float _width, float _height) {
  // The minimum only rises, and the current size grows to it; it never shrinks here.
  m_MinSize = Raised(m_MinSize, misc::Vector<float>(_width, _height));
  const misc::Vector<float> current = GetSize();
  const misc::Vector<float> size = Raised(current, m_MinSize);
  if (size != current) SetSize(size.x, size.y);
}

void CLayoutBox::RemoveBox(const LayoutBoxPtrT& _box) {
  // Removes every copy held directly, then searches each remaining nested box.
  m_Children.remove(_box);
  for (const LayoutBoxPtrT& child : m_Children) child->RemoveBox(_box);
}

}  // namespace vq::gui
