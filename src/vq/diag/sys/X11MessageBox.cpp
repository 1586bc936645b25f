// The Xlib message box (see X11MessageBox.h): one window of its own on a connection of its
// own, text and buttons drawn with a core font, closed by a button, a key or the window
// manager. It takes the keyboard once it shows and hands it back as it closes: without a
// window manager nothing else would move the focus off the game's window.
#include "vq/diag/sys/X11MessageBox.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <poll.h>

#include <algorithm>

#include "vq/misc/Utf.h"
#include "vq/misc/sys/QuitSignals.h"

namespace vq::diag::sys {
namespace {

constexpr int kMargin = 16;
constexpr int kMaxTextWidth = 640;
constexpr std::size_t kMaxLines = 40;
constexpr int kMinWidth = 240;
constexpr int kButtonMinWidth = 80;
constexpr int kButtonPadding = 12;
constexpr int kButtonGap = 10;
// The Unicode face of "fixed" where the server has it (the xfonts packages), else "fixed",
// which every X server has, with Latin-1 only.
constexpr const char* kUnicodeFont = "-misc-fixed-medium-r-semicondensed--13-*-*-*-*-*-iso10646-1";
constexpr const char* kPlainFont = "fixed";

using Glyphs = std::vector<XChar2b>;

// Xlib reports a failed request to one handler for the whole process, whose default ends the
// program. A focus request fails when its window is not viewable (a window manager has not
// shown the box yet, or the window that had the focus is gone): while a trap lives, such a
// failure is let pass. The game's thread waits for the box meanwhile, so no other request of
// the program's is answered then.
class CErrorTrap {
 public:
  explicit CErrorTrap(Display* _display) : m_Display(_display) {
    XSync(m_Display, False);
    m_Previous = XSetErrorHandler(&Ignore);
  }
  ~CErrorTrap() {
    XSync(m_Display, False);
    XSetErrorHandler(m_Previous);
  }
  CErrorTrap(const CErrorTrap&) = delete;
  CErrorTrap& operator=(const CErrorTrap&) = delete;

 private:
  static int Ignore(Display*, XErrorEvent*) { return 0; }
  Display* m_Display;
  XErrorHandler m_Previous = nullptr;
};

// A line's glyphs in the font's coding; characters the font cannot have become '?'. A tab is a
// space and a carriage return (of a "\r\n" line end) nothing: the font's glyphs at those codes
// are pictures of the control characters ("HT", "CR").
Glyphs ToGlyphs(const std::u16string& _text, bool _unicode) {
  Glyphs glyphs;
  for (char16_t c : _text) {
    if (c == u'\r') continue;
    if (c == u'\t') c = u' ';
    const bool drawable = _unicode ? (c < 0xD800 || c > 0xDFFF) : c <= 0xFF;
    const unsigned code = drawable ? unsigned(c) : unsigned('?');
    glyphs.push_back(XChar2b{static_cast<unsigned char>(code >> 8), static_cast<unsigned char>(code & 0xFF)});
  }
  return glyphs;
}

class CBox {
 public:
  CBox(Display* _display, const std::vector<std::string>& _buttons) : m_Display(_display) {
    m_Font = XLoadQueryFont(m_Display, kUnicodeFont);
    m_Unicode = m_Font != nullptr;
    if (!m_Font) m_Font = XLoadQueryFont(m_Display, kPlainFont);
    for (const std::string& label : _buttons) m_Buttons.push_back(Glyphs(ToGlyphs(misc::Utf8ToUtf16(label), m_Unicode)));
  }
  ~CBox() {
    GiveFocusBack();
    if (m_Gc) XFreeGC(m_Display, m_Gc);
    if (m_Window) XDestroyWindow(m_Display, m_Window);
    if (m_Font) XFreeFont(m_Display, m_Font);
  }
  CBox(const CBox&) = delete;
  CBox& operator=(const CBox&) = delete;

  bool HasFont() const { return m_Font != nullptr; }

