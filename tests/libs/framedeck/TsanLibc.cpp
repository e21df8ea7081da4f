// Calendar conversions (mktime, localtime_r) run on several threads of the
// play SDK at once: glibc serialises them with its time-zone lock, which
// ThreadSanitizer cannot see inside libc, so it reports their shared state.
extern "C" const char *__tsan_default_suppressions()
{
    return "race:tzset_internal\n";
}
