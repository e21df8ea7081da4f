# Build helpers shared by every folder of the project.
set(WD_CMAKE_DIR ${CMAKE_CURRENT_LIST_DIR})
get_filename_component(WD_TSAN_SUPPRESSIONS ${CMAKE_CURRENT_LIST_DIR}/../tests/support/tsan.supp ABSOLUTE)
# ThreadSanitizer's options in the test runs, for the test programs and the
# programs they start: what it must not report (what Qt's uninstrumented
# libraries do among themselves, tests/support/TsanQt.cpp; the suppressions),
# and a report ends the process at once with a failure, also one raised after
# main has returned (the other sanitizers' come with each program,
# cmake/SanitizerOptions.cpp).
set(WD_TSAN_RUN_OPTIONS "ignore_noninstrumented_modules=1:halt_on_error=1:suppressions=${WD_TSAN_SUPPRESSIONS}")
# A report in a test's output fails it even when the process's status was
# lost (a report from a thread still running as the process exited).
set(WD_SANITIZER_REPORT "ERROR: AddressSanitizer|ERROR: LeakSanitizer|WARNING: ThreadSanitizer|runtime error: ")

# wd_fail_on_sanitizer_report(<test>...): in a sanitizer build, a report in
# the output of these tests (added with add_test) fails them.
function(wd_fail_on_sanitizer_report)
  if(WD_SANITIZE)
    set_tests_properties(${ARGN} PROPERTIES FAIL_REGULAR_EXPRESSION "${WD_SANITIZER_REPORT}")
  endif()
endfunction()
include(GoogleTest)

# wd_timeout(<var> <seconds>): a test's timeout, which guards against a hang and
# bounds no speed. A sanitizer build runs a test several times slower (ASan as
# each program starts, TSan at every access), the more on a loaded machine.
function(wd_timeout var seconds)
  if(WD_SANITIZE)
    math(EXPR seconds "${seconds} * 3")
  endif()
  set(${var} ${seconds} PARENT_SCOPE)
endfunction()

# Adds every child folder of DIR that has a CMakeLists.txt, so a new area
# needs no edit of its parent.
function(wd_add_children dir)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}/${dir}
       ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/${child}/CMakeLists.txt)
      add_subdirectory(${dir}/${child})
    endif()
  endforeach()
endfunction()

# wd_needs_sdk(<target>): the target runs on the plug-ins staged in bin/SDK
# (the device plug-in, the play plug-in and the decoder it loads), which it
# neither links nor names: they are built before it.
function(wd_needs_sdk target)
  foreach(lib KQSDK PlayApiDeck CodecBridge)
    if(TARGET ${lib})
      add_dependencies(${target} ${lib})
    endif()
  endforeach()
endfunction()

# wd_shared_library(<target> OUTPUT_NAME <name> EXPORT_MAP <file.map> SOURCES ...)
# A shared library that exports only the symbols its version script names.
function(wd_shared_library target)
  cmake_parse_arguments(A "" "OUTPUT_NAME;EXPORT_MAP;OUTPUT_DIRECTORY" "SOURCES" ${ARGN})
  add_library(${target} SHARED ${A_SOURCES})
  set_target_properties(${target} PROPERTIES
    CXX_VISIBILITY_PRESET hidden
    C_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    BUILD_RPATH "$ORIGIN"
    INSTALL_RPATH "$ORIGIN")
  if(A_OUTPUT_NAME)
    set_target_properties(${target} PROPERTIES OUTPUT_NAME ${A_OUTPUT_NAME})
  endif()
  if(A_OUTPUT_DIRECTORY)
    set_target_properties(${target} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${A_OUTPUT_DIRECTORY})
  endif()
  if(A_EXPORT_MAP)
    get_filename_component(map ${A_EXPORT_MAP} ABSOLUTE)
    target_link_options(${target} PRIVATE "LINKER:--version-script=${map}")
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${map})
  endif()
  # Sanitized code calls its run-time library, which only the program links.
  if(NOT WD_SANITIZE AND NOT WD_FUZZ)
    target_link_options(${target} PRIVATE "LINKER:--no-undefined")
  endif()
endfunction()

