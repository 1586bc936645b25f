# Plays the demo's replay to its end with a game program, as a player would start it
# (run by ctest as `cmake -P` under Xvfb): a copy of the demo folder with autoplay on, a user
# data folder of its own; the run passes when the program exits with 0 and its log has no
# error line (level 3).
# Variables: PROGRAM (k47_release or k47_dev), DEMO (the demo folder, generated files made),
# WORK (a scratch folder, emptied first).
cmake_minimum_required(VERSION 3.20)

file(REMOVE_RECURSE ${WORK})
file(COPY ${DEMO}/ DESTINATION ${WORK}/game)
file(READ ${WORK}/game/game.xml settings)
string(REPLACE "autoplay=\"false\"" "autoplay=\"true\"" settings "${settings}")
file(WRITE ${WORK}/game/game.xml "${settings}")

execute_process(COMMAND ${CMAKE_COMMAND} -E env XDG_DATA_HOME=${WORK}/data ${PROGRAM}
                WORKING_DIRECTORY ${WORK}/game TIMEOUT 300 RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} ended with ${result}")
endif()
set(log "${WORK}/data/k47/k47 demo/log.vqlog")
file(STRINGS "${log}" errors REGEX "\\]\\[3\\]: ")
if(errors)
  string(REPLACE ";" "\n" errors "${errors}")
  message(FATAL_ERROR "error lines in ${log}:\n${errors}")
endif()
