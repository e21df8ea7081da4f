// Qt here is built without ThreadSanitizer. A queued call carries its event
// and arguments (a picture handed to a pane) from the emitting thread to the
// receiver's through Qt's posted-event list, guarded by Qt's own futex-based
// mutex, which the tool does not see: the allocations, reference counts and
// reads on either side then read as raced. Reports with a Qt frame in either
// stack are left out for that reason; everything else is still checked.
// PulseAudio, which Qt Multimedia asks for the sound input, is not built for
// it either: its own threads' locks read as raced the same way. And glibc
// frees an ended thread's dynamic TLS (a plug-in's thread_local objects)
// when a new thread takes over its cached stack, under a lock of its own.
extern "C" const char *__tsan_default_suppressions()
{
    return "race:libQt6Core.so\n"
           "race:libQt6Gui.so\n"
           "race:libpulse.so\n"
           "race:libpulsecommon\n"
           "race:_dl_deallocate_tls\n";
}
