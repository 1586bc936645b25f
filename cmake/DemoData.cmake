# The demo's generated data, made with the project's own tools whenever a committed demo file
# or a tool changes (see cmake/MakeDemoData.cmake for what goes where).
set(K47_DEMO_DIR ${CMAKE_SOURCE_DIR}/demo)
set(K47_DEMO_DATA_DIR ${CMAKE_BINARY_DIR}/demo-data)
file(GLOB_RECURSE demo_inputs CONFIGURE_DEPENDS
  ${K47_DEMO_DIR}/game.xml ${K47_DEMO_DIR}/media.txt ${K47_DEMO_DIR}/properties/*
  ${K47_DEMO_DIR}/!langs/* ${K47_DEMO_DIR}/scripts/* ${K47_DEMO_DIR}/gfx/*
  ${CMAKE_SOURCE_DIR}/tests/demo/level1.events.txt)
set(demo_tools k47_fontgen k47_demogen k47_texdump k47_particledump k47_clipdump k47_questdump
  k47_sounddump k47_pack k47_replay)
set(demo_stamp ${CMAKE_BINARY_DIR}/demo-data.stamp)
add_custom_command(OUTPUT ${demo_stamp}
  COMMAND ${CMAKE_COMMAND}
    -DDEMO=${K47_DEMO_DIR} -DOUT=${K47_DEMO_DATA_DIR} -DFONTS=/usr/share/fonts/truetype/dejavu
    -DFONTGEN=$<TARGET_FILE:k47_fontgen> -DDEMOGEN=$<TARGET_FILE:k47_demogen>
    -DTEXDUMP=$<TARGET_FILE:k47_texdump> -DPARTICLEDUMP=$<TARGET_FILE:k47_particledump>
    -DCLIPDUMP=$<TARGET_FILE:k47_clipdump> -DQUESTDUMP=$<TARGET_FILE:k47_questdump>
    -DSOUNDDUMP=$<TARGET_FILE:k47_sounddump> -DPACK=$<TARGET_FILE:k47_pack>
    -DREPLAY=$<TARGET_FILE:k47_replay> -DEVENTS=${CMAKE_SOURCE_DIR}/tests/demo/level1.events.txt
    -P ${CMAKE_SOURCE_DIR}/cmake/MakeDemoData.cmake
  COMMAND ${CMAKE_COMMAND} -E touch ${demo_stamp}
  DEPENDS ${demo_inputs} ${demo_tools} ${CMAKE_SOURCE_DIR}/cmake/MakeDemoData.cmake
  COMMENT "Making the demo's fonts, media, dumps and game.pack"
  VERBATIM)
add_custom_target(k47_demo_data ALL DEPENDS ${demo_stamp})
