// Qt's libraries are not built for ThreadSanitizer: the raster engine splits
// large fills and image conversions over Qt's thread pool and waits for them
// through Qt's own futex locks, which the tool cannot see, so it reports the
// pool's allocations and copies. It watches only what instrumented code does.
// A report ends the process at once with a failure, also one raised after
// main has returned.
extern "C" const char *__tsan_default_options()
{
    return "ignore_noninstrumented_modules=1:halt_on_error=1";
}
