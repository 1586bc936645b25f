-- The level's scripts, loaded by qe.StartLevel into the level state "qe_level": the hooks
-- the quest engine calls by name (spelled as the engine calls them: IsClikThread,
-- wrone_item_click), the coroutines that run object scripts, and the rules of level1.
-- The tables quest and cursor_lua_widget exist before the engine defines functions in them.

-- qe.StartLevel loads this file again at every level's start, and a scripter may run it again
-- in a level: it only defines functions and makes missing tables; quest.StartLevel sets the
-- level's state afresh.

quest = quest or {}
cursor_lua_widget = cursor_lua_widget or {}

-- The object scripts' coroutines: {co = coroutine, object = scene object} each; whether the
-- running click changed anything (else it was a wrong click); whether an object script runs
-- (further clicks wait).
Clicks = Clicks or {threads = {}, modified = false, running = false}

-- What level1 keeps while it runs (quest.StartLevel fills it):
--   window: the game window; level: the qe.CLevel; scene: the room's scene widget;
--   hall: the door scene's framed widget while it is open; box: the inventory;
--   found: hidden objects found; to_find: cup, book, key, coin; chest_open, lamps_lit;
--   minigame: the lamp puzzle's window while it is open; click: where the last click on an
--   object was; object: the object the running click script acts on.
Level = Level or {}

local function Main() return vq.lua.CLua.GetLua("main") end
-- Engine texts (ids) reach Lua as string objects: compare them as Lua strings.
local function Str(value) return tostring(value) end
local function Widget(window, id, class) return __cast(window.GetWidget(id, true).get(), class) end
local function Play(sound) vq.core.g_Application.GetAudioManager().Play(sound, 0, 1, 1, 0, 1) end

-- Hooks of the scene widget and the level ------------------------------------------------

function quest.StartLevel(window, level, id, settings, ws, s2, flag)
  Clicks = {threads = {}, modified = false, running = false}
  Level = {window = window, level = level, found = 0, to_find = 4, chest_open = false, lamps_lit = false}
  level.SetShowChildSceneAreas(false)
  Level.box = qe.CObjectsBoxPtrT(qe.CObjectsBox())
  Inventory.icons = {}
  for widgetId, handlers in pairs({inventory = "InventoryBox", cursor_layer = "CursorLayer"}) do
    local widget = Widget(window, widgetId, vq.gui.CLuaWidget)
    widget.SetLua("qe_level")
    widget.SetOverloadTable(handlers)
  end
  local scene = Widget(window, "scene", qe.CSceneWidget)
  scene.SetScene(level.GetSceneById("room"))
  Level.scene = scene
  local cursor = qe.g_Cursor.Instance()
  cursor.ClearCursor(true)
  cursor.SetHintFont("white_font_16")
  cursor.SetWorkAreaSize(vq.misc.FloatVector(1024, 768))
  vq.core.g_Application.GetAudioManager().Play("theme", 0, 1, 5, -1, 1)
  return true
end

function IsClikThread() return Clicks.running end
function quest.SetModifyFlag(flag) Clicks.modified = flag end
function quest.GetModifyFlag() return Clicks.modified end
function quest.SetClickPos(pos) Level.click = pos end
function quest.SetScriptObject(object) Level.object = object end
function quest.OnCloseScene(widget) end
function quest.OnLevelChanged() quest.CloseHall() end
function quest.OnClose() return true end

function wrong_click(pos) Play("wrong") end
function clear_cursor() end
function pre_click_event() Clicks.running = true end
function post_click_event() Clicks.running = false end
function wrone_item_click() end
function empty_script_function(self) end

-- The game cursor itself draws the carried object and the hint of what lies under the pointer
-- (CursorLayer below): no object of level1 changes the pointer's look.
function cursor_lua_widget.SetGameCursor(id) end
function cursor_lua_widget.DropGameCursor() end

-- Object scripts run as coroutines; the first step runs at once, so a click that changes
-- something has said so before the engine asks. A script that did not compile left no function
-- behind: the engine has shown its error, and the click stays a wrong click.
function CreateScript(name, object)
  local script = _G[name]
  if type(script) ~= "function" then return end
  local thread = {co = coroutine.create(script), object = object}
  table.insert(Clicks.threads, thread)
  Resume(thread)
end

function Resume(thread)
  local ok, err = coroutine.resume(thread.co, thread.object)
  if not ok then
    Clicks.running = false
    qe.g_LuaThreadManager.Instance().Error(tostring(err))
  end
end

function ManageThreads()
  local threads = Clicks.threads
  for i = #threads, 1, -1 do
    local thread = threads[i]
    if coroutine.status(thread.co) == "suspended" then Resume(thread) end
    if coroutine.status(thread.co) == "dead" then table.remove(threads, i) end
  end
end

-- Rules of level1 -------------------------------------------------------------------------

-- A hidden object goes into the inventory box with a sound and a burst of sparks.
function quest.Take(object)
  quest.SetModifyFlag(true)
  local pos = object.GetPos()
  local burst = Widget(Level.window, "burst", vq.gui.CClipWidget)
  burst.SetOffset(pos.X - 64, pos.Y - 64)
  burst.GetClip().SetTime(0)
  burst.GetClip().Play()
  Play("pick")
  object.RaiseObjectFlag(qe.CBaseSceneObject.ObjectFlagHidden)
  Level.box.get().InsertObject(qe.CBaseSceneObjectPtrT(object), nil)
  Inventory.Add(Str(object.GetId()))
  Level.found = Level.found + 1
  if Str(object.GetId()) == "key" then qe.g_Cursor.Instance().SetCursorObject(object) end
  quest.CheckEnd()
