-- The demo's main script, run in the state "main" during start-up. Init runs before the
-- resources are declared and the quest data is loaded, so it only prepares tables; Run runs
-- once loading is over and takes the game over: the main menu, the dialogs and the level.
-- Every bound method is called with a dot: obj.Method(x).

quest = quest or {}

local app = vq.core.g_Application

-- This file runs again, whole, whenever it changes on disk (the state "main" watches it), while
-- the game goes on: what it defines must survive a second run. Functions are simply defined
-- again; tables and values that hold the game's state are made only when missing (X = X or
-- ...), never reset here.
--
-- What the scripts keep alive: the open windows by name (Screens; Screen is the one shown),
-- and the level state g_LevelLua with its level g_Level (collecting a vq.lua.CLua closes its
-- state, so it lives in a global). The screen is kept here because the application swaps a
-- new main window in only at its next update. All four start as nil or empty and are set by
-- ShowScreen and StartLevel.
Screens = Screens or {}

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

MainMenu = MainMenu or {}

function ShowMainMenu()
  local menu = ShowScreen("main_menu")
  local profile = k47.g_ProfileManager.Instance().GetCurrentProfile()
  if profile == nil then
    OpenProfiles()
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
  elseif id == "profiles" then OpenProfiles()
  elseif id == "quit" then app.Stop()
  end
end

-- The menu's banner: the Theora clip video/loading.ogv in a loop, decoded on the main thread
-- (vq.graphics.COpaqueVideo) so it keeps the game's clock, and drawn by a lua_widget. One
-- video serves every main menu (MenuBanner.video); quest.OnClose releases it.
MenuBanner = MenuBanner or {time = 0, looped = false}

function MenuBanner.__CreateInstance() return "" end

function MenuBanner.DoUpdate(widget)
  if MenuBanner.video == nil then
    local video = vq.graphics.COpaqueVideo()
    if not video.LoadFromFile("video/loading.ogv") then return false end
    video.CycleAfterEnd(true)
    MenuBanner.video = video
    vq.diag.LogA("demo", vq.diag.LogInfo, "The menu banner plays video/loading.ogv (" .. video.GetDuration() .. " ms)")
  end
  local video = MenuBanner.video
  video.Update()
  -- The clock going back means the clip ended and started again.
  if video.GetTime() < MenuBanner.time and not MenuBanner.looped then
    MenuBanner.looped = true
    vq.diag.LogA("demo", vq.diag.LogInfo, "The menu banner played to its end")
  end
  MenuBanner.time = video.GetTime()
  return false
end

function MenuBanner.DoDraw(widget, renderer)
  if MenuBanner.video ~= nil then MenuBanner.video.Draw(renderer, 0, 0) end
  return true
end

-- Profiles dialog: the players so far in a list, the current one marked and scrolled into view
-- (a click on a line makes that one current; the wheel and the scroll bar reach those beyond
-- the three rows), and a name box for a new one, which OK or Return takes; an empty or taken
-- name is refused with a line saying why, until the player types again. Close goes back to the
-- menu unchanged, once there is a player to go back with; the first run opens the dialog with
-- the name box focused, so the player can type at once.

ProfileDialog = ProfileDialog or {}

-- The list's scroll bar, one of its children: the list publishes no scroll position of its own,
-- and the bar's value and page count in lines. Nil while the lines fit (the bar is hidden).
local function ShownScrollBar(list)
  local children = list.GetWidgets()
  while not children.IsEnd() do
    local bar = __cast(children.Get().get(), vq.gui.CScrollWidget)
    if bar ~= nil then
      if bar.GetFlags() % 2 == vq.gui.CBaseWidget.FlagHidden then return nil end
      return bar
    end
    children.Next()
  end
  return nil
end

