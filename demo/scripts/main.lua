-- The demo's main script, run in the state "main" during start-up. Init runs before the
-- resources are declared and the quest data is loaded, so it only prepares tables; Run runs
-- once loading is over and takes the game over: the main menu, the dialogs and the level.
-- Every bound method is called with a dot: obj.Method(x).

quest = quest or {}

local app = vq.core.g_Application

-- What the scripts keep alive: the open windows by name (the screen shown, its dialog), and
-- the level state with its level (collecting a vq.lua.CLua closes its state, so it lives in a
-- global). The screen is kept here because the application swaps a new main window in only
-- at its next update.
Screens = {}
Screen = nil
g_LevelLua = nil
g_Level = nil

local function Settings() return app.GetSettings() end
local function Templates() return Settings().GetChild("GUITemplates", false) end

-- A window of properties/gui.xml by its id, held by a CWindowPtrT. Texts "$<id>" there show
-- the string table's text in the player's language.
function MakeWindow(id)
  local window = vq.gui.CWindow()
  window.Load(Settings().GetChildByAttribute("window", "id", id, true), Templates())
  return vq.gui.CWindowPtrT(window)
end

-- Engine texts (ids, settings values) reach Lua as string objects: compare them as Lua strings.
function Str(value) return tostring(value) end

-- A child widget of a window, as its own class.
function Child(window, id, class) return __cast(window.get().GetWidget(id, true).get(), class) end

function ShowScreen(name)
  local window = MakeWindow(name)
  Screens = {[name] = window}
  Screen = window
  app.SetMainWindow(vq.gui.CBaseWindowPtrT(window.get()))
  return window
end

-- A dialog over the current screen; one at a time.
function OpenDialog(name)
  local dialog = MakeWindow(name)
  Screens[name] = dialog
  Screen.get().AddChildWindow(dialog.get())
  return dialog
end

function CloseDialog(name)
  Screen.get().RemoveChildWindow()
  Screens[name] = nil
end

function Init()
end

-- The input player replays the working folder's "replay" when game.xml's group "settings"
-- has autoplay="true": how the tests play the demo, and an example of the replay binding.
local function StartAutoplay()
  local settings = Settings().GetChild("settings", false)
  if Str(settings.GetValue("autoplay")) ~= "true" then return end
  local playback = vq.replay.g_Playback.Instance()
  if playback.LoadEvents("replay") then playback.Start() end
end

function Run()
  -- The achievements' definitions name strings of the string table, which is loaded by now.
  k47.g_Achievements.Instance().LoadSettings()
  ShowMainMenu()
  StartAutoplay()
end

-- Main menu ---------------------------------------------------------------------------------

MainMenu = {}

function ShowMainMenu()
  local menu = ShowScreen("main_menu")
  local profile = k47.g_ProfileManager.Instance().GetCurrentProfile()
  if profile == nil then
    OpenDialog("profile")
  else
    Child(menu, "player", vq.gui.CLabelWidget).SetText(profile.GetName())
  end
end

function MainMenu.OnChildAction(window, action, child)
  if action ~= "pressed" then return end
  local id = Str(child.GetId())
  if id == "play" then StartLevel("level1")
  elseif id == "options" then OpenOptions()
  elseif id == "records" then OpenRecords()
  elseif id == "profiles" then OpenDialog("profile")
  elseif id == "quit" then app.Stop()
  end
end

-- The menu's banner: the Theora clip video/loading.ogv in a loop, decoded on the main thread
-- (vq.graphics.COpaqueVideo) so it keeps the game's clock, and drawn by a lua_widget. One
-- video serves every main menu; quest.OnClose releases it.
MenuBanner = {}
local banner = nil
local bannerTime = 0
local bannerLooped = false

function MenuBanner.__CreateInstance() return "" end

function MenuBanner.DoUpdate(widget)
  if banner == nil then
    banner = vq.graphics.COpaqueVideo()
    if not banner.LoadFromFile("video/loading.ogv") then return false end
    banner.CycleAfterEnd(true)
    vq.diag.LogA("demo", vq.diag.LogInfo, "The menu banner plays video/loading.ogv (" .. banner.GetDuration() .. " ms)")
  end
  banner.Update()
  -- The clock going back means the clip ended and started again.
  if banner.GetTime() < bannerTime and not bannerLooped then
    bannerLooped = true
    vq.diag.LogA("demo", vq.diag.LogInfo, "The menu banner played to its end")
  end
  bannerTime = banner.GetTime()
  return false
end

function MenuBanner.DoDraw(widget, renderer)
  if banner ~= nil then banner.Draw(renderer, 0, 0) end
  return true
end

-- Profile dialog: a name typed into the edit box makes the current profile --------------------

ProfileDialog = {}