end

-- The key, carried on the cursor, opens the chest: its states fade over half a second.
function quest.UseOnChest(chest)
  local cursor = qe.g_Cursor.Instance()
  local carried = cursor.GetCursorObject()
  if Level.chest_open or carried == nil or Str(carried.GetId()) ~= "key" then return end
  quest.SetModifyFlag(true)
  __cast(chest, qe.CSceneGroup).SetCurrent("open", false, 500, nil)
  Play("open")
  cursor.ClearCursor(false)
  Level.box.get().RemoveObject("key")
  Inventory.Remove("key")
  Level.chest_open = true
  quest.CheckEnd()
end

-- The door opens the hall in a framed window of its own, with a close button.
function quest.OpenHall()
  quest.SetModifyFlag(true)
  if Level.hall ~= nil then return end
  local templates = vq.core.g_Application.GetSettings().GetChild("GUITemplates", false)
  local hall = qe.CSceneWidget("framed", true, templates)
  hall.SetCloseButtonText("$11")   -- a label shows string 11 in the player's language
  hall.SetScene(Level.level.GetSceneById("hall"))
  Level.hall = qe.CSceneWidgetPtrT(hall)
  Level.scene.AddWidget(Level.hall.get())
  Play("open")
end

function quest.CloseHall()
  if Level.hall == nil then return end
  Level.scene.RemoveWidget(Level.hall.get())
  Level.hall = nil
end

-- The lamp starts the mini-game; winning it lights the room's lamp.
function quest.StartMiniGame(lamp)
  quest.SetModifyFlag(true)
  if Level.lamps_lit or Level.minigame ~= nil then return end
  local settings = vq.core.g_Application.GetSettings()
  local window = vq.gui.CWindow()
  window.Load(settings.GetChildByAttribute("window", "id", "minigame", true), settings.GetChild("GUITemplates", false))
  Level.minigame = vq.gui.CWindowPtrT(window)
  Level.window.AddChildWindow(window)
end

MiniGameWindow = MiniGameWindow or {}

function MiniGameWindow.OnChildAction(window, action, child)
  if action ~= "end_game" then return end
  local won = __cast(child, kminigames.CMiniGameWidget).GetGameResult() > 0
  Level.window.RemoveChildWindow()
  Level.minigame = nil
  if won then
    Level.lamps_lit = true
    Play("win")
    quest.CheckEnd()
  end
end

-- The mini-game: four lamps; a click toggles a lamp and its neighbours; all lit wins.
Lamps = Lamps or {lit = {false, false, false, false}}

local LIT, DARK = -256, -12566464   -- yellow and grey, packed ARGB

function Lamps.OnLoad(widget)
  widget.SetOnMouseDownScriptName("OnMouseDown")
  Lamps.lit = {false, false, false, false}
end

function Lamps.OnMouseDown(widget, pos, button, modifiers, broadcast)
  local index = math.floor(pos.X / 100) + 1
  if index < 1 or index > 4 then return true end
  for i = index - 1, index + 1 do
    if i >= 1 and i <= 4 then
      Lamps.lit[i] = not Lamps.lit[i]
      local colour = Lamps.lit[i] and LIT or DARK
      Widget(widget, "lamp" .. i, vq.gui.CImageWidget).SetColor(vq.graphics.Color(colour))
    end
  end
  Play("click")
  if Lamps.lit[1] and Lamps.lit[2] and Lamps.lit[3] and Lamps.lit[4] then
    widget.SetGameResult(1)
    widget.OnEndGame()
  end
  return true
end

-- The inventory box along the bottom shows an icon per object taken, in the order taken; each
-- object's texture has the object's id.
InventoryBox = InventoryBox or {}
function InventoryBox.__CreateInstance() return "" end

-- The game cursor draws where the scripts say: here, over the level and the inventory.
CursorLayer = CursorLayer or {}
function CursorLayer.__CreateInstance() return "" end
function CursorLayer.DoDraw(widget, renderer)
  qe.g_Cursor.Instance().Draw(renderer)
  return true
end

local ICON_STEP = 88
Inventory = Inventory or {icons = {}}   -- {id = ..., holder = vq.gui.CImageWidgetPtrT}, left to right

function Box() return Widget(Level.window, "inventory", qe.CObjectsBoxWidget) end

local function PlaceIcons()
  for i, icon in ipairs(Inventory.icons) do icon.holder.get().SetOffset(24 + ICON_STEP * (i - 1), 16) end
end

function Inventory.Add(id)
  local icon = vq.gui.CImageWidgetPtrT(vq.gui.CImageWidget(id, id, 0, 0))
  table.insert(Inventory.icons, {id = id, holder = icon})
  Box().AddWidget(icon.get())
  PlaceIcons()
end

function Inventory.Remove(id)
  for i, icon in ipairs(Inventory.icons) do
    if icon.id == id then
      Box().RemoveWidget(icon.holder.get())
      table.remove(Inventory.icons, i)
      break
    end
  end
  PlaceIcons()
end

-- Every object found, the chest opened and the lamps lit end the level.
function quest.CheckEnd()
  if Level.found < Level.to_find or not Level.chest_open or not Level.lamps_lit then return end
  Play("win")
  quest.CloseHall()
  Main().Run("EndLevel(" .. (Level.found * 100 + 200) .. ")")
end