-- Scrolls the list the least that brings the line into its rows: with more players than rows
-- the current one may lie below them.
local function ScrollLineIntoView(list, line)
  local bar = ShownScrollBar(list)
  if bar == nil or line < 0 then return end
  local top, rows = bar.GetValue(), bar.GetPageSize()
  if line < top then
    bar.SetValue(line)
  elseif line >= top + rows then
    bar.SetValue(line - rows + 1)
  end
end

function OpenProfiles()
  local dialog = OpenDialog("profile")
  local profiles = k47.g_ProfileManager.Instance()
  local list = Child(dialog, "profiles", vq.gui.CListWidget)
  -- A list just loaded leaves room for its scroll bar, even hidden; laying the lines out (none
  -- yet) gives the background the whole width until the lines need the bar.
  list.ClearLines()
  local current = profiles.GetCurrentProfile()
  for i = 0, profiles.EnumProfiles() - 1 do
    local profile = profiles.GetProfile(i)
    list.AddLine(profile.GetName())
    if current ~= nil and Str(profile.GetGUID()) == Str(current.GetGUID()) then list.SelectLine(i, false) end
  end
  ScrollLineIntoView(list, list.GetSelectedLine())
  if current == nil then
    Child(dialog, "close", vq.gui.CButtonWidget).DisableButton(true)
  end
  dialog.get().SetChildFocused(Child(dialog, "name", vq.gui.CEditWidget))
end

-- The reason a new player's name cannot be taken ("$<string id>"), or nil.
local function RefusedName(name)
  if Str(name) == "" then return "$14" end
  local profiles = k47.g_ProfileManager.Instance()
  for i = 0, profiles.EnumProfiles() - 1 do
    if profiles.CompareWithoutCase(profiles.GetProfile(i).GetName(), name) then return "$15" end
  end
  return nil
end

local function ChooseProfile(choose)
  local profiles = k47.g_ProfileManager.Instance()
  choose(profiles)
  profiles.Save()
  CloseDialog("profile")
  Child(Screens.main_menu, "player", vq.gui.CLabelWidget).SetText(profiles.GetCurrentProfile().GetName())
end

-- OK: the name box's text becomes a new player, or the line says why it cannot.
local function CreateFromNameBox()
  local name = Child(Screens.profile, "name", vq.gui.CEditWidget).GetText()
  local refused = RefusedName(name)
  if refused ~= nil then
    Child(Screens.profile, "problem", vq.gui.CLabelWidget).SetText(refused)
  else
    ChooseProfile(function(profiles) profiles.CreateProfile(name, true) end)
  end
end

function ProfileDialog.OnChildAction(window, action, child)
  local id = Str(child.GetId())
  if id == "profiles" and action == "line_selected" then
    local index = Child(Screens.profile, "profiles", vq.gui.CListWidget).GetSelectedLine()
    if index >= 0 then ChooseProfile(function(profiles) profiles.SetCurrentProfile(index) end) end
  elseif id == "name" and action == "text_changed" then
    -- The dialog at hand: Screens.profile names it only once OpenDialog has returned.
    __cast(window.GetWidget("problem", true).get(), vq.gui.CLabelWidget).SetText("")
  elseif id == "ok" and action == "pressed" then
    CreateFromNameBox()
  elseif id == "close" and action == "pressed" then
    CloseDialog("profile")
  end
end

-- Return presses OK; every other key goes on to the focused name box.
function ProfileDialog.OnKeyDown(window, key, modifiers, keyData, broadcast)
  if key == vq.gui.VQ_RETURN then
    CreateFromNameBox()
    return true
  end
  return window.SuperOnKeyDown(key, modifiers, keyData, broadcast)
end

-- Options dialog: full screen and volumes (0 to 100; the sliders hold 0 to 1), saved when
-- closed ---------------------------------------------------------------------------------

OptionsDialog = OptionsDialog or {}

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

RecordsWindow = RecordsWindow or {}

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
  if MenuBanner.video ~= nil then MenuBanner.video.Release() end
  return true
end
