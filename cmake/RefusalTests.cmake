# Declarations the binding layer refuses at compile time: each case of a source is compiled on
# its own, syntax only, and passes when the compiler stops at the layer's own message; case 0,
# the declaration to write instead, must compile.
set(k47_refusal_includes "$<TARGET_PROPERTY:k47_engine_dev,INCLUDE_DIRECTORIES>")
set(k47_refusal_definitions "$<TARGET_PROPERTY:k47_engine_dev,COMPILE_DEFINITIONS>")

function(k47_add_refusal_test name source cases message)
  foreach(case RANGE ${cases})
    add_test(NAME ${name}.${case}
      COMMAND ${CMAKE_CXX_COMPILER} -std=c++17 -fsyntax-only
        "-I$<JOIN:${k47_refusal_includes},;-I>" "-D$<JOIN:${k47_refusal_definitions},;-D>"
        -DREFUSED_CASE=${case} ${source}
      COMMAND_EXPAND_LISTS)
    if(case GREATER 0)
      set_tests_properties(${name}.${case} PROPERTIES PASS_REGULAR_EXPRESSION "${message}")
    endif()
  endforeach()
endfunction()

k47_add_refusal_test(HolderWritesRefused ${CMAKE_SOURCE_DIR}/tests/vq/lua/refused/HolderWrites.cpp 4
                     "a holder class writes a holder only through its swap")
