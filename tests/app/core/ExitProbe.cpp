// A program with a thread that outlives its application object, for the
// test of the sanitizer build's check of a program's end
// (SanitizerExitTest.cpp). WD_EXIT_PROBE plants the fault:
//   none       the thread ends before the application does;
//   after-app  it reads a part of the application after main deleted it,
//              main waiting for it;
//   at-exit    the same once main has returned and printed its result, as
//              the process ends (a static's destructor waits for it);
//   status-lost  as at-exit, and the process's status is lost: the report
//              is printed, then the process exits with 0, as one does whose
//              main thread ended it while another still reported.
#include <QCoreApplication>
#include <QObject>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define WD_EXIT_PROBE_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define WD_EXIT_PROBE_ASAN 1
#endif
#ifdef WD_EXIT_PROBE_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace {

// A part of the application: its value goes with it.
struct Part : QObject
{
    ~Part() override { delete value; }
    int *value = new int(1);
};

// Releases the thread once the application is gone; destroyed after main
// has returned, it waits for the thread.
struct Late
{
    std::mutex mutex;
    std::condition_variable changed;
    bool gone = false;
    std::thread thread;

    void Gone()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            gone = true;
        }
        changed.notify_all();
    }
    void WaitGone()
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [this] { return gone; });
    }
    ~Late()
    {
        Gone();
        if (thread.joinable())
            thread.join();
    }
};

Late g_late;

} // namespace

int main(int argc, char **argv)
{
    const char *planted = std::getenv("WD_EXIT_PROBE");
    const std::string plant = planted ? planted : "none";
    if (plant != "none" && plant != "after-app" && plant != "at-exit" && plant != "status-lost") {
        std::fprintf(stderr, "probe: unknown WD_EXIT_PROBE %s\n", plant.c_str());
        return 2;
    }
#ifdef WD_EXIT_PROBE_ASAN
    if (plant == "status-lost")
        __asan_set_death_callback([] { _exit(0); });
#endif
    auto *app = new QCoreApplication(argc, argv);
    auto *part = new Part;
    part->setParent(app);
    const bool touch = plant != "none";
    g_late.thread = std::thread([value = part->value, touch] {
        g_late.WaitGone();
        if (touch)
            std::printf("probe: part %d\n", *static_cast<volatile int *>(value));
    });
    if (!touch) {
        g_late.Gone();
        g_late.thread.join();
    }
    delete app;
    if (plant == "after-app") {
        g_late.Gone();
        g_late.thread.join();
    }
    std::printf("probe: done\n");
    std::fflush(stdout);
    return 0;
}
