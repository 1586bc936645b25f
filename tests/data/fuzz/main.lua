-- The main script of the script fuzzer's working folder (a copy of the demo folder): level1
-- on screen under the demo's main menu and a window of the widget kinds the demo lacks, the
-- level state made and bound the way the demo's own script makes it, and nothing that ends
-- the game. The fuzzer then calls into both states; the handler tables that gui.xml names are
-- here, empty but for the menu banner's (a Lua widget on screen): its update, drawing and mouse
-- press hand their call to the fuzzer, which may write through an entry of the list the engine
-- walks while it runs them.
quest = quest or {}
MainMenu, MenuBanner, OptionsDialog, ProfileDialog, RecordsWindow = {}, {}, {}, {}, {}
for _, name in ipairs({"DoUpdate", "DoDraw", "OnMouseDown"}) do
  -- FuzzHandler is set by the fuzzer once it calls into this state; it answers nothing, so the
  -- widget's own behaviour runs after it.
  MenuBanner[name] = function(self) if FuzzHandler then FuzzHandler(name, self) end end
end

local app = vq.core.g_Application
Windows = {}

local function Window(id)
  local settings = app.GetSettings()
  local window = vq.gui.CWindow()
  window.Load(settings.GetChildByAttribute("window", "id", id, true), settings.GetChild("GUITemplates", false))
  return vq.gui.CWindowPtrT(window)
end

-- The widgets of a window as their own classes, by id: how the fuzzer meets them as those
-- classes rather than as plain widgets (the table holds them).
local function Widgets(window, classes)
  local found = {}
  for id, class in pairs(classes) do found[id] = __cast(window.get().GetWidget(id, true).get(), class) end
  return found
end

function Init()
end

function Run()
  k47.g_Achievements.Instance().LoadSettings()
  Windows.game = Window("game")
  Windows.menu = Window("main_menu")
  Windows.widgets = Window("fuzz_widgets")
  app.SetMainWindow(vq.gui.CBaseWindowPtrT(Windows.game.get()))
  g_LevelLua = vq.lua.CLua("qe_level", false)
  vq.lua.BindVQ(g_LevelLua)
  __QEBindGame(g_LevelLua)
  g_Level = qe.CLevelPtrT(qe.g_QuestData.Instance().CreateLevel("level1"))
  qe.g_LuaThreadManager.Instance().SetLua(g_LevelLua)
  qe.StartLevel(g_LevelLua, Windows.game.get(), g_Level.get(), "level1", app.GetSettings(), "", "", "", false)
  -- Nothing here holds the game window's widgets: the window is their only holder of this
  -- script's, so a call that removes one frees it once no script value holds it any more.
  Windows.game.get().AddChildWindow(Windows.menu.get())
  Windows.menu.get().AddChildWindow(Windows.widgets.get())
  local G = vq.gui
  FuzzWidgets = Widgets(Windows.widgets, {
    timeline = G.CTimeLineWidget, tree = G.CTreeWidget, list = G.CListWidget, combo = G.CComboBoxWidget,
    table = G.CTableWidget, tabs = G.CTabWidget, radios = G.CRadioButtonGroupWidget, progress = G.CProgressBarWidget,
    scroll = G.CScrollWidget, transform = G.CTransformationWidget,
    toolbar = G.CToolbarWidget, flash = G.CFlashWidget, alpha = qe.CAlphaImageWidget})
end

function quest.OnClose()
  return true
end
