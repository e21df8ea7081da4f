// What ThreadSanitizer cannot see into: glibc's time-zone lock around the
// calendar conversions the play SDK's threads make, and the audio client
// library under Qt Multimedia, which hands its objects between its own threads
// with atomics of its own build.
extern "C" const char *__tsan_default_suppressions()
{
    return "race:tzset_internal\n"
           "race:libpulse\n";
}