# wd_test_options(<target>): the compile options of test code. Test programs
# run their own code once per case and mostly wait on what they test, so they
# build unoptimised with clang (its -Og is -O1; -O0 compiles in about a third
# of the time) and at -Og with GCC, which compiles about a third faster than
# -O2 there; the libraries and programs they test keep the build type's
# optimisation. All are compiled position-independent as Qt asks of its users
# (-fPIC), so that one precompiled header set fits test programs with and
# without Qt.
function(wd_test_options target)
  target_compile_options(${target} PRIVATE
    $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:$<IF:$<CXX_COMPILER_ID:Clang>,-O0,-Og>> -fPIC)
endfunction()

# wd_test_code(<target>): a program or library of test code outside
# wd_add_test (the test mains and harness, the picture tools): built as the
# test programs are, unoptimised and with their precompiled Qt and GoogleTest
# headers (tests/support/CMakeLists.txt), which a one-file program otherwise
# parses for most of its compile. The headers come with GoogleTest's macros,
# hence its link. The headers are named once the whole project is read: the
# picture tools come before the headers' donor.
function(wd_test_code target)
  wd_test_options(${target})
  target_link_libraries(${target} PRIVATE GTest::gtest)
  cmake_language(EVAL CODE "cmake_language(DEFER DIRECTORY [[${CMAKE_SOURCE_DIR}]]
    CALL target_precompile_headers [[${target}]] REUSE_FROM wdtestpch_qt)")
endfunction()

