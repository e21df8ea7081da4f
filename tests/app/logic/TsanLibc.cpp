// Two locks inside glibc that ThreadSanitizer cannot see: the time-zone
// reload inside mktime and localtime_r (the play library converts frame times
// without the application's LocalTimeMutex), and the freeing of an ended
// thread's dynamic TLS (a plug-in's thread_local objects) when a new thread
// takes over its cached stack.
extern "C" const char *__tsan_default_suppressions()
{
    return "race:tzset_internal\n"
           "race:_dl_deallocate_tls\n";
}
