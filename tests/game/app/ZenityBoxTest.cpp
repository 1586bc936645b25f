// The game's boxes on a Wayland-only session, shown by zenity: where zenity cannot open its
// display (a stale WAYLAND_DISPLAY in a remote shell, a compositor gone), whatever its exit
// status, no box showed, and the box's text reaches the terminal as where no box can show.
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "game/app/GameFolderFixture.h"
#include "game/app/StandInZenity.h"

using namespace k47test;

TEST(ZenityBox, OneThatCouldNotOpenItsDisplayLeavesItsTextOnStderr) {
  CStandInZenity zenity(CStandInZenity::Behaviour::NoDisplay);
  CGameFolder folder;
  // One box: the script defines what the game calls.
  folder.Put("scripts/main.lua",
             "quest = {} function quest.OnClose() return true end\n"
             "function Init() error('the chest is stuck', 0) end\nfunction Run() end");
  CChildProcess game({K47_GAME_PROGRAM}, zenity.Session());
  const auto said = [&] { return game.Errors().find("Lua Error: the chest is stuck") != std::string::npos; };
  EXPECT_TRUE(game.WaitUntil(said, kGameSeconds)) << game.Errors();
  EXPECT_EQ(zenity.Starts(), "started\n");
  // What zenity said passes on to the terminal too.
  EXPECT_NE(game.Errors().find("cannot open display: wayland-k47-test\n"), std::string::npos) << game.Errors();
  game.Signal(SIGTERM);
  const ProcessEnd end = game.Wait(kGameSeconds);
  EXPECT_TRUE(end.Exited && end.ExitCode == 0) << end.Signal << " " << end.ExitCode << game.Errors();
}
