# Small fuzzing seeds cut at build time from the media fixtures by cutseeds.
# wd_fuzz_seeds(<fuzz target> <out var> <mode> <fixture> <name> <n> <count> [...]):
# one seed per group of five arguments (see CutSeeds.cpp for the modes).
# <out var> gets their paths for SEEDS; the target <fuzz target>_seeds makes
# them (the fuzz target is to depend on it).
function(wd_fuzz_seeds target outvar)
  set(dir ${CMAKE_BINARY_DIR}/fuzz/seeds/${target})
  set(fixtures ${WD_FIXTURE_DIR})
  set(seeds)
  set(args ${ARGN})
  while(args)
    list(POP_FRONT args mode input name n count)
    add_custom_command(OUTPUT ${dir}/${name}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
      COMMAND cutseeds ${mode} ${fixtures}/${input} ${dir}/${name} ${n} ${count}
      DEPENDS cutseeds ${fixtures}/${input} VERBATIM)
    list(APPEND seeds ${dir}/${name})
    set_property(GLOBAL APPEND PROPERTY WD_FUZZ_FIXTURES ${input})
  endwhile()
  add_custom_target(${target}_seeds DEPENDS ${seeds})
  # Only the fixtures the seeds are cut from, not every one the tests use.
  add_dependencies(${target}_seeds wd_fuzz_fixtures)
  set(${outvar} ${seeds} PARENT_SCOPE)
endfunction()
