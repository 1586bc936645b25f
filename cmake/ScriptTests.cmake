# Tests of the shell scripts under scripts/, run with stand-ins for the programs they call, so
# they install and build nothing.
add_test(NAME RunScriptPaths COMMAND bash ${CMAKE_SOURCE_DIR}/tests/scripts/run_sh_paths_test.sh ${CMAKE_SOURCE_DIR})
set_tests_properties(RunScriptPaths PROPERTIES TIMEOUT 60)
