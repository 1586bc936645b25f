-- The main script of the script fuzzer's working folder (a copy of the demo folder): level1
-- on screen under the demo's main menu and a window of the widget kinds the demo lacks, the
-- level state made and bound the way the demo's own script makes it, and nothing that ends
-- the game. The fuzzer then calls into both states; the handler tables that gui.xml names are
-- here, empty.
quest = quest or {}
MainMenu, MenuBanner, OptionsDialog, ProfileDialog, RecordsWindow = {}, {}, {}, {}, {}

local app = vq.core.g_Application
Windows = {}

local function Window(id)
  local settings = app.GetSettings()
  local window = vq.gui.CWindow()
  window.Load(settings.GetChildByAttribute("window", "id", id, true), settings.GetChild("GUITemplates", false))
  return vq.gui.CWindowPtrT(window)
end

-- The widgets of a window as their own classes, by id; the holders in Held keep each alive
-- also once a call took it out of its window.
Held = {}
local function Widgets(window, classes)
  local found = {}
  for id, class in pairs(classes) do
    local widget = window.get().GetWidget(id, true)
    Held[#Held + 1] = widget
    found[id] = __cast(widget.get(), class)
  end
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
  -- The level script keeps plain references to the game window's widgets (the scene widget):
  -- a holder here keeps them alive once a call took them out of the window.
  for _, id in ipairs({"scene", "inventory", "cursor_layer", "burst", "inventory_back"}) do
    Held[#Held + 1] = Windows.game.get().GetWidget(id, true)
  end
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
