// Built into every program of a sanitizer build. A report on any thread ends
// the process at once with a failure status, also one raised while the
// process ends after main has returned (a thread left running, a static
// destructor); the environment's ASAN_OPTIONS and UBSAN_OPTIONS add to these
// and win. ThreadSanitizer's options come from the test runs' environment
// and tests/support/TsanQt.cpp.
extern "C" {

__attribute__((visibility("default"), used)) const char *__asan_default_options()
{
    return "halt_on_error=1:exitcode=1";
}

__attribute__((visibility("default"), used)) const char *__ubsan_default_options()
{
    return "halt_on_error=1:print_stacktrace=1";
}

}
