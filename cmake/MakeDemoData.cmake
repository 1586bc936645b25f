# Makes the demo's generated data (run by the target k47_demo_data as `cmake -P`):
# into the git-ignored paths of the demo folder what the loose folder needs (fonts, sounds,
# music, the clip, pictures and logos), and into OUT what would shadow those loose files
# if it sat in the demo folder: the binary dumps and game.pack.
# Variables: DEMO (the demo folder), OUT (<build>/demo-data), FONTGEN, DEMOGEN, TEXDUMP,
# PARTICLEDUMP, CLIPDUMP, QUESTDUMP, SOUNDDUMP, PACK, REPLAY (the tools), FONTS (DejaVu's
# folder), EVENTS (the event list of the replay).
cmake_minimum_required(VERSION 3.20)

function(run)
  execute_process(COMMAND ${ARGN} OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
endfunction()

file(MAKE_DIRECTORY ${DEMO}/fonts)
foreach(font "white_font_16;DejaVuSans.ttf;16" "white_font_24;DejaVuSans.ttf;24" "bold_font_24;DejaVuSans-Bold.ttf;24")
  list(GET font 0 name)
  list(GET font 1 file)
  list(GET font 2 size)
  run(${FONTGEN} --font ${FONTS}/${file} --size ${size} --out ${DEMO}/fonts --name ${name} --bindump)
endforeach()
run(${DEMOGEN} ${DEMO}/media.txt ${DEMO})
# The replay that autoplay plays: the end-to-end test's whole play of level1.
run(${REPLAY} ${EVENTS} ${DEMO}/replay)

# The dump tools write beside their inputs, so they run on a copy of the folder; the copy
# with its dumps is what the pack holds.
set(work ${OUT}/work)
file(REMOVE_RECURSE ${OUT})
file(COPY ${DEMO}/ DESTINATION ${work} PATTERN README.md EXCLUDE)
foreach(tool ${TEXDUMP} ${PARTICLEDUMP} ${CLIPDUMP} ${QUESTDUMP} ${SOUNDDUMP})
  run(${tool} ${work})
endforeach()
file(GLOB dumps ${work}/properties/*.bindump)
file(COPY ${dumps} DESTINATION ${OUT}/properties)
# game.xml is the installation's own settings and the replay is read from disk only: both stay
# beside the pack, so that a folder of game.xml, game.pack (and a replay) plays the demo.
file(REMOVE ${work}/game.xml ${work}/replay)
run(${PACK} ${work} ${OUT}/game.pack)
file(REMOVE_RECURSE ${work})