# wd_add_test(<name> LABEL <area> SOURCES ... [LIBS ...] [TIMEOUT s] [SLOW] [QT_MAIN | UI_MAIN]
#             [ENV_TESTS <pattern> ...] [LARGE_TESTS <pattern> ...])
# A GoogleTest program; each TEST is its own ctest entry, labelled by area.
# SLOW marks a program with tests that play seconds of video or wait out real
# timers: ctest starts those first, so a fresh build's run does not end on them.
# QT_MAIN runs the tests inside a QApplication (widgets, event loops); UI_MAIN
# also gives each test the user-interface harness (tests/support/UiHarness.h).
# ENV_TESTS labels "env" as well the tests whose whole names (Suite.Name, or
# Prefix/Suite.Name/Param) match one of the patterns (regular expressions):
# those the account, the language, the time zone or the fonts change, which
# scripts/test-env runs again as an operator's machine meets them.
# LARGE_TESTS, patterns as ENV_TESTS, names the tests that work on pictures of
# tens of millions of pixels through the pictures' reader: one read at a time
# on its own thread, each large conversion and scale shared over threads of
# that step's own (one a processor, at most eight), joined before the step
# returns; never Qt's pool. Such a test keeps more than one processor busy
# for seconds: ctest counts each as two of its jobs, so that a machine of two
# cores runs few of them at once, and gives them two and a half times the
# program's timeout.
function(wd_add_test name)
  cmake_parse_arguments(A "QT_MAIN;UI_MAIN;SLOW" "LABEL;TIMEOUT" "SOURCES;LIBS;ENV_TESTS;LARGE_TESTS" ${ARGN})
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 120)
  endif()
  wd_timeout(A_TIMEOUT ${A_TIMEOUT})
  add_executable(${name} ${A_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  if(A_UI_MAIN)
    target_link_libraries(${name} PRIVATE wdtestmain_ui)
  elseif(A_QT_MAIN)
    target_link_libraries(${name} PRIVATE wdtestmain_qt)
  else()
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  target_link_libraries(${name} PRIVATE wdtestsupport GTest::gtest GTest::gmock ${A_LIBS})
  wd_test_options(${name})
  # The headers every test includes, parsed once (tests/support/CMakeLists.txt).
  if(A_UI_MAIN OR A_QT_MAIN)
    target_precompile_headers(${name} REUSE_FROM wdtestpch_qt)
  else()
    target_precompile_headers(${name} REUSE_FROM wdtestpch)
  endif()
  foreach(source IN LISTS A_SOURCES)
    if(source MATCHES "\\.c$")
      set_source_files_properties(${source} PROPERTIES SKIP_PRECOMPILE_HEADERS ON SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
  set(cost 0)
  if(A_SLOW)
    set(cost 10)
  endif()
  set(sanitizer_env)
  if(WD_SANITIZE MATCHES "thread")
    # What ThreadSanitizer must not report, one reason a line. A property of
    # its own: discovered tests take no list in a property.
    set(sanitizer_env ENVIRONMENT_MODIFICATION "TSAN_OPTIONS=set:${WD_TSAN_RUN_OPTIONS}")
    # Programs the tests start with QProcess (tests/support/TsanClone.cpp).
    target_sources(${name} PRIVATE ${WD_CMAKE_DIR}/../tests/support/TsanClone.cpp)
    set_source_files_properties(${WD_CMAKE_DIR}/../tests/support/TsanClone.cpp PROPERTIES
      SKIP_PRECOMPILE_HEADERS ON SKIP_UNITY_BUILD_INCLUSION ON)
  endif()
  if(WD_SANITIZE)
    list(APPEND sanitizer_env FAIL_REGULAR_EXPRESSION "${WD_SANITIZER_REPORT}")
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS ${A_LABEL} TIMEOUT ${A_TIMEOUT} COST ${cost}
               ENVIRONMENT "QT_QPA_PLATFORM=offscreen" ${sanitizer_env})
  if(A_ENV_TESTS)
    wd_label_env_tests(${name} ${A_LABEL} ${A_ENV_TESTS})
  endif()
  if(A_LARGE_TESTS)
    math(EXPR large_timeout "${A_TIMEOUT} * 5 / 2")
    wd_large_tests(${name} ${large_timeout} ${A_LARGE_TESTS})
  endif()
  set_property(GLOBAL APPEND PROPERTY WD_TEST_TARGETS ${name})
endfunction()

# wd_one_processor_tests(<program> <area> <Suite.Name> ...): each test once
# more as its own ctest entry, <Suite.Name>.OnOneProcessor, the program
# allowed one processor before it starts (tests/support/OneProcessor.cpp), so
# that Qt's pool has the one thread a machine with one processor gives it.
function(wd_one_processor_tests program area)
  wd_timeout(timeout 300)
  foreach(test IN LISTS ARGN)
    set(name ${test}.OnOneProcessor)
    add_test(NAME ${name} COMMAND ${program} --gtest_filter=${test})
    set_tests_properties(${name} PROPERTIES LABELS ${area} TIMEOUT ${timeout}
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;WD_TEST_ONE_PROCESSOR=1"
      PASS_REGULAR_EXPRESSION "\\[  PASSED  \\] 1 test" FAIL_REGULAR_EXPRESSION "\\[  FAILED  \\]")
    if(WD_SANITIZE)
      set_property(TEST ${name} APPEND PROPERTY FAIL_REGULAR_EXPRESSION "${WD_SANITIZER_REPORT}")
    endif()
    if(WD_SANITIZE MATCHES "thread")
      set_property(TEST ${name} PROPERTY ENVIRONMENT_MODIFICATION "TSAN_OPTIONS=set:${WD_TSAN_RUN_OPTIONS}")
    endif()
  endforeach()
endfunction()

# wd_label_env_tests(<program> <area> <pattern> ...): the program's tests
# matching a pattern get the label "env" beside their area's. Their names are
# known only once ctest has listed them, so this is a script ctest runs after
# that listing (it sees them as <program>_TESTS). A pattern that matches no
# test becomes a failing entry of its own: a renamed test is not silently
# left out of the run that needs it.
function(wd_label_env_tests program area)
  wd_test_pattern_script(${program} env "LABELS \"${area};env\"" "LABELS \"${area};env\"" ${ARGN})
endfunction()

# wd_large_tests(<program> <timeout> <pattern> ...): the program's tests whose
# whole names match a pattern take two of ctest's jobs and that timeout; a
# pattern that matches no test fails, as an ENV_TESTS one does.
function(wd_large_tests program timeout)
  wd_test_pattern_script(${program} large "PROCESSORS 2 TIMEOUT ${timeout}" "" ${ARGN})
endfunction()

# wd_test_pattern_script(<program> <kind> <properties> <properties of the
# failing entry> <pattern> ...): when ctest reads the program's tests, each
# whose whole name matches a pattern gets the properties; a pattern that
# matches none adds a failing entry.
function(wd_test_pattern_script program kind properties missed_properties)
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${program}_${kind}.cmake)
  set(patterns "")
  foreach(pattern IN LISTS ARGN)
    string(APPEND patterns " [==[${pattern}]==]")
  endforeach()
  set(missed "${program}: no test matches the ${kind} pattern \${pattern}")
  set(label_missed "")
  if(missed_properties)
    set(label_missed "\n    set_tests_properties(\"${missed}\" PROPERTIES ${missed_properties})")
  endif()
  file(WRITE ${script} "foreach(pattern${patterns})
  set(matched FALSE)
  foreach(test IN LISTS ${program}_TESTS)
    if(test MATCHES \"^(\${pattern})$\")
      set_tests_properties(\"\${test}\" PROPERTIES ${properties})
      set(matched TRUE)
    endif()
  endforeach()
  if(NOT matched AND DEFINED ${program}_TESTS)
    add_test(\"${missed}\" \"${CMAKE_COMMAND}\" -E false)${label_missed}
  endif()
endforeach()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
endfunction()

# wd_add_bench(<name> [QT_MAIN] SOURCES ... [LIBS ...]): a Google Benchmark
# program, left out of the default build (`cmake --build build --target
# benchmarks` builds them all) and never run by the test command. QT_MAIN gives
# it the shared main that runs the benchmarks inside an application object
# (bench/support/QtBenchMain.h).
function(wd_add_bench name)
  cmake_parse_arguments(A "QT_MAIN" "" "SOURCES;LIBS" ${ARGN})
  if(A_QT_MAIN)
    list(APPEND A_SOURCES ${WD_CMAKE_DIR}/../bench/support/QtBenchMain.cpp)
    list(APPEND A_LIBS Qt6::Widgets)
  endif()
  add_executable(${name} EXCLUDE_FROM_ALL ${A_SOURCES})
  add_dependencies(benchmarks ${name})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  target_link_libraries(${name} PRIVATE benchmark::benchmark ${A_LIBS})
  target_include_directories(${name} PRIVATE ${WD_CMAKE_DIR}/../bench/support)
  # Most of a widget benchmark's compile is parsing Qt's headers: parsed once
  # (bench/CMakeLists.txt).
  if("Qt6::Widgets" IN_LIST A_LIBS)
    target_precompile_headers(${name} REUSE_FROM wdbenchpch_qt)
  endif()
endfunction()

# wd_fuzz_target(<name> SOURCES ... [LIBS ...] [RUNS n] [SEEDS file-or-dir ...] [DICT file])
# A libFuzzer target, built and run (label "fuzz") only in a clang build with
# WD_FUZZ=ON. Each run adds the SEEDS (files, or every file of a folder; build
# outputs such as seeds cut from the fixtures are made first) to the corpus kept
# in the build folder.
function(wd_fuzz_target name)
  cmake_parse_arguments(A "" "RUNS;DICT" "SOURCES;LIBS;SEEDS" ${ARGN})
  if(NOT WD_FUZZ)
    return()
  endif()
  if(NOT A_RUNS)
    set(A_RUNS 200000)
  endif()
  add_executable(${name} ${A_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  # The sanitizers come with every object of the fuzz build (CMakeLists.txt).
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  add_dependencies(fuzzers ${name})
  set(seeds)
  foreach(seed IN LISTS A_SEEDS)
    get_filename_component(seed ${seed} ABSOLUTE)
    list(APPEND seeds ${seed})
    string(FIND "${seed}" "${CMAKE_BINARY_DIR}/" in_build)
    if(in_build EQUAL 0)
      add_dependencies(${name} wd_fuzz_fixtures)
    endif()
  endforeach()
  set(dict "")
  if(A_DICT)
    get_filename_component(dict ${A_DICT} ABSOLUTE)
  endif()
  string(REPLACE ";" "|" seeds "${seeds}")
  add_test(NAME ${name}
    COMMAND ${CMAKE_COMMAND} -DFUZZER=$<TARGET_FILE:${name}> -DCORPUS=${CMAKE_BINARY_DIR}/fuzz/corpus/${name}
            -DSEEDS=${seeds} -DDICT=${dict} -DRUNS=${A_RUNS} -DSECONDS=${WD_FUZZ_SECONDS}
            -P ${WD_CMAKE_DIR}/RunFuzz.cmake)
  set_tests_properties(${name} PROPERTIES LABELS fuzz TIMEOUT 180)
endfunction()

if(NOT TARGET benchmarks)
  add_custom_target(benchmarks)
endif()

set(WD_FUZZ_SECONDS 2 CACHE STRING "Longest run of each fuzz target in the test suite, in seconds")
if(WD_FUZZ AND NOT TARGET fuzzers)
  add_custom_target(fuzzers)
endif()

# wd_fonts_conf(<var> <name> <font file>...): a fontconfig file,
# ${CMAKE_BINARY_DIR}/fonts/<name>.conf (its path in <var>), that lists these
# fonts by file, with no user folder and no rules. A test run with
# FONTCONFIG_FILE set to it meets only these, whatever else the machine has;
# fontconfig takes folders, so the files are linked into one.
function(wd_fonts_conf var name)
  set(dir ${CMAKE_BINARY_DIR}/fonts/${name})
  file(REMOVE_RECURSE ${dir})
  file(MAKE_DIRECTORY ${dir})
  foreach(font IN LISTS ARGN)
    get_filename_component(file ${font} NAME)
    file(CREATE_LINK ${font} ${dir}/${file} SYMBOLIC)
  endforeach()
  set(conf ${CMAKE_BINARY_DIR}/fonts/${name}.conf)
  file(WRITE ${conf} "<?xml version=\"1.0\"?>
<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">
<fontconfig>
  <dir>${dir}</dir>
  <cachedir>${CMAKE_BINARY_DIR}/fonts/cache</cachedir>
</fontconfig>
")
  set(${var} ${conf} PARENT_SCOPE)
endfunction()

# The program's own fonts, those scripts/setup installs for it (the faces of
# fonts-dejavu-core and WenQuanYi Micro Hei of fonts-wqy-microhei).
set(WD_OWN_FONT_FILES
  /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
  /usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf /usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf
  /usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf /usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf
  /usr/share/fonts/truetype/wqy/wqy-microhei.ttc)
wd_fonts_conf(WD_OWN_FONTS_CONF own-fonts ${WD_OWN_FONT_FILES})

# The desktop languages a test runs under once more (LOCALE of wd_test_again
# and of wd_add_screenshot): WD_LOCALE_<name> holds the variables it sets; the
# others of WD_LOCALE_VARIABLES are unset, whatever the caller's environment
# has. No locale needs to be generated: fontconfig and Qt read the names.
set(WD_LOCALE_VARIABLES LANG LANGUAGE LC_ALL LC_CTYPE LC_MESSAGES LC_NUMERIC LC_TIME LC_COLLATE FC_LANG)
set(WD_LOCALE_C LANG=C.UTF-8)
set(WD_LOCALE_en_US LANG=en_US.UTF-8)
set(WD_LOCALE_zh_CN LANG=zh_CN.UTF-8)
set(WD_LOCALE_zh_TW LANG=zh_TW.UTF-8)
set(WD_LOCALE_zh_CN_LC_ALL LANG=en_US.UTF-8 LC_ALL=zh_CN.UTF-8)
set(WD_LOCALE_zh_CN_LANGUAGE LANG=en_US.UTF-8 LANGUAGE=zh_CN:zh)

# wd_test_environment(<test> [LOCALE <name>] [ENVIRONMENT <var=value>...]):
# the environment of a test made with add_test: the variables given, the
# desktop language WD_LOCALE_<name>, and ThreadSanitizer's options in such a
# build. A test under a locale is labelled env too (wd_test_again and
# wd_add_screenshot add the label).
function(wd_test_environment test)
  cmake_parse_arguments(A "" "LOCALE" "ENVIRONMENT" ${ARGN})
  set(changes)
  if(A_LOCALE)
    if(NOT DEFINED WD_LOCALE_${A_LOCALE})
      message(FATAL_ERROR "wd_test_environment: no locale ${A_LOCALE} (WD_LOCALE_${A_LOCALE})")
    endif()
    foreach(var IN LISTS WD_LOCALE_VARIABLES)
      list(APPEND changes "${var}=unset:")
    endforeach()
    list(APPEND A_ENVIRONMENT ${WD_LOCALE_${A_LOCALE}})
  endif()
  foreach(setting IN LISTS A_ENVIRONMENT)
    string(FIND "${setting}" "=" at)
    string(SUBSTRING "${setting}" 0 ${at} var)
    math(EXPR at "${at} + 1")
    string(SUBSTRING "${setting}" ${at} -1 value)
    list(APPEND changes "${var}=set:${value}")
  endforeach()
  if(WD_SANITIZE MATCHES "thread")
    list(APPEND changes "TSAN_OPTIONS=set:${WD_TSAN_RUN_OPTIONS}")
  endif()
  if(changes)
    set_tests_properties(${test} PROPERTIES ENVIRONMENT_MODIFICATION "${changes}")
  endif()
endfunction()

# wd_test_again(<entry> PROGRAM <test program> FILTER <gtest filter> LABEL <area>
#               [LOCALE <name>] [ENVIRONMENT <var=value>...] [TIMEOUT <s>])
# Runs the tests FILTER names of a GoogleTest program once more, as the ctest
# entry <entry>, on Qt's offscreen platform under the environment given
# (wd_test_environment); labelled <area>, and env too under a LOCALE. Passed
# only when a test ran and none failed or was skipped (a filter naming no
# test passes too), and failed on a sanitizer report.
function(wd_test_again entry)
  cmake_parse_arguments(A "" "PROGRAM;FILTER;LABEL;LOCALE;TIMEOUT" "ENVIRONMENT" ${ARGN})
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 120)
  endif()
  wd_timeout(timeout ${A_TIMEOUT})
  set(labels ${A_LABEL})
  set(locale)
  if(A_LOCALE)
    list(APPEND labels env)
    set(locale LOCALE ${A_LOCALE})
  endif()
  add_test(NAME ${entry} COMMAND ${A_PROGRAM} --gtest_filter=${A_FILTER})
  set_tests_properties(${entry} PROPERTIES LABELS "${labels}" TIMEOUT ${timeout}
    PASS_REGULAR_EXPRESSION "\\[  PASSED  \\] [1-9][0-9]* tests?\\."
    FAIL_REGULAR_EXPRESSION "\\[  FAILED  \\]|\\[  SKIPPED \\]|${WD_SANITIZER_REPORT}")
  wd_test_environment(${entry} ${locale} ENVIRONMENT QT_QPA_PLATFORM=offscreen ${A_ENVIRONMENT})
endfunction()

# wd_add_screenshot(<target> TOOL <exe> OUT <dir> COMMENT <text> [TEST <name>] [LABEL <area>]
#                   [TIMEOUT <s>] [DEPENDS ...] [OWN_FONTS] [LOCALES <name>...] [ENV])
# A make target that runs a picture tool (test code: wd_test_code) on Qt's
# offscreen platform with a screen of 1920x1080 logical pixels, at 100 %
# writing into <dir> and at 150 % (a 2880x1620 screen) into <dir>/150,
# and the same two runs as ctest entries <name> and <name>_150 (labelled ui
# unless LABEL names another area). Each run fails when a picture is blank or
# the page audit (tests/support/PageAudit.h) finds a control cut or a text or
# control that does not stand out from what is drawn behind it. OWN_FONTS adds
# the 100 % run again with only the program's own fonts (WD_OWN_FONTS_CONF), as
# <name>_own_fonts writing into <dir>/own-fonts: which font draws a text does
# not depend on the scale. LOCALES adds the 100 % run again under each of these
# desktop languages (WD_LOCALE_<name>), as <name>_<locale> labelled env too,
# writing into <dir>/<locale>. ENV labels the two first runs "env" as well (as
# wd_add_test's ENV_TESTS does).
# Qt's raster engine draws through its thread pool behind locks the sanitizer
# cannot see, as the widget tests say for themselves.
# The tools run in this folder and name their screen's file relative to it:
# Qt reads the platform's arguments as Latin-1, so a path with other
# characters (a clone below a Chinese folder name) would name no file.
set(WD_SHOT_PLATFORM "offscreen:configfile=OffscreenScreen.json")
set(WD_SHOT_PLATFORM_150 "offscreen:configfile=OffscreenScreen150.json")
set(WD_SHOT_ENV ${CMAKE_COMMAND} -E chdir ${WD_CMAKE_DIR} ${CMAKE_COMMAND} -E env)
function(wd_add_screenshot target)
  cmake_parse_arguments(arg "OWN_FONTS;ENV" "TOOL;OUT;COMMENT;TEST;LABEL;TIMEOUT" "DEPENDS;LOCALES" ${ARGN})
  wd_test_code(${arg_TOOL})
  if(NOT arg_LABEL)
    set(arg_LABEL ui)
  endif()
  set(labels ${arg_LABEL})
  if(arg_ENV)
    list(APPEND labels env)
  endif()
  if(NOT arg_TIMEOUT)
    set(arg_TIMEOUT 300)
  endif()
  wd_timeout(arg_TIMEOUT ${arg_TIMEOUT})
  set(at100 ${WD_SHOT_ENV} QT_QPA_PLATFORM=${WD_SHOT_PLATFORM} QT_SCALE_FACTOR=1
      $<TARGET_FILE:${arg_TOOL}> ${arg_OUT})
  set(at150 ${WD_SHOT_ENV} QT_QPA_PLATFORM=${WD_SHOT_PLATFORM_150} QT_SCALE_FACTOR=1.5
      $<TARGET_FILE:${arg_TOOL}> ${arg_OUT}/150)
  add_custom_target(${target} COMMAND ${at100} COMMAND ${at150} DEPENDS ${arg_TOOL} ${arg_DEPENDS}
    COMMENT "${arg_COMMENT}" VERBATIM)
  if(arg_TEST)
    add_test(NAME ${arg_TEST} COMMAND ${at100})
    add_test(NAME ${arg_TEST}_150 COMMAND ${at150})
    set_tests_properties(${arg_TEST} ${arg_TEST}_150 PROPERTIES LABELS "${labels}" TIMEOUT ${arg_TIMEOUT}
      ENVIRONMENT "TSAN_OPTIONS=${WD_TSAN_RUN_OPTIONS}")
    wd_fail_on_sanitizer_report(${arg_TEST} ${arg_TEST}_150)
    if(arg_OWN_FONTS)
      set(own FONTCONFIG_FILE=${WD_OWN_FONTS_CONF})
      add_test(NAME ${arg_TEST}_own_fonts COMMAND ${WD_SHOT_ENV} ${own} QT_QPA_PLATFORM=${WD_SHOT_PLATFORM}
        QT_SCALE_FACTOR=1 $<TARGET_FILE:${arg_TOOL}> ${arg_OUT}/own-fonts)
      set_tests_properties(${arg_TEST}_own_fonts PROPERTIES LABELS ${arg_LABEL}
        TIMEOUT ${arg_TIMEOUT} ENVIRONMENT "TSAN_OPTIONS=${WD_TSAN_RUN_OPTIONS}")
      wd_fail_on_sanitizer_report(${arg_TEST}_own_fonts)
    endif()
    foreach(locale IN LISTS arg_LOCALES)
      add_test(NAME ${arg_TEST}_${locale} COMMAND ${WD_SHOT_ENV} QT_QPA_PLATFORM=${WD_SHOT_PLATFORM}
        QT_SCALE_FACTOR=1 $<TARGET_FILE:${arg_TOOL}> ${arg_OUT}/${locale})
      set_tests_properties(${arg_TEST}_${locale} PROPERTIES LABELS "${arg_LABEL};env" TIMEOUT ${arg_TIMEOUT})
      wd_test_environment(${arg_TEST}_${locale} LOCALE ${locale})
      wd_fail_on_sanitizer_report(${arg_TEST}_${locale})
    endforeach()
  endif()
endfunction()
