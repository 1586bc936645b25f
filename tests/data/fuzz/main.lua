-- The main script of the script fuzzer's working folder (a copy of the demo folder): level1
-- on screen under the demo's main menu, the level state made and bound the way the demo's
-- own script makes it, and nothing that ends the game. The fuzzer then calls into both
-- states; the handler tables that gui.xml names are here, empty.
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

function Init()
end

function Run()
  k47.g_Achievements.Instance().LoadSettings()
  Windows.game = Window("game")
  Windows.menu = Window("main_menu")
  app.SetMainWindow(vq.gui.CBaseWindowPtrT(Windows.game.get()))
  g_LevelLua = vq.lua.CLua("qe_level", false)
  vq.lua.BindVQ(g_LevelLua)
  __QEBindGame(g_LevelLua)
  g_Level = qe.CLevelPtrT(qe.g_QuestData.Instance().CreateLevel("level1"))
  qe.g_LuaThreadManager.Instance().SetLua(g_LevelLua)
  qe.StartLevel(g_LevelLua, Windows.game.get(), g_Level.get(), "level1", app.GetSettings(), "", "", "", false)
  Windows.game.get().AddChildWindow(Windows.menu.get())
end

function quest.OnClose()
  return true
end