function ProfileDialog.OnChildAction(window, action, child)
  if action ~= "pressed" or Str(child.GetId()) ~= "ok" then return end
  local name = Child(Screens.profile, "name", vq.gui.CEditWidget).GetText()
  if Str(name) == "" then return end
  local profiles = k47.g_ProfileManager.Instance()
  profiles.CreateProfile(name, true)
  profiles.Save()
  CloseDialog("profile")
  Child(Screens.main_menu, "player", vq.gui.CLabelWidget).SetText(name)
end

-- Options dialog: full screen and volumes (0 to 100; the sliders hold 0 to 1), saved when
-- closed ---------------------------------------------------------------------------------

OptionsDialog = {}

function OpenOptions()
  local dialog = OpenDialog("options")
  local options = k47.g_GameOptions.Instance()
  Child(dialog, "full_screen", vq.gui.CCheckboxWidget).Check(options.GetFullScreenMode(), false)
  Child(dialog, "sound", vq.gui.CSliderWidget).SetValue(options.GetSoundVolume() / 100, false)
  Child(dialog, "music", vq.gui.CSliderWidget).SetValue(options.GetMusicVolume() / 100, false)
end

function OptionsDialog.OnChildAction(window, action, child)
  local options = k47.g_GameOptions.Instance()
  local id = Str(child.GetId())
  if id == "sound" and action == "value_changed" then
    options.SetSoundVolume(math.floor(Child(Screens.options, "sound", vq.gui.CSliderWidget).GetValue() * 100 + 0.5))
    options.ApplyMusicChanges()
  elseif id == "music" and action == "value_changed" then
    options.SetMusicVolume(math.floor(Child(Screens.options, "music", vq.gui.CSliderWidget).GetValue() * 100 + 0.5))
    options.ApplyMusicChanges()
  elseif id == "ok" and action == "pressed" then
    options.SetFullScreenMode(Child(Screens.options, "full_screen", vq.gui.CCheckboxWidget).IsChecked())
    options.ApplyOptionsChanges()
    options.UpdateLocalSettings()
    options.Save()
    CloseDialog("options")
  end
end

-- Records window ------------------------------------------------------------------------------

RecordsWindow = {}

function OpenRecords()
  local dialog = OpenDialog("records")
  local lines = {}
  local records = k47.g_RecordTable.Instance().GetRecords()
  while not records.IsEnd() do
    local record = records.Get()
    lines[#lines + 1] = string.format("%-20s %6d", Str(record.Name), record.Score)
    records.Next()
  end
  Child(dialog, "table", vq.gui.CLabelWidget).SetText(table.concat(lines, "\n"))
end

function RecordsWindow.OnChildAction(window, action, child)
  if action == "pressed" and Str(child.GetId()) == "close" then CloseDialog("records") end
end

-- The level ---------------------------------------------------------------------------------

-- The level state is made here, in Run's time, never in Init (the quest data is not loaded
-- then); the thread manager runs the object scripts in this same state.
function StartLevel(id)
  if g_LevelLua == nil then
    g_LevelLua = vq.lua.CLua("qe_level", false)
    vq.lua.BindVQ(g_LevelLua)
    __QEBindGame(g_LevelLua)
  end
  -- Without quest data (the loader has said why) the menu stays.
  local level = qe.g_QuestData.Instance().CreateLevel(id)
  if level == nil then return end
  qe.g_LuaThreadManager.Instance().SetLua(g_LevelLua)
  g_Level = qe.CLevelPtrT(level)
  local window = ShowScreen("game")
  -- 0 when the level script did not start (it failed to load, say; the host has said why).
  if qe.StartLevel(g_LevelLua, window.get(), g_Level.get(), id, Settings(), "", "", "", false) == 0 then
    LeaveLevel()
  end
end

-- Back to the main menu; the level's coroutines are pumped no more.
function LeaveLevel()
  qe.g_LuaThreadManager.Instance().Clear()
  g_Level = nil
  ShowMainMenu()
end

-- Called from the level state when the level is over: the score goes into the records and
-- the profile, finishing the level earns the achievement "explorer", then the main menu
-- comes back.
function EndLevel(score)
  local profiles = k47.g_ProfileManager.Instance()
  local profile = profiles.GetCurrentProfile()
  if profile ~= nil then
    profile.SetPointsCount(profile.GetPointsCount() + score)
    profile.SetLevelState(k47.CProfile.LevelStateTypeFinished)
    local records = k47.g_RecordTable.Instance()
    records.AddRecord(profile, score)
    records.Save()
    profiles.Save()
    local achievements = k47.g_Achievements.Instance()
    achievements.GetProfileAchievements(profile.GetGUID()).AddProgress("explorer", 1)
    achievements.Save()
  end
  LeaveLevel()
end

-- Called by the application when the window closes: the player's data is saved.
function quest.OnClose()
  k47.g_ProfileManager.Instance().Save()
  k47.g_RecordTable.Instance().Save()
  if banner ~= nil then banner.Release() end
  return true
end
