# Tests that need a real X server run once more under Xvfb (they skip themselves when run
# headless with the other tests). The server does not reset when its last client leaves: a
# test that connects while it resets would find no display. Xvfb has no window manager: the
# tests of a window under one (UnderWindowManager) run in an entry of their own, on a screen
# with room for the window and its frame, and start twm there themselves.
find_package(X11 REQUIRED)
if(TARGET test_vq_core_x11)
  target_link_libraries(test_vq_core_x11 PRIVATE X11::X11)
  find_program(XVFB_RUN xvfb-run)
  if(XVFB_RUN)
    add_test(NAME RealWindowUnderXvfb
      COMMAND ${XVFB_RUN} -a -s "-screen 0 1024x768x24 -nolisten tcp -noreset"
              env SDL_VIDEODRIVER=x11 LIBGL_ALWAYS_SOFTWARE=1 ALSOFT_DRIVERS=null
              $<TARGET_FILE:test_vq_core_x11> --gtest_filter=-UnderWindowManager.*)
    # twm frames windows with a title bar and publishes no frame extents. Without it the entry
    # names it all the same and fails, saying so: scripts/install-deps.sh installs it.
    find_program(K47_WINDOW_MANAGER twm)
    if(NOT K47_WINDOW_MANAGER)
      set(K47_WINDOW_MANAGER twm)
    endif()
    add_test(NAME WindowManagerUnderXvfb
      COMMAND ${XVFB_RUN} -a -s "-screen 0 1280x1024x24 -nolisten tcp -noreset"
              env SDL_VIDEODRIVER=x11 LIBGL_ALWAYS_SOFTWARE=1 ALSOFT_DRIVERS=null K47_WINDOW_MANAGER=${K47_WINDOW_MANAGER}
              $<TARGET_FILE:test_vq_core_x11> --gtest_filter=UnderWindowManager.*)
    # Their own X server and a software renderer: kept apart from the parallel run.
    set_tests_properties(RealWindowUnderXvfb WindowManagerUnderXvfb PROPERTIES RUN_SERIAL TRUE TIMEOUT 120)
    # The demo played to its end by its replay with the release program in a real window.
    add_test(NAME DemoAutoplayUnderXvfb
      COMMAND ${XVFB_RUN} -a -s "-screen 0 1024x768x24 -nolisten tcp -noreset"
              env SDL_VIDEODRIVER=x11 LIBGL_ALWAYS_SOFTWARE=1 ALSOFT_DRIVERS=null
              ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:k47_release> -DDEMO=${K47_DEMO_DIR}
                               -DWORK=${CMAKE_BINARY_DIR}/demo-autoplay -P ${CMAKE_SOURCE_DIR}/cmake/RunDemoAutoplay.cmake)
    # Labelled "shipped": in a plain build it is the release program as players get it, which
    # the sanitizer builds cannot show, so the plain part of CI runs it beside theirs.
    set_tests_properties(DemoAutoplayUnderXvfb PROPERTIES RUN_SERIAL TRUE TIMEOUT 600 LABELS shipped)
  endif()
endif()