  void Layout(const std::string& _text) {
    WrapText(misc::Utf8ToUtf16(_text));
    m_LineHeight = m_Font->ascent + m_Font->descent + 2;
    int textWidth = 0;
    for (const Glyphs& line : m_Lines) textWidth = std::max(textWidth, Width(line));
    m_ButtonWidth = kButtonMinWidth;
    for (const Glyphs& label : m_Buttons) m_ButtonWidth = std::max(m_ButtonWidth, Width(label) + 2 * kButtonPadding);
    m_ButtonHeight = m_LineHeight + 12;
    const int count = int(m_Buttons.size());
    const int buttonsWidth = count * m_ButtonWidth + std::max(0, count - 1) * kButtonGap;
    m_Width = std::max({kMinWidth, textWidth + 2 * kMargin, buttonsWidth + 2 * kMargin});
    m_ButtonsTop = kMargin + int(m_Lines.size()) * m_LineHeight + kMargin;
    m_ButtonsLeft = (m_Width - buttonsWidth) / 2;
    m_Height = m_ButtonsTop + m_ButtonHeight + kMargin;
  }

  void Open(const std::string& _caption) {
    const int screen = DefaultScreen(m_Display);
    const int x = std::max(0, (DisplayWidth(m_Display, screen) - m_Width) / 2);
    const int y = std::max(0, (DisplayHeight(m_Display, screen) - m_Height) / 2);
    m_Window = XCreateSimpleWindow(m_Display, RootWindow(m_Display, screen), x, y, unsigned(m_Width),
                                   unsigned(m_Height), 1, BlackPixel(m_Display, screen), WhitePixel(m_Display, screen));
    XStoreName(m_Display, m_Window, _caption.c_str());
    SetAtomProperty("_NET_WM_NAME", XInternAtom(m_Display, "UTF8_STRING", False), 8,
                    reinterpret_cast<const unsigned char*>(_caption.data()), int(_caption.size()));
    const Atom dialog = XInternAtom(m_Display, "_NET_WM_WINDOW_TYPE_DIALOG", False);
    SetAtomProperty("_NET_WM_WINDOW_TYPE", XA_ATOM, 32, reinterpret_cast<const unsigned char*>(&dialog), 1);
    m_DeleteWindow = XInternAtom(m_Display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(m_Display, m_Window, &m_DeleteWindow, 1);
    XSizeHints* hints = XAllocSizeHints();
    if (hints) {
      hints->flags = PPosition | PMinSize | PMaxSize;
      hints->x = x;
      hints->y = y;
      hints->min_width = hints->max_width = m_Width;
      hints->min_height = hints->max_height = m_Height;
      XSetWMNormalHints(m_Display, m_Window, hints);
      XFree(hints);
    }
    // A window manager gives the box the keyboard as it opens; without one the box takes it
    // itself once it shows (TakeFocus).
    XWMHints* wmHints = XAllocWMHints();
    if (wmHints) {
      wmHints->flags = InputHint;
      wmHints->input = True;
      XSetWMHints(m_Display, m_Window, wmHints);
      XFree(wmHints);
    }
    XSelectInput(m_Display, m_Window, ExposureMask | KeyPressMask | ButtonPressMask | ButtonReleaseMask);
    m_Gc = XCreateGC(m_Display, m_Window, 0, nullptr);
    XSetFont(m_Display, m_Gc, m_Font->fid);
    XGetInputFocus(m_Display, &m_FocusBefore, &m_RevertBefore);
    XMapRaised(m_Display, m_Window);
  }

  // Until a button is pressed: its index. A quit signal closes the box as Escape does.
  int Run(int _returnButton, int _escapeButton) {
    int armed = -1;
    for (;;) {
      if (!AwaitEvent()) return _escapeButton;
      XEvent event;
      XNextEvent(m_Display, &event);
      switch (event.type) {
        case Expose:
          // The first exposure: the box is viewable now, with or without a window manager.
          if (!m_FocusTaken) TakeFocus();
          if (event.xexpose.count == 0) Draw(armed);
          break;
        case KeyPress: {
          const KeySym key = XLookupKeysym(&event.xkey, 0);
          if (key == XK_Return || key == XK_KP_Enter) return _returnButton;
          if (key == XK_Escape) return _escapeButton;
          break;
        }
        case ButtonPress:
          if (event.xbutton.button == Button1) {
            armed = ButtonAt(event.xbutton.x, event.xbutton.y);
            Draw(armed);
          }
          break;
        case ButtonRelease:
          if (event.xbutton.button == Button1 && armed >= 0) {
            if (ButtonAt(event.xbutton.x, event.xbutton.y) == armed) return armed;
            armed = -1;
            Draw(armed);
          }
          break;
        case ClientMessage:
          if (Atom(event.xclient.data.l[0]) == m_DeleteWindow) return _escapeButton;
          break;
        default:
          break;
      }
    }
  }

 private:
  // Waits for the server's next event, or for a quit signal (false).
  bool AwaitEvent() {
    const misc::sys::CQuitSignals* quit = misc::sys::CQuitSignals::Active();
    if (!quit) return true;
    for (;;) {
      if (quit->IsRequested()) return false;
      if (XPending(m_Display) > 0) return true;
      pollfd waits[2] = {{ConnectionNumber(m_Display), POLLIN, 0}, {quit->Descriptor(), POLLIN, 0}};
      ::poll(waits, 2, -1);
    }
  }

  // Once: later exposures must not take the keyboard back from a window the player chose.
  void TakeFocus() {
    m_FocusTaken = true;
    CErrorTrap trap(m_Display);
    XSetInputFocus(m_Display, m_Window, RevertToParent, CurrentTime);
  }

  // To the window that had the keyboard before the box, unless the player gave it to another
  // one meanwhile (through a window manager). That window may be gone: the request then fails
  // and the server's own revert applies.
  void GiveFocusBack() {
    if (!m_FocusTaken) return;
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(m_Display, &focus, &revert);
    if (focus != m_Window) return;
    CErrorTrap trap(m_Display);
    XSetInputFocus(m_Display, m_FocusBefore, m_RevertBefore, CurrentTime);
  }

  int Width(const Glyphs& _glyphs) const { return XTextWidth16(m_Font, _glyphs.data(), int(_glyphs.size())); }

  // Paragraphs at '\n', each wrapped after its last space that fits the width (or anywhere in
  // a word too long for a line); past kMaxLines the text is cut with "...".
  void WrapText(const std::u16string& _text) {
    const Glyphs all = ToGlyphs(_text, m_Unicode);
    std::size_t start = 0;
    while (start <= all.size()) {
      if (m_Lines.size() == kMaxLines) {
        m_Lines.back() = ToGlyphs(u"...", m_Unicode);
        return;
      }
      std::size_t end = start, space = 0;
      int width = 0;
      bool hasSpace = false;
      while (end < all.size() && !IsNewLine(all[end])) {
        const int glyph = Width(Glyphs(1, all[end]));
        if (width + glyph > kMaxTextWidth && end > start) break;
        if (IsSpace(all[end])) {
          space = end;
          hasSpace = true;
        }
        width += glyph;
        ++end;
      }
      const bool wrapped = end < all.size() && !IsNewLine(all[end]);
      if (wrapped && hasSpace) end = space;
      m_Lines.emplace_back(all.begin() + std::ptrdiff_t(start), all.begin() + std::ptrdiff_t(end));
      // A wrap drops the space it happened at; a paragraph's end drops its '\n'.
      start = end + ((wrapped && !hasSpace) ? 0 : 1);
    }
  }

  static bool IsNewLine(const XChar2b& _glyph) { return _glyph.byte1 == 0 && _glyph.byte2 == '\n'; }
  static bool IsSpace(const XChar2b& _glyph) { return _glyph.byte1 == 0 && _glyph.byte2 == ' '; }

  int ButtonAt(int _x, int _y) const {
    if (_y < m_ButtonsTop || _y >= m_ButtonsTop + m_ButtonHeight) return -1;
    for (std::size_t i = 0; i < m_Buttons.size(); ++i) {
      const int left = m_ButtonsLeft + int(i) * (m_ButtonWidth + kButtonGap);
      if (_x >= left && _x < left + m_ButtonWidth) return int(i);
    }
    return -1;
  }

  void Draw(int _armed) {
    const int screen = DefaultScreen(m_Display);
    const unsigned long black = BlackPixel(m_Display, screen), white = WhitePixel(m_Display, screen);
    XSetForeground(m_Display, m_Gc, white);
    XFillRectangle(m_Display, m_Window, m_Gc, 0, 0, unsigned(m_Width), unsigned(m_Height));
    XSetForeground(m_Display, m_Gc, black);
    for (std::size_t i = 0; i < m_Lines.size(); ++i)
      XDrawString16(m_Display, m_Window, m_Gc, kMargin, kMargin + int(i) * m_LineHeight + m_Font->ascent,
                    m_Lines[i].data(), int(m_Lines[i].size()));
    for (std::size_t i = 0; i < m_Buttons.size(); ++i) {
      const int left = m_ButtonsLeft + int(i) * (m_ButtonWidth + kButtonGap);
      const bool armed = int(i) == _armed;
      if (armed) XFillRectangle(m_Display, m_Window, m_Gc, left, m_ButtonsTop, unsigned(m_ButtonWidth), unsigned(m_ButtonHeight));
      XDrawRectangle(m_Display, m_Window, m_Gc, left, m_ButtonsTop, unsigned(m_ButtonWidth - 1),
                     unsigned(m_ButtonHeight - 1));
      if (armed) XSetForeground(m_Display, m_Gc, white);
      const Glyphs& label = m_Buttons[i];
      XDrawString16(m_Display, m_Window, m_Gc, left + (m_ButtonWidth - Width(label)) / 2,
                    m_ButtonsTop + (m_ButtonHeight - m_LineHeight) / 2 + 1 + m_Font->ascent, label.data(),
                    int(label.size()));
      if (armed) XSetForeground(m_Display, m_Gc, black);
    }
    XFlush(m_Display);
  }

  void SetAtomProperty(const char* _name, Atom _type, int _format, const unsigned char* _data, int _count) {
    XChangeProperty(m_Display, m_Window, XInternAtom(m_Display, _name, False), _type, _format, PropModeReplace, _data,
                    _count);
  }

  Display* m_Display;
  XFontStruct* m_Font = nullptr;
  bool m_Unicode = false;
  std::vector<Glyphs> m_Lines;
  std::vector<Glyphs> m_Buttons;
  Window m_Window = 0;
  GC m_Gc = nullptr;
  Atom m_DeleteWindow = 0;
  Window m_FocusBefore = 0;
  int m_RevertBefore = RevertToParent;
  bool m_FocusTaken = false;
  int m_LineHeight = 0;
  int m_ButtonWidth = 0;
  int m_ButtonHeight = 0;
  int m_ButtonsTop = 0;
  int m_ButtonsLeft = 0;
  int m_Width = 0;
  int m_Height = 0;
};

}  // namespace

int ShowX11MessageBox(const std::string& _caption, const std::string& _text, const std::vector<std::string>& _buttons,
                      int _returnButton, int _escapeButton) {
  if (_buttons.empty()) return -1;
  Display* display = XOpenDisplay(nullptr);
  if (!display) return -1;
  int pressed = -1;
  {
    CBox box(display, _buttons);
    if (box.HasFont()) {
      box.Layout(_text);
      box.Open(_caption);
      pressed = box.Run(_returnButton, _escapeButton);
    }
  }
  XCloseDisplay(display);
  return pressed;
}

}  // namespace vq::diag::sys
